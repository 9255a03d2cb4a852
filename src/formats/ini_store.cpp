#include "formats/ini_store.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "formats/byte_count.h"
#include "profile/indexed_store.h"
#include "formats/ini_reader.h"

namespace vevore {
namespace {

// A blank that does not end a line.
bool IsLineBlank(char c) { return IsIniBlank(c) && c != '\r' && c != '\n'; }

// Whether the "[" at `at` starts a line (blanks before it allowed) whose
// line break lies at or after from: where a section likely starts.
bool StartsLine(std::string_view text, std::size_t at, std::size_t from) {
    std::size_t before = at;
    while (before > from && IsLineBlank(text[before - 1])) --before;
    return before > from && (text[before - 1] == '\n' || text[before - 1] == '\r');
}

// Where the section whose header ends at from most likely ends: at the next
// "[" that starts a line, else the text's end. A "[" that starts no header
// ends it early, which makes the estimate below smaller, never the scan
// longer: every scan stops at or before the next header, so scanning all
// sections reads the text about once.
std::size_t LikelySectionEnd(std::string_view text, std::size_t from) {
    for (std::size_t at = text.find('[', from); at != std::string_view::npos;
         at = text.find('[', at + 1)) {
        if (StartsLine(text, at, from)) return at;
    }
    return text.size();
}

// About how many entries the section whose name the reader passed holds:
// its "=" signs (each entry needs one), as many a byte as in its first
// kSmallSection bytes, but no more than one per 8 bytes,
// so that a run of "=" cannot make its index large. Zero (no estimate) when
// the name is not a view into text, as for converted text, and for a small
// section, whose index grows in the cache for less than the count costs.
// runsOn: the bytes of the file after text, when text was cut inside a
// section: a section that reaches the cut is taken to run to the file's
// end with as many "=" a byte as before it.
std::size_t ExpectedEntries(std::string_view text, std::string_view name, std::size_t runsOn) {
    const std::less<const char*> before;
    const char* const end = text.data() + text.size();
    if (before(name.data(), text.data()) || before(end, name.data() + name.size())) return 0;
    const auto from = static_cast<std::size_t>(name.data() + name.size() - text.data());
    const std::size_t to = LikelySectionEnd(text, from);
    const std::size_t seen = to - from;
    const std::size_t span = seen + (to == text.size() ? runsOn : 0);
    constexpr std::size_t kSmallSection = 4096;  // bytes
    if (span < kSmallSection) return 0;
    // The density of "=" signs is taken from the section's first bytes:
    // counting all of a section of 1000 keys cost its load a twentieth of
    // its time, and the estimate is a hint only (a wrong one costs a growth
    // of the index, or slots left unused).
    constexpr std::size_t kSampleBytes = kSmallSection;
    const std::size_t sampled = std::min(seen, kSampleBytes);
    const std::size_t equalsSigns = CountByte(text.substr(from, sampled), '=');
    const double perByte =
        sampled == 0 ? 0.0 : static_cast<double>(equalsSigns) / static_cast<double>(sampled);
    const double expected = perByte * static_cast<double>(span);
    return std::min(static_cast<std::size_t>(expected), span / 8);
}

// Stores each entry a few entries late: the index slot of an entry is
// fetched while the entries before it are stored, which hides the memory
// latency of a large index. Entries are stored in text order all the same,
// and all of one section before the next is selected. The views stay valid
// until OnEnd, which stores the last ones.
class StoringVisitor : public IniVisitor {
public:
    StoringVisitor(CXmlProfile& profile, std::string_view text) : store_(profile), text_(text) {}

    // The text read next, for a text read in pieces; runsOn: the bytes of
    // the file after it when it was cut inside a section, else 0.
    void SetText(std::string_view text, std::size_t runsOn) {
        text_ = text;
        runsOn_ = runsOn;
    }

    void OnSection(std::string_view name) override {
        StoreAll();
        store_.SelectSection(name, ExpectedEntries(text_, name, runsOn_));
    }

    void OnEntry(std::string_view key, std::string_view value) override {
        if (count_ == kDepth) StoreOldest();
        pending_[(first_ + count_) % kDepth] = {key, value, store_.Prepare(key)};
        ++count_;
    }

    void OnEnd() override { StoreAll(); }

private:
    struct Pending {
        std::string_view key, value;
        IndexedStore::PreparedKey prepared;
    };
    static constexpr std::size_t kDepth = 8;

    void StoreOldest() {
        const Pending& entry = pending_[first_];
        store_.Set(entry.key, entry.value, 0, entry.prepared);
        first_ = (first_ + 1) % kDepth;
        --count_;
    }

    void StoreAll() {
        while (count_ != 0) StoreOldest();
    }

    IndexedStore store_;
    std::string_view text_;  // what the reader reads, when not converted
    std::size_t runsOn_ = 0;
    Pending pending_[kDepth] = {};
    std::size_t first_ = 0;  // the oldest pending entry
    std::size_t count_ = 0;
};

// Where the last section that starts in text after its first byte likely
// starts: the last "[" that begins a line, as LikelySectionEnd tells a
// section's end; 0 when there is none. Searched forward, as the forward
// search for a byte is the fast one (a backward search steps byte by
// byte).
std::size_t LastLikelySectionStart(std::string_view text) {
    std::size_t last = 0;
    for (std::size_t at = text.find('[', 1); at != std::string_view::npos; at = text.find('[', at + 1)) {
        if (StartsLine(text, at, 0)) last = at;
    }
    return last;
}

// Just after the last line break of text; 0 when it holds none.
std::size_t AfterLastLineBreak(std::string_view text) {
    const std::size_t at = text.find_last_of("\r\n");
    return at == std::string_view::npos ? 0 : at + 1;
}

// The bytes read from a file and not stored yet, at the front of a block
// that is never zeroed (every byte looked at was read).
class ReadBuffer {
public:
    explicit ReadBuffer(std::size_t capacity)
        : bytes_(new char[capacity]), capacity_(capacity) {}

    std::string_view Text() const { return {bytes_.get(), filled_}; }
    std::size_t Capacity() const { return capacity_; }

    bool Full() const { return filled_ == capacity_; }

    // One read into the rest of the block; false when it fails. *short:
    // it gave fewer bytes than there was room for.
    bool Fill(platform::FileHandle file, std::size_t* got, bool* cameShort) {
        constexpr std::size_t kMaxRead = platform::kMaxWritePiece;  // any count that fits 32 bits
        const std::size_t want = std::min(capacity_ - filled_, kMaxRead);
        std::uint32_t read = 0;
        if (!platform::ReadOnce(file, bytes_.get() + filled_, static_cast<std::uint32_t>(want), &read)) {
            return false;
        }
        filled_ += read;
        *got = read;
        *cameShort = read < want;
        return true;
    }

    // Drops the first count bytes; the rest moves to the front.
    void Consume(std::size_t count) {
        std::memmove(bytes_.get(), bytes_.get() + count, filled_ - count);
        filled_ -= count;
    }

    void Grow(std::size_t capacity) {
        std::unique_ptr<char[]> grown(new char[capacity]);
        std::memcpy(grown.get(), bytes_.get(), filled_);
        bytes_ = std::move(grown);
        capacity_ = capacity;
    }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_;
    std::size_t filled_ = 0;
};

// The bytes of a file of size bytes not read after total.
std::size_t Unread(std::uint64_t size, std::uint64_t total) {
    return size > total ? static_cast<std::size_t>(size - total) : 0;
}

}  // namespace

void StoreIniText(CXmlProfile& profile, std::string_view bytes) {
    StoringVisitor visitor(profile, bytes);
    ReadIni(bytes, visitor);
}

bool StoreIniFile(CXmlProfile& profile, platform::FileHandle file, std::uint64_t size,
                  std::size_t* bytesRead, std::size_t pieceBytes) {
    // The buffer never outgrows the file; one byte more than the file holds
    // lets the read that reaches its end come back short, which tells the
    // end without one more read (unless the file has grown since).
    const std::size_t minimum = std::max<std::size_t>(pieceBytes, 16);
    const std::size_t sizePlusOne =
        size < std::uint64_t{SIZE_MAX} ? static_cast<std::size_t>(size) + 1 : SIZE_MAX;
    ReadBuffer buffer(std::min(minimum, sizePlusOne));
    std::uint64_t total = 0;  // bytes read from the file
    StoringVisitor visitor(profile, {});
    IniPieceReader reader(visitor);
    bool decided = false;  // whether the text can be read in pieces is known
    bool inPieces = false;
    for (;;) {
        std::size_t got = 0;
        bool cameShort = false;
        if (!buffer.Fill(file, &got, &cameShort)) return false;
        total += got;
        *bytesRead = static_cast<std::size_t>(total);
        const std::string_view text = buffer.Text();
        const bool atEnd = got == 0 || (cameShort && total >= size);
        if (!decided && (text.size() >= 3 || atEnd)) {  // a mark has three bytes at most
            inPieces = IniPieceReader::CanRead(text);
            decided = true;
        }
        if (atEnd) {
            visitor.SetText(text, 0);
            if (inPieces) {
                reader.Read(text);
            } else {
                ReadIni(text, visitor);  // as StoreIniText, with the store built already
            }
            return true;
        }
        if (!decided || !inPieces) {
            // Read whole (or not known yet): the rest of the file at once.
            if (buffer.Full()) {
                buffer.Grow(std::max(text.size() + Unread(size, total) + 1, 2 * buffer.Capacity()));
            }
            continue;
        }
        // A piece ends where a section likely starts; in a section longer
        // than the buffer, after its last whole line.
        std::size_t cut = LastLikelySectionStart(text);
        const bool insideSection = cut == 0;
        if (insideSection) {
            if (!buffer.Full()) continue;  // a short read: the rest comes next
            cut = AfterLastLineBreak(text);
            if (cut == 0) {  // one line fills the buffer
                buffer.Grow(2 * buffer.Capacity());
                continue;
            }
        }
        const std::string_view piece = text.substr(0, cut);
        visitor.SetText(piece, insideSection ? text.size() - cut + Unread(size, total) : 0);
        reader.Read(piece);
        buffer.Consume(cut);
    }
}

}  // namespace vevore
