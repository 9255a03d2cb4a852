// ReadFileStart (vevore/file_read.h): the loads' own open, which takes the
// reader's turn, and reads that each return what one call gives.
#include "vevore/file_read.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/path_text.h"
#include "platform/platform.h"

namespace vevore {
namespace {

FileRead Failed(FileReadStatus status, std::error_code error) {
    FileRead read;
    read.status = status;
    read.error = error;
    return read;
}

// The most that one read is asked for, as a 32-bit count.
std::uint32_t PieceOf(std::size_t wanted) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(wanted, platform::kMaxWritePiece));
}

// Reads into bytes, which holds room for the size the file had when opened,
// until the file ends or most bytes are in; a file that grew meanwhile is
// read on. False when a read fails.
bool ReadUpTo(platform::FileHandle file, std::size_t most, std::string& bytes, bool& whole) {
    std::size_t have = 0;
    for (;;) {
        std::uint32_t got = 0;
        if (have < bytes.size()) {
            if (!platform::ReadOnce(file, &bytes[have], PieceOf(bytes.size() - have), &got)) {
                return false;
            }
        } else {
            // The room is used up: the file ends here, or it grew, or most
            // bytes are in and one more tells whether there is more.
            char chunk[64 * 1024];
            const std::size_t wanted = have < most ? std::min(sizeof chunk, most - have) : 1;
            if (!platform::ReadOnce(file, chunk, PieceOf(wanted), &got)) return false;
            if (got > 0 && have == most) break;
            bytes.append(chunk, got);
        }
        if (got == 0) {
            whole = true;
            break;
        }
        have += got;
    }
    bytes.resize(have);
    return true;
}

}  // namespace

FileRead ReadFileStart(std::string_view path, std::size_t most) {
    const std::optional<std::string> name = PathText(path);
    if (!name) {
        return Failed(FileReadStatus::kFailed, std::make_error_code(std::errc::invalid_argument));
    }
    platform::ReadRefusal why;
    std::uint64_t size = 0;
    const platform::FileHandle file = platform::OpenExisting(name->c_str(), &size, &why);
    if (!platform::IsValid(file)) {
        switch (why.cause) {
            case platform::ReadRefusal::kMissing:
                return Failed(FileReadStatus::kMissing, why.error);
            case platform::ReadRefusal::kBusy:
                return Failed(FileReadStatus::kBusy, why.error);
            case platform::ReadRefusal::kOther:
                break;
        }
        return Failed(FileReadStatus::kFailed, why.error);
    }
    // As the loads do, a 32-bit build refuses a file it cannot count.
    if (!platform::FitsInMemory(size)) {
        platform::CloseFile(file);
        return Failed(FileReadStatus::kFailed, std::make_error_code(std::errc::file_too_large));
    }
    FileRead read;
    read.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, most)));
    const bool ok = ReadUpTo(file, most, read.bytes, read.whole);
    platform::CloseFile(file);
    if (!ok) return Failed(FileReadStatus::kFailed, std::make_error_code(std::errc::io_error));
    read.status = FileReadStatus::kRead;
    return read;
}

}  // namespace vevore
