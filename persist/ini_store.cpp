#include "persist/ini_store.h"

#include <algorithm>
#include <cstddef>
#include <functional>

#include "persist/byte_count.h"
#include "persist/indexed_store.h"
#include "persist/ini_reader.h"

namespace vevore {
namespace {

// A blank that does not end a line.
bool IsLineBlank(char c) { return IsIniBlank(c) && c != '\r' && c != '\n'; }

// Where the section whose header ends at from most likely ends: at the next
// "[" that starts a line (blanks before it allowed), else the text's end. A
// "[" that starts no header ends it early, which makes the estimate below
// smaller, never the scan longer: every scan stops at or before the next
// header, so scanning all sections reads the text about once.
std::size_t LikelySectionEnd(std::string_view text, std::size_t from) {
    for (std::size_t at = text.find('[', from); at != std::string_view::npos;
         at = text.find('[', at + 1)) {
        std::size_t before = at;
        while (before > from && IsLineBlank(text[before - 1])) --before;
        if (before > from && (text[before - 1] == '\n' || text[before - 1] == '\r')) return at;
    }
    return text.size();
}

// About how many entries the section whose name the reader passed holds:
// its "=" signs, as each entry needs one, but no more than one per 8 bytes,
// so that a run of "=" cannot make its index large. Zero (no estimate) when
// the name is not a view into text, as for converted text, and for a small
// section, whose index grows in the cache for less than the count costs.
std::size_t ExpectedEntries(std::string_view text, std::string_view name) {
    const std::less<const char*> before;
    const char* const end = text.data() + text.size();
    if (before(name.data(), text.data()) || before(end, name.data() + name.size())) return 0;
    const auto from = static_cast<std::size_t>(name.data() + name.size() - text.data());
    const std::size_t to = LikelySectionEnd(text, from);
    constexpr std::size_t kSmallSection = 4096;  // bytes
    if (to - from < kSmallSection) return 0;
    const std::size_t equalsSigns = CountByte(text.substr(from, to - from), '=');
    return std::min(equalsSigns, (to - from) / 8);
}

// Stores each entry a few entries late: the index slot of an entry is
// fetched while the entries before it are stored, which hides the memory
// latency of a large index. Entries are stored in text order all the same,
// and all of one section before the next is selected. The views stay valid
// until OnEnd, which stores the last ones.
class StoringVisitor : public IniVisitor {
public:
    StoringVisitor(CXmlProfile& profile, std::string_view text) : store_(profile), text_(text) {}

    void OnSection(std::string_view name) override {
        StoreAll();
        store_.SelectSection(name, ExpectedEntries(text_, name));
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
    Pending pending_[kDepth] = {};
    std::size_t first_ = 0;  // the oldest pending entry
    std::size_t count_ = 0;
};

}  // namespace

void StoreIniText(CXmlProfile& profile, std::string_view bytes) {
    StoringVisitor visitor(profile, bytes);
    ReadIni(bytes, visitor);
}

}  // namespace vevore
