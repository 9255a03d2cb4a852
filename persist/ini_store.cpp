#include "persist/ini_store.h"

#include <cstddef>

#include "persist/indexed_store.h"
#include "persist/ini_reader.h"

namespace vevore {
namespace {

// Stores each entry a few entries late: the index slot of an entry is
// fetched while the entries before it are stored, which hides the memory
// latency of a large index. Entries are stored in text order all the same,
// and all of one section before the next is selected. The views stay valid
// until OnEnd, which stores the last ones.
class StoringVisitor : public IniVisitor {
public:
    explicit StoringVisitor(CXmlProfile& profile) : store_(profile) {}

    void OnSection(std::string_view name) override {
        StoreAll();
        store_.SelectSection(name);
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
    Pending pending_[kDepth] = {};
    std::size_t first_ = 0;  // the oldest pending entry
    std::size_t count_ = 0;
};

}  // namespace

void StoreIniText(CXmlProfile& profile, std::string_view bytes) {
    StoringVisitor visitor(profile);
    ReadIni(bytes, visitor);
}

}  // namespace vevore
