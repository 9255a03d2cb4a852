#include "json_output.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

#include "profile_walk.h"

namespace vevore_tool {
namespace {

const char* IconvNameOf(unsigned codepage) {
    switch (codepage) {
        case 932:
            return "CP932";
        case 936:
            return "CP936";
        case 949:
            return "CP949";
        case 950:
            return "CP950";
        case 1252:
            return "CP1252";
        default:
            return "UTF-8";
    }
}

// Converts text of one code page to UTF-8, one iconv descriptor per output.
class Utf8Converter {
public:
    explicit Utf8Converter(unsigned codepage) : cd_(iconv_open("UTF-8", IconvNameOf(codepage))) {}
    ~Utf8Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Utf8Converter(const Utf8Converter&) = delete;
    Utf8Converter& operator=(const Utf8Converter&) = delete;

    std::string Convert(const std::string& text) {
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return text;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        std::size_t in_left = text.size();
        while (in_left > 0) {
            char buffer[256];
            char* outp = buffer;
            std::size_t out_left = sizeof buffer;
            std::size_t result = iconv(cd_, &in, &in_left, &outp, &out_left);
            out.append(buffer, static_cast<std::size_t>(outp - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // An invalid or cut-off sequence: replace one byte and go on.
                out += "\xEF\xBF\xBD";
                ++in;
                --in_left;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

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

}  // namespace

std::string ProfileToJson(CXmlProfile& profile, unsigned codepage) {
    Utf8Converter utf8(codepage);
    std::string json = "{\"sections\": [";
    bool first_section = true;
    ForEachSection(profile, [&](CXmlProfileSection& section) {
        json += first_section ? "\n  {\"name\": " : ",\n  {\"name\": ";
        first_section = false;
        AppendQuoted(json, utf8.Convert(section.m_strName));
        json += section.m_bReadOnly ? ", \"readonly\": true" : ", \"readonly\": false";
        json += ", \"keys\": [";
        bool first_key = true;
        ForEachKey(section, [&](CXmlProfileKey& key) {
            json += first_key ? "\n    {\"name\": " : ",\n    {\"name\": ";
            first_key = false;
            AppendQuoted(json, utf8.Convert(key.m_strName));
            json += ", \"value\": ";
            AppendQuoted(json, utf8.Convert(key.m_strValue));
            json += key.m_bReadOnly ? ", \"readonly\": true" : ", \"readonly\": false";
            json += ", \"xsflag\": " + std::to_string(key.m_nXsFlag);
            json += ", \"sjflag\": " + std::to_string(key.m_nSjFlag) + "}";
        });
        json += first_key ? "]}" : "\n  ]}";
    });
    json += first_section ? "]}\n" : "\n]}\n";
    return json;
}

}  // namespace vevore_tool
