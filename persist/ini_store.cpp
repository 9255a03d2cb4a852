#include "persist/ini_store.h"

#include <algorithm>
#include <cstddef>

#include "persist/indexed_store.h"
#include "persist/ini_reader.h"

namespace vevore {
namespace {

// Stores each entry one entry late: the index slot of an entry is fetched
// while the entry before it is stored, which hides most of the memory
// latency of a large index. The views stay valid until OnEnd, which stores
// the last entry.
class StoringVisitor : public IniVisitor {
public:
    StoringVisitor(CXmlProfile& profile, std::size_t expectedKeys) : store_(profile) {
        store_.Reserve(expectedKeys);
    }

    void OnSection(std::string_view name) override {
        Flush();
        store_.SelectSection(name);
    }

    void OnEntry(std::string_view key, std::string_view value) override {
        const IndexedStore::PreparedKey prepared = store_.Prepare(key);
        Flush();
        pending_ = {key, value, prepared, true};
    }

    void OnEnd() override { Flush(); }

private:
    void Flush() {
        if (!pending_.present) return;
        pending_.present = false;
        store_.Set(pending_.key, pending_.value, 0, pending_.prepared);
    }

    struct Pending {
        std::string_view key, value;
        IndexedStore::PreparedKey prepared;
        bool present;
    };

    IndexedStore store_;
    Pending pending_{{}, {}, {0}, false};
};

}  // namespace

void StoreIniText(CXmlProfile& profile, std::string_view bytes) {
    // Every entry holds an "=", so their count bounds the keys to come.
    StoringVisitor visitor(profile, static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '=')));
    ReadIni(bytes, visitor);
}

}  // namespace vevore
