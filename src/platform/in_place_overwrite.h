// Overwriting an existing file in place so that a failure on the way leaves
// the file as it was: the order of the steps, shared by both platforms,
// which supply the steps themselves (InPlaceFile).
//
// The room is taken before the first old byte is overwritten: reserved
// where the file system can (Reserve), and the part past the old end is
// written first in any case, so that a full disk or a size limit fails the
// save while the old bytes are still all there. A write that fails after
// that (an I/O error, a file system that needs room even to overwrite)
// makes the overwrite write the old bytes back and cut the file to its old
// length. Only a crash, or a failure of that writing back after old bytes
// were overwritten, leaves a mix.
#ifndef VEVORE_PLATFORM_IN_PLACE_OVERWRITE_H
#define VEVORE_PLATFORM_IN_PLACE_OVERWRITE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vevore::platform {

// The file being overwritten, as the platform writes it. Each step is true
// for success.
class InPlaceFile {
public:
    // Sets aside the room for size bytes from the start of the file without
    // changing its content or length. True also where the file system has
    // no way to reserve room; false when the room is not there (and then any
    // room taken past the end is given back, or SetLength gives it back).
    virtual bool Reserve(std::uint64_t size) = 0;
    // Writes count bytes at offset, extending the file when they go past its
    // end.
    virtual bool WriteAt(std::uint64_t offset, const char* data, std::size_t count) = 0;
    // Cuts or extends the file to size bytes.
    virtual bool SetLength(std::uint64_t size) = 0;
    // Puts what was written on the disk.
    virtual bool Sync() = 0;

protected:
    ~InPlaceFile() = default;
};

// Replaces the content of file, which is old now, by content. True when the
// file holds content, at its length (and, when durable, on the disk); false
// with the file holding old as before, unless writing it back failed too.
inline bool OverwriteKeepingOld(InPlaceFile& file, std::string_view old, std::string_view content,
                                bool durable) {
    const std::size_t kept = old.size() < content.size() ? old.size() : content.size();
    const bool roomTaken =
        file.Reserve(content.size()) &&
        file.WriteAt(old.size(), content.data() + kept, content.size() - kept);
    if (!roomTaken) {
        // Nothing of the old content was overwritten; only its length may
        // have changed.
        file.SetLength(old.size());
        return false;
    }
    // Past the old end the new length is set already; only a shorter
    // content cuts the file.
    if (file.WriteAt(0, content.data(), kept) &&
        (content.size() >= old.size() || file.SetLength(content.size())) &&
        (!durable || file.Sync())) {
        return true;
    }
    // The old length comes back whether or not the old bytes could be
    // written: a write that failed before it changed a byte leaves the old
    // content with the new part past its end, which the cut removes.
    const bool rewritten = file.WriteAt(0, old.data(), old.size());
    if (file.SetLength(old.size()) && rewritten && durable) file.Sync();
    return false;
}

}  // namespace vevore::platform

#endif
