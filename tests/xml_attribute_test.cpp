// Attribute lookup against a plain reading of its rules: the key searched
// byte by byte with its quote state, the value copied and cut, then the four
// references replaced one after the other over the whole value. The
// library finds all names in one pass and decodes in one pass; both must
// give what this reading gives, in a single- and a double-byte code page.
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <vevore/vevore.h>

#include "base/codepage.h"
#include "tests/xml_test_util.h"
#include "xml/xml_attribute.h"

namespace {

void ReplaceEach(std::string& text, const std::string& from, const std::string& to) {
    std::string result;
    std::size_t copied = 0;
    for (std::size_t found = vevore::FindSubstring(text, from); found != std::string::npos;
         found = vevore::FindSubstring(text, from, copied)) {
        result += text.substr(copied, found - copied) + to;
        copied = found + from.size();
    }
    text = result + text.substr(copied);
}

std::string PlainGetValue(const std::string& text, const std::string& name) {
    const std::string key = name + "=";
    std::size_t found = std::string::npos;
    if (name.empty()) {
        found = vevore::FindSubstring(text, key);
    } else {
        bool inQuotes = false;
        bool atNameStart = true;
        for (std::size_t pos = 0; pos < text.size();) {
            if (!inQuotes && atNameStart && text.compare(pos, key.size(), key) == 0) {
                found = pos;
                break;
            }
            const std::size_t length = vevore::IsDoubleByteCodePage() ? vevore::CharLength(text, pos) : 1;
            if (length == 1) {
                if (text[pos] == '"') inQuotes = !inQuotes;
                atNameStart = text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r');
            } else {
                atNameStart = false;
            }
            pos += length;
        }
    }
    if (found == std::string::npos || found + key.size() + 1 >= text.size()) return "";
    std::string value = text.substr(found + key.size() + 1);
    const std::size_t quote = vevore::FindChar(value, '"');
    if (quote != std::string::npos) value.erase(quote);
    ReplaceEach(value, "&quot;", "\"");
    ReplaceEach(value, "&lt;", "<");
    ReplaceEach(value, "&gt;", ">");
    ReplaceEach(value, "&amp;", "&");
    return value;
}

TEST(XmlAttribute, AgreesWithThePlainReadingOnRandomAttributeText) {
    const std::string pieces[] = {"a", "b", "ab", "=", "\"", " ", "\t", "&", "&amp;", "&lt;",
                                  "&gt;", "&quot;", "amp;", "\x81", "\xC4\x80", "a=\"", "b=\"x\" "};
    const std::string names[] = {"a", "b", "ab", "", "\x81", "a=\""};
    std::mt19937 random(7);
    for (const unsigned int codePage : {65001u, 936u}) {
        xml_test::CodePageScope scope(codePage);
        ASSERT_TRUE(scope.Selected());
        for (int round = 0; round < 4000; ++round) {
            std::string text;
            for (int n = static_cast<int>(random() % 12); n > 0; --n) text += pieces[random() % 17];
            CXmlElement element;
            element.m_strAttributes = text;
            std::string_view looked[6];
            std::size_t found[6];
            for (int i = 0; i < 6; ++i) looked[i] = names[i];
            vevore::xml::FindAttributes(text, looked, 6, found);
            for (int i = 0; i < 6; ++i) {
                const std::string expected = PlainGetValue(text, names[i]);
                ASSERT_EQ(element.GetValue(names[i].c_str()), expected) << codePage << " " << text;
                std::string together = "stale";
                vevore::xml::ReadValueAt(text, found[i], names[i].size(), together);
                ASSERT_EQ(together, expected) << codePage << " " << text << " " << names[i];
            }
        }
    }
}

// Distinct names without white space, quotes or "=" take a scan of their
// own, fast while the text holds attributes written the usual way; it must
// read what the plain reading reads, also where the text leaves that form.
TEST(XmlAttribute, PlainNamesAgreeWithThePlainReadingOnRandomAttributeText) {
    // Whole attributes in the usual form, and the bytes that break it.
    const std::string pieces[] = {"a=\"1\" ", "b=\"x y\" ", "ab=\"\" ", "ba=\"&amp;\" ", "c=\"2\" ",
                                  "a=\"v\"",  "b=",          "ab",        "=",           "\"",
                                  " ",        "\t",         "a=x ",      "\x81",        "a\"b"};
    constexpr std::size_t kPieces = sizeof pieces / sizeof pieces[0];
    // Names that prefix one another, an empty name and a name never written.
    const std::string names[] = {"a", "b", "ab", "ba", "", "\x81", "d"};
    constexpr std::size_t kNames = sizeof names / sizeof names[0];
    std::mt19937 random(13);
    for (const unsigned int codePage : {65001u, 1252u}) {
        xml_test::CodePageScope scope(codePage);
        ASSERT_TRUE(scope.Selected());
        for (int round = 0; round < 6000; ++round) {
            std::string text;
            for (int n = static_cast<int>(random() % 10); n > 0; --n) {
                // Mostly whole attributes, so that the usual form runs long.
                text += pieces[random() % 4 != 0 ? random() % 5 : random() % kPieces];
            }
            std::string_view looked[kNames];
            for (std::size_t i = 0; i < kNames; ++i) looked[i] = names[i];
            std::size_t found[kNames];
            vevore::xml::FindAttributes(text, looked, kNames, found);
            std::string_view raw[kNames];
            vevore::xml::FindRawValues(text, looked, kNames, raw);
            for (std::size_t i = 0; i < kNames; ++i) {
                const std::string expected = PlainGetValue(text, names[i]);
                std::string value = "stale";
                vevore::xml::ReadValueAt(text, found[i], names[i].size(), value);
                ASSERT_EQ(value, expected) << codePage << " [" << text << "] " << names[i];
                vevore::xml::DecodeValue(raw[i], value);
                ASSERT_EQ(value, expected) << codePage << " [" << text << "] " << names[i];
            }
        }
    }
}

}  // namespace
