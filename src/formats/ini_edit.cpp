// The lossless INI editor (vevore/ini_edit.h), over the reader's own
// placing of every line (LocateIniLines).
#include "vevore/ini_edit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/codepage.h"
#include "base/utf16_units.h"
#include "base/utf8_utf16.h"
#include "platform/platform.h"
#include "formats/ini_reader.h"

namespace vevore {
namespace {

// The reader's blanks, for a byte or a UTF-16 unit (every blank is ASCII).
bool IsIniBlankUnit(unsigned c) { return c < 0x80 && IsIniBlank(static_cast<char>(c)); }

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

enum class Encoding { kCodePage, kUtf8, kUtf16Le, kUtf16Be };

// What a lone surrogate becomes when a value is written as UTF-8.
constexpr std::uint32_t kLoneSurrogateInUtf8 = 0xFFFD;

// The file's bytes and the text the reader reads from them, with the way
// back from a line of the text to its bytes.
//
// Without a mark (and for UTF-8 with a mark in code page 65001) the text is
// the bytes themselves, past the mark. Otherwise it is their conversion, in
// which every line break of the file is kept one for one (UTF-8 and UTF-16
// breaks are unambiguous, and a converted line never ends in a lone lead
// byte), so the text's line N is the file's line N.
class IniSource {
public:
    explicit IniSource(std::string_view bytes) : bytes_(bytes) {
        if (StartsWith(bytes, "\xEF\xBB\xBF")) {
            encoding_ = Encoding::kUtf8;
            mark_ = 3;
        } else if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
            encoding_ = bytes[0] == '\xFF' ? Encoding::kUtf16Le : Encoding::kUtf16Be;
            mark_ = unit_ = 2;
        }
        text_ = DecodeIniText(bytes, &converted_);
        converted_view_ = text_.data() != bytes.data() + mark_;
        if (converted_view_) IndexLines();
    }

    std::string_view text() const { return text_; }
    bool odd_utf16() const { return unit_ == 2 && (bytes_.size() - mark_) % 2 != 0; }
    std::size_t end() const { return converted_view_ ? UnitsEnd() : bytes_.size(); }

    // Where the line starts and ends (after its break) in the bytes.
    std::size_t LineBegin(const IniLine& line) const {
        return converted_view_ ? line_starts_[line.number - 1] : mark_ + line.begin;
    }
    std::size_t LineEnd(const IniLine& line) const {
        if (!converted_view_) return mark_ + line.end;
        return line.number < line_starts_.size() ? line_starts_[line.number] : UnitsEnd();
    }

    // Where an entry's value stands in the bytes: from after "=" and the
    // blanks after it up to the line's last non-blank character. In
    // converted text the reader's first "=" is taken for the line's first
    // "=" unit, which holds unless some other character converts to "=";
    // that is checked, and when it fails the range starts at the line's
    // start (exact is false): the line's text before the value must then be
    // written anew.
    struct ValueBytes {
        std::size_t begin, end;
        bool exact;
    };
    ValueBytes ValueRange(const IniLine& entry) const {
        if (!converted_view_) return {mark_ + entry.valueBegin, mark_ + entry.textEnd, true};
        const std::size_t begin = LineBegin(entry);
        std::size_t end = LineEnd(entry);
        while (end > begin && IsIniBlankUnit(UnitAt(end - unit_))) end -= unit_;
        std::size_t value = begin;
        while (value < end && UnitAt(value) != '=') value += unit_;
        value = std::min(value + unit_, end);
        while (value < end && IsIniBlankUnit(UnitAt(value))) value += unit_;
        std::string before(bytes_.substr(0, mark_));
        before += bytes_.substr(begin, value - begin);
        std::string converted;
        const bool exact = DecodeIniText(before, &converted) ==
                           text_.substr(entry.begin, entry.valueBegin - entry.begin);
        return {exact ? value : begin, end, exact};
    }

    // Code page text in the file's encoding; nothing when a character of it
    // would not come back as it was.
    std::optional<std::string> Encode(std::string_view text) const {
        if (!converted_view_) return std::string(text);
        std::u16string units = platform::AnsiToUtf16(text);
        if (platform::Utf16ToAnsi(units) != text) return std::nullopt;
        if (encoding_ == Encoding::kUtf8) return Utf16ToUtf8(units, kLoneSurrogateInUtf8);
        std::string out;
        AppendUnitBytes(units, Utf16Order(), &out);
        return out;
    }

private:
    std::size_t UnitsEnd() const { return bytes_.size() - (bytes_.size() - mark_) % unit_; }

    unsigned UnitAt(std::size_t at) const {
        const auto first = static_cast<unsigned char>(bytes_[at]);
        if (unit_ == 1) return first;
        const auto second = static_cast<unsigned char>(bytes_[at + 1]);
        return UnitOfBytes(first, second, Utf16Order());
    }

    ByteOrder Utf16Order() const {
        return encoding_ == Encoding::kUtf16Le ? ByteOrder::kLittleEndian : ByteOrder::kBigEndian;
    }

    // line_starts_[N - 1]: where line N starts; CR LF, CR and LF each end one.
    void IndexLines() {
        const std::size_t end = UnitsEnd();
        line_starts_.push_back(mark_);
        for (std::size_t at = mark_; at < end; at += unit_) {
            const unsigned c = UnitAt(at);
            if (c == '\r' && at + unit_ < end && UnitAt(at + unit_) == '\n') continue;
            if (c == '\r' || c == '\n') line_starts_.push_back(at + unit_);
        }
    }

    std::string_view bytes_;
    Encoding encoding_ = Encoding::kCodePage;
    std::size_t mark_ = 0;
    std::size_t unit_ = 1;
    std::string converted_;
    std::string_view text_;
    bool converted_view_ = false;
    std::vector<std::size_t> line_starts_;
};

// Of the text's last line, what a line added after it depends on.
struct LastLine {
    std::size_t begin, breakBegin;
};

// The lines of one section, and of one key in it when a key is given: a
// single pass of the reader, keeping only what an edit needs.
class SectionFinder : public IniLineVisitor {
public:
    struct Block {
        IniLine header;
        std::optional<IniLine> next_header;  // the line that ends the block, if any
    };

    SectionFinder(std::string_view section, std::optional<std::string_view> key)
        : section_(section), key_(key) {}

    void OnLine(const IniLine& line) override {
        last_line_ = LastLine{line.begin, line.breakBegin};
        if (line.kind == IniLineKind::kHeader) {
            if (in_section_) blocks_.back().next_header = line;
            in_section_ = !line.name.empty() && EqualsNoCase(line.name, section_);
            if (in_section_) {
                blocks_.push_back({line, std::nullopt});
                last_in_section_ = line;
            }
        } else if (in_section_ && line.kind == IniLineKind::kEntry) {
            last_in_section_ = line;
            if (key_ && EqualsNoCase(line.name, *key_)) key_lines_.push_back(line);
        }
    }

    const std::vector<Block>& blocks() const { return blocks_; }
    const std::vector<IniLine>& key_lines() const { return key_lines_; }
    // The last entry of the section's last block, else that block's header.
    const IniLine& last_in_section() const { return *last_in_section_; }
    const std::optional<LastLine>& last_line() const { return last_line_; }

private:
    std::string_view section_;
    std::optional<std::string_view> key_;
    bool in_section_ = false;
    std::vector<Block> blocks_;
    std::vector<IniLine> key_lines_;
    std::optional<IniLine> last_in_section_;
    std::optional<LastLine> last_line_;
};

// The line break most lines of the text end with; CR LF when none does.
std::string_view PrevailingBreak(std::string_view text) {
    std::size_t crlf = 0, lf = 0, cr = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lf;
        } else if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        }
    }
    if (crlf >= lf && crlf >= cr) return "\r\n";
    return lf >= cr ? "\n" : "\r";
}

std::string_view BreakOf(std::string_view text, const IniLine& line) {
    return text.substr(line.breakBegin, line.end - line.breakBegin);
}

// What must come before a line added at the very end of the text: a line
// break unless the text ends in one (or is empty). Nothing when the text's
// last line ends in a lone lead byte, which any byte added would pair with.
std::optional<std::string> BreakBeforeAppended(std::string_view text,
                                               const std::optional<LastLine>& last_line) {
    if (text.empty()) return std::string();
    if (last_line && last_line->breakBegin == text.size()) {
        if (EndsInLoneLeadByte(text.substr(last_line->begin))) return std::nullopt;
        return std::string(PrevailingBreak(text));
    }
    // After the last line's break only blanks follow, each a character.
    const char last = text.back();
    if (last == '\r' || last == '\n') return std::string();
    return std::string(PrevailingBreak(text));
}

IniEditResult Failed(IniEditOutcome outcome, const SectionFinder* finder = nullptr) {
    IniEditResult result;
    result.outcome = outcome;
    if (finder != nullptr && !finder->blocks().empty()) {
        result.section_name = std::string(finder->blocks().front().header.name);
    }
    return result;
}

// The splices come in file order: they follow the lines they change.
IniEditResult Done(std::vector<ByteSplice> splices, const SectionFinder& finder) {
    IniEditResult result = Failed(IniEditOutcome::kDone, &finder);
    result.splices = std::move(splices);
    return result;
}

// "key =" with nothing after the "=" (which then ends the trimmed line).
bool IsEmptyAfterSpacedEquals(std::string_view text, const IniLine& entry) {
    return entry.valueBegin == entry.textEnd && entry.textEnd >= entry.textBegin + 2 &&
           IsIniBlank(text[entry.textEnd - 2]);
}

// What stands between an entry's key and its value: the blanks and "=" as
// written, and for an empty value after " =" a blank too, as the value would
// have had.
std::string SeparatorOf(std::string_view text, const IniLine& entry) {
    std::string separator(text.substr(entry.nameEnd, entry.valueBegin - entry.nameEnd));
    if (IsEmptyAfterSpacedEquals(text, entry)) separator += ' ';
    return separator;
}

// A new entry line, laid out as the entry it follows (indent, spacing
// around "="), or as "key=value" after a header.
std::string NewEntryLine(std::string_view text, const IniLine* model, std::string_view key,
                         std::string_view value) {
    if (model == nullptr || model->kind != IniLineKind::kEntry) {
        return std::string(key) + "=" + std::string(value);
    }
    return std::string(text.substr(model->begin, model->textBegin - model->begin)) +
           std::string(key) + SeparatorOf(text, *model) + std::string(value);
}

// Adds key=value as a new line: after the section's last entry, or at the
// end of the file in a new section.
IniEditResult AddKey(const IniSource& source, const SectionFinder& finder, std::string_view section,
                     std::string_view key, std::string_view value) {
    const std::string_view text = source.text();
    const IniLine* model = finder.blocks().empty() ? nullptr : &finder.last_in_section();
    std::string entry = NewEntryLine(text, model, key, value);
    ByteSplice splice;
    std::string added;
    if (!finder.blocks().empty()) {
        const IniLine& after = finder.last_in_section();
        std::string_view line_break = BreakOf(text, after);
        if (line_break.empty()) {  // the file's last line, without a line end
            std::optional<std::string> before =
                BreakBeforeAppended(text, LastLine{after.begin, after.breakBegin});
            if (!before) return Failed(IniEditOutcome::kEndsInLeadByte, &finder);
            added = *before;
            line_break = PrevailingBreak(text);
        }
        added += entry + std::string(line_break);
        splice.begin = splice.end = source.LineEnd(after);
    } else {
        std::optional<std::string> before = BreakBeforeAppended(text, finder.last_line());
        if (!before) return Failed(IniEditOutcome::kEndsInLeadByte, &finder);
        const std::string line_break(PrevailingBreak(text));
        added = *before + "[" + std::string(section) + "]" + line_break + entry + line_break;
        splice.begin = splice.end = source.end();
    }
    std::optional<std::string> encoded = source.Encode(added);
    if (!encoded) return Failed(IniEditOutcome::kUnencodable, &finder);
    splice.text = std::move(*encoded);
    return Done({std::move(splice)}, finder);
}

}  // namespace

std::string ApplyIniEdit(std::string_view bytes, const IniEditResult& result) {
    std::string out;
    out.reserve(bytes.size() + 64);
    std::size_t copied = 0;
    for (const ByteSplice& splice : result.splices) {
        out.append(bytes.substr(copied, splice.begin - copied));
        out += splice.text;
        copied = splice.end;
    }
    out.append(bytes.substr(copied));
    return out;
}

IniEditResult SetIniKey(std::string_view bytes, std::string_view section, std::string_view key,
                        std::string_view value) {
    IniSource source(bytes);
    if (source.odd_utf16()) return Failed(IniEditOutcome::kOddUtf16);
    SectionFinder finder(section, key);
    LocateIniLines(source.text(), finder);
    if (finder.key_lines().empty()) return AddKey(source, finder, section, key, value);
    // LoadIni stores every line of the key in turn; the last one decides.
    const IniLine& line = finder.key_lines().back();
    const IniSource::ValueBytes range = source.ValueRange(line);
    // "key =" with no value yet reads better as "key = value".
    const bool spaced = !value.empty() && IsEmptyAfterSpacedEquals(source.text(), line);
    std::string replacement =
        range.exact ? std::string() : std::string(source.text().substr(line.begin, line.valueBegin - line.begin));
    replacement += (spaced ? " " : "") + std::string(value);
    std::optional<std::string> encoded = source.Encode(replacement);
    if (!encoded) return Failed(IniEditOutcome::kUnencodable, &finder);
    return Done({{range.begin, range.end, std::move(*encoded)}}, finder);
}

IniEditResult DeleteIniKey(std::string_view bytes, std::string_view section,
                           std::string_view key) {
    IniSource source(bytes);
    if (source.odd_utf16()) return Failed(IniEditOutcome::kOddUtf16);
    SectionFinder finder(section, key);
    LocateIniLines(source.text(), finder);
    if (finder.blocks().empty()) return Failed(IniEditOutcome::kNoSection);
    if (finder.key_lines().empty()) return Failed(IniEditOutcome::kNoKey, &finder);
    std::vector<ByteSplice> splices;
    for (const IniLine& line : finder.key_lines()) {
        splices.push_back({source.LineBegin(line), source.LineEnd(line), std::string()});
    }
    return Done(std::move(splices), finder);
}

IniEditResult DeleteIniSection(std::string_view bytes, std::string_view section) {
    IniSource source(bytes);
    if (source.odd_utf16()) return Failed(IniEditOutcome::kOddUtf16);
    SectionFinder finder(section, std::nullopt);
    LocateIniLines(source.text(), finder);
    if (finder.blocks().empty()) return Failed(IniEditOutcome::kNoSection);
    std::vector<ByteSplice> splices;
    for (const SectionFinder::Block& block : finder.blocks()) {
        const std::size_t end =
            block.next_header ? source.LineBegin(*block.next_header) : source.end();
        splices.push_back({source.LineBegin(block.header), end, std::string()});
    }
    return Done(std::move(splices), finder);
}

}  // namespace vevore
