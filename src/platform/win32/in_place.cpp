/*
 * Overwrites an existing file through one open handle, with its old content held in memory.
 * Overwrite takes the writer's turn, reads that content, and hands it with the new bytes to
 * OverwriteKeepingOld, which works on the file through HandleFile. The handle stays the caller's
 * to close.
 */
#include "platform/win32/in_place.h"

#include <cstdint>
#include <new>
#include <string_view>

#include "platform/in_place_overwrite.h"
#include "platform/platform.h"
#include "platform/win32/in_place_lock.h"

namespace vevore::platform::win32 {
namespace {

bool MoveTo(HANDLE file, std::uint64_t offset) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != FALSE;
}

// The steps of an overwrite on a handle. No room is reserved: the part past
// the old end, written first, takes it.
class HandleFile final : public InPlaceFile {
public:
    explicit HandleFile(HANDLE file) : file_(file) {}

    bool Reserve(std::uint64_t) override { return true; }

    bool WriteAt(std::uint64_t offset, const char* data, std::size_t count) override {
        if (count == 0) return true;
        if (!MoveTo(file_, offset)) return false;
        // WriteFile takes a 32-bit count and moves the file pointer on, so one MoveTo serves all
        // pieces. A write of zero bytes counts as failure, or the loop might never end.
        while (count > 0) {
            const DWORD piece = count > kMaxWritePiece ? kMaxWritePiece : static_cast<DWORD>(count);
            DWORD written = 0;
            if (WriteFile(file_, data, piece, &written, nullptr) == FALSE || written == 0) return false;
            data += written;
            count -= written;
        }
        return true;
    }

    bool SetLength(std::uint64_t size) override {
        // SetEndOfFile cuts or extends at the file pointer, hence the move first.
        return MoveTo(file_, size) && SetEndOfFile(file_) != FALSE;
    }

    bool Sync() override { return FlushFileBuffers(file_) != FALSE; }

private:
    HANDLE file_;
};

// The file's whole content, read from its start.
bool ReadContent(HANDLE file, std::string* content) {
    LARGE_INTEGER size;
    // The max_size check keeps resize from throwing length_error, which the catch below would let
    // through.
    if (GetFileSizeEx(file, &size) == FALSE || size.QuadPart < 0 ||
        static_cast<std::uint64_t>(size.QuadPart) > content->max_size() || !MoveTo(file, 0)) {
        return false;
    }
    try {
        content->resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t done = 0;
    while (done < content->size()) {
        const std::size_t left = content->size() - done;
        const DWORD piece = left > kMaxWritePiece ? kMaxWritePiece : static_cast<DWORD>(left);
        DWORD got = 0;
        if (ReadFile(file, &(*content)[done], piece, &got, nullptr) == FALSE) return false;
        // The end came before the reported size: with 10 expected and 6 read, content shrinks to
        // 6.
        if (got == 0) break;
        done += got;
    }
    content->resize(done);
    return true;
}

}  // namespace

HANDLE OpenInPlace(const std::string& target) {
    // Sharing only reads makes a second OpenInPlace fail while this handle is open.
    return CreateFileA(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool Overwrite(HANDLE file, const char* data, std::size_t size, bool durable) {
    if (!TakeWriteTurn(file)) return false;
    std::string old;
    bool ok = ReadContent(file, &old);
    if (ok) {
        HandleFile steps(file);
        ok = OverwriteKeepingOld(steps, old, std::string_view(data, size), durable);
    }
    // Reached after failures too, so readers never wait on a finished attempt.
    EndWriteTurn(file);
    return ok;
}

}  // namespace vevore::platform::win32
