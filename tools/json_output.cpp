/*
 * Builds the JSON text in one string while walking the profile's sections and the keys inside
 * each. A single converter turns names and values into UTF-8 before they are quoted, so quoting
 * has just the JSON escapes to handle. Both loops write the separator before an item, and their
 * first-item flag also picks the closing text.
 */
#include "json_output.h"

#include <cstdio>

#include "profile_walk.h"
#include "terminal_text.h"

namespace vevore_tool {
namespace {

void AppendQuoted(std::string& json, const std::string& utf8) {
    json += '"';
    for (char c : utf8) {
        unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                json += "\\\"";
                break;
            case '\\':
                json += "\\\\";
                break;
            case '\n':
                json += "\\n";
                break;
            case '\r':
                json += "\\r";
                break;
            case '\t':
                json += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                    json += escape;
                } else {
                    json += c;
                }
        }
    }
    json += '"';
}

// The section's object after its opening "{\"name\": ".
void AppendSection(std::string& json, CXmlProfileSection& section, TextConverter& utf8) {
    AppendQuoted(json, utf8.Replacing(section.m_strName));
    json += section.m_bReadOnly ? ", \"readonly\": true" : ", \"readonly\": false";
    json += ", \"keys\": [";
    bool first_key = true;
    ForEachKey(section, [&](CXmlProfileKey& key) {
        json += first_key ? "\n    {\"name\": " : ",\n    {\"name\": ";
        first_key = false;
        AppendQuoted(json, utf8.Replacing(key.m_strName));
        json += ", \"value\": ";
        AppendQuoted(json, utf8.Replacing(key.m_strValue));
        json += key.m_bReadOnly ? ", \"readonly\": true" : ", \"readonly\": false";
        json += ", \"xsflag\": " + std::to_string(key.m_nXsFlag);
        json += ", \"sjflag\": " + std::to_string(key.m_nSjFlag) + "}";
    });
    json += first_key ? "]}" : "\n  ]}";
}

}  // namespace

std::string ProfileToJson(CXmlProfile& profile, unsigned codepage,
                          const CXmlProfileSection* only) {
    TextConverter utf8(IconvNameOf(codepage), "UTF-8");
    std::string json = "{\"sections\": [";
    bool first_section = true;
    ForEachSection(profile, [&](CXmlProfileSection& section) {
        // Compares addresses, not names, so another section of the same name is left out. A
        // pointer to a section outside this profile gives an empty list.
        if (only != nullptr && &section != only) return;
        json += first_section ? "\n  {\"name\": " : ",\n  {\"name\": ";
        first_section = false;
        AppendSection(json, section, utf8);
    });
    // The flag is still set when nothing was listed, which gives {"sections": []} on one line.
    json += first_section ? "]}\n" : "\n]}\n";
    return json;
}

}  // namespace vevore_tool
