#include "persist/ini_store.h"

#include "persist/indexed_store.h"
#include "persist/ini_reader.h"

namespace vevore {
namespace {

class StoringVisitor : public IniVisitor {
public:
    explicit StoringVisitor(CXmlProfile& profile) : store_(profile) {}

    void OnSection(std::string_view name) override { store_.SelectSection(name); }

    void OnEntry(std::string_view key, std::string_view value) override {
        store_.Set(key, value, 0);
    }

private:
    IndexedStore store_;
};

}  // namespace

void StoreIniText(CXmlProfile& profile, std::string_view bytes) {
    StoringVisitor visitor(profile);
    ReadIni(bytes, visitor);
}

}  // namespace vevore
