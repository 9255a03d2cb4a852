// The savers behind Save and SaveIni, and the batching line writer they
// share.
//
// The public calls always sync (durable); the savers take the choice so that
// a caller that can afford to lose the file on a power cut, or a benchmark
// that compares with a plain write, can skip the flush to disk.
#ifndef VEVORE_FORMATS_SAVE_FILE_H
#define VEVORE_FORMATS_SAVE_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include <vevore/vevore.h>

#include "platform/platform.h"
#include "profile/folded_index.h"
#include "formats/write_buffer_rule.h"

namespace vevore {

// Save(fileName, encoding) and SaveIni(fileName, encoding), replacing the
// file with platform::CommitReplace(file, durable).
int SaveProfileFile(CXmlProfile& profile, const char* fileName, CXmlProfile::ENCODING encoding,
                    bool durable);
int SaveIniFile(CXmlProfile& profile, const char* fileName, CXmlProfile::ENCODING encoding,
                bool durable);

// A replace begun by platform::OpenReplace: aborted, its temporary file
// removed, unless Commit hands it on, also when an allocation failure
// unwinds the save.
class PendingReplace {
public:
    explicit PendingReplace(platform::FileHandle file) : file_(file) {}
    PendingReplace(const PendingReplace&) = delete;
    PendingReplace& operator=(const PendingReplace&) = delete;
    ~PendingReplace() {
        if (file_ != nullptr) platform::AbortReplace(file_);
    }
    // platform::CommitReplace(file, durable); the guard is done either way.
    bool Commit(bool durable) {
        platform::FileHandle file = file_;
        file_ = nullptr;
        return platform::CommitReplace(file, durable);
    }

private:
    platform::FileHandle file_;
};

// Walks a ring of records, asking for each record's memory a few nodes
// before it is reached: a save touches every record once, and a record is
// rarely in the cache.
template <class T>
class PrefetchingWalk {
public:
    explicit PrefetchingWalk(const CLinkedList<T>& list) : node_(list.First()), ahead_(node_) {
        for (int i = 0; i < kDistance; ++i) Advance();
    }
    // The current record, or null at the end of the ring.
    T* Current() const { return node_ != nullptr ? node_->m_pData : nullptr; }
    void Next() {
        node_ = node_->m_pNext;
        Advance();
    }

private:
    // Far enough ahead to cover a load from memory at the save's pace of a
    // few nanoseconds per record: at 8 the loop still waited on most records
    // of a profile larger than the cache, and 32 did not cover it either.
    static constexpr int kDistance = 64;
    void Advance() {
        if (ahead_ == nullptr || ahead_->m_pData == nullptr) return;
        ahead_ = ahead_->m_pNext;
        if (ahead_ == nullptr || ahead_->m_pData == nullptr) return;
        // A record with its strings' small buffers spans two cache lines.
        const char* record = reinterpret_cast<const char*>(ahead_->m_pData);
        PrefetchAddress(record);
        PrefetchAddress(record + sizeof(T) - 1);
    }
    CLinkedListElement<T>* node_;
    CLinkedListElement<T>* ahead_;
};

// Writes lines as one WriteString call per line would, with the same file
// bytes and the same profile write buffer afterwards (grown by WriteString's
// rule, line by line), but in large blocks built by the saver
// (line_block.h): NoteLine for each line, then WriteLines for a block of
// whole lines.
//
// A line that WriteString would refuse (empty, or longer than it accepts)
// fails the writer, as does a failed write; every later call is then void.
// Ownership: borrows the profile and the file, which outlive the writer.
class LineWriter {
public:
    LineWriter(CXmlProfile& profile, platform::FileHandle file, CXmlProfile::ENCODING encoding);
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    void Fail() { ok_ = false; }

    // Grows the recorded capacity of the write buffer for a line of
    // `length` bytes, as WriteString would; a line WriteString refuses
    // fails the writer.
    void NoteLine(std::size_t length) {
        if (length == 0 || length > kMaxTextLength) ok_ = false;
        if (!ok_) return;
        const auto textLength = static_cast<std::uint32_t>(length);
        if (MustGrow(hasBuffer_, capacity_, textLength)) {
            capacity_ = GrownCapacity(textLength);
            hasBuffer_ = true;
            grown_ = true;
        }
    }
    void WriteLines(const char* lines, std::size_t size);
    // The longest line NoteLine can take without growing the buffer or
    // failing; the longest of all once the writer has failed.
    std::size_t QuietLength() const {
        if (!ok_) return SIZE_MAX;
        if (!hasBuffer_) return 0;
        const std::size_t half = capacity_ / 2;
        return half < kMaxTextLength ? half : kMaxTextLength;
    }

    // The size of the blocks handed to the file: at least the platform
    // buffer, so that a block goes to the system without another copy.
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    // Grows the profile's write buffer as the lines noted ask; true when
    // every line was written.
    bool Finish();

private:
    CXmlProfile& profile_;
    platform::FileHandle file_;
    bool unicode_;
    bool bomPending_;
    bool ok_ = true;
    bool hasBuffer_;             // the profile's buffer as WriteString would leave it
    std::uint32_t capacity_;
    bool grown_ = false;
    std::u16string units_;       // a block converted to UTF-16
    std::string unicodeBytes_;   // the same as little-endian bytes
};

}  // namespace vevore

#endif
