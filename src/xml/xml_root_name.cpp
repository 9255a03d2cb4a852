// ReadXmlRootName (vevore/xml_root_name.h): the loads' own file text and
// scan, ended at the first element.
#include "vevore/xml_root_name.h"

#include <cstddef>

#include "base/path_text.h"
#include "xml/xml_file_text.h"
#include "xml/xml_scan.h"

namespace vevore {
namespace {

// Takes the root's name from the scan and ends it there.
class RootNameReader {
public:
    static constexpr bool kKeepsText = false;
    void ReplaceText(std::string_view) {}
    void ClearText() {}
    bool NameRoot(std::string_view name, std::string_view) {
        name_.assign(name);
        return false;
    }
    bool OpenChild(std::string_view, std::string_view, std::size_t) { return false; }
    void CloseCurrent(std::string_view) {}

    std::string& name() { return name_; }

private:
    std::string name_;
};

}  // namespace

std::optional<std::string> ReadXmlRootName(std::string_view fileName,
                                           CXmlParser::ENCODING encoding) {
    const std::optional<std::string> path = PathText(fileName);
    std::string text;
    if (!path || !xml::ReadFileText(path->c_str(), encoding, text)) return std::nullopt;
    xml::BlankLineBreaksAndTabs(text);
    RootNameReader reader;
    xml::ScanDocument(text, reader);
    return std::move(reader.name());
}

}  // namespace vevore
