// The INI side of the profile check (vevore/profile_check.h): the reader's
// own placing of every line (LocateIniLines), and what a load keeps of it.
#include <algorithm>
#include <unordered_map>

#include "base/codepage.h"
#include "formats/ini_reader.h"
#include "vevore/profile_check.h"

namespace vevore {
namespace {

// Runs the reader over text as DecodeIniText gives it.
template <class Function>
void ForEachLine(std::string_view text, Function function) {
    struct Adapter : IniLineVisitor {
        explicit Adapter(Function& f) : f(f) {}
        void OnLine(const IniLine& line) override { f(line); }
        Function& f;
    } adapter(function);
    LocateIniLines(text, adapter);
}

bool StartsWith(std::string_view text, const IniLine& line, char c) {
    return line.textBegin < line.textEnd && text[line.textBegin] == c;
}

class SurpriseFinder {
public:
    explicit SurpriseFinder(std::string_view bytes)
        : text_(DecodeIniText(bytes, &converted_)) {}

    std::vector<IniFinding> Run() {
        ForEachLine(text_, [this](const IniLine& line) { Take(line); });
        // The last line of each key is the one a load keeps.
        for (auto& [id, last] : last_line_of_key_) {
            if (last.hash) findings_.push_back(std::move(last.finding));
        }
        std::sort(findings_.begin(), findings_.end(),
                  [](const IniFinding& a, const IniFinding& b) { return a.line < b.line; });
        return std::move(findings_);
    }

private:
    struct KeyLine {
        IniFinding finding;  // as a kHashKey finding
        bool hash;           // the line starts with "#"
    };

    void Take(const IniLine& line) {
        switch (line.kind) {
            case IniLineKind::kHeader:
                seen_header_ = true;
                section_ = std::string(line.name);
                folded_section_ = FoldCase(line.name);
                break;
            case IniLineKind::kIgnoredEntry:
                Add(seen_header_ ? IniSurprise::kUnderEmptySection
                                 : IniSurprise::kBeforeFirstSection,
                    line);
                break;
            case IniLineKind::kEntry:
                // A key without a name is never replaced: a load adds one each time.
                if (!line.name.empty()) TakeKey(line);
                break;
            case IniLineKind::kNoEquals:
                if (StartsWith(text_, line, '[')) {
                    Add(IniSurprise::kNoHeaderBracket, line);
                } else if (!StartsWith(text_, line, '#')) {
                    Add(IniSurprise::kNoEquals, line);
                }
                break;
            case IniLineKind::kComment:
                break;
        }
    }

    // Names meet case-insensitively, and a section named twice is one.
    void TakeKey(const IniLine& line) {
        KeyLine current{Finding(IniSurprise::kHashKey, line), StartsWith(text_, line, '#')};
        std::string id = folded_section_ + '\0' + FoldCase(line.name);
        auto [found, added] = last_line_of_key_.try_emplace(std::move(id), current);
        if (added) return;
        IniFinding hidden = std::move(found->second.finding);
        hidden.what = IniSurprise::kHidden;
        hidden.later_line = line.number;
        findings_.push_back(std::move(hidden));
        found->second = std::move(current);
    }

    IniFinding Finding(IniSurprise what, const IniLine& line) const {
        return IniFinding{what, line.number, std::string(line.name), section_, 0};
    }

    void Add(IniSurprise what, const IniLine& line) { findings_.push_back(Finding(what, line)); }

    std::string converted_;
    std::string_view text_;
    bool seen_header_ = false;
    std::string section_, folded_section_;
    std::unordered_map<std::string, KeyLine> last_line_of_key_;
    std::vector<IniFinding> findings_;
};

}  // namespace

std::size_t CountIniEntryLines(std::string_view bytes) {
    std::size_t count = 0;
    std::string converted;
    const std::string_view text = DecodeIniText(bytes, &converted);
    ForEachLine(text, [&](const IniLine& line) {
        count += line.kind == IniLineKind::kEntry || line.kind == IniLineKind::kIgnoredEntry;
    });
    return count;
}

std::vector<IniFinding> FindIniSurprises(std::string_view bytes) {
    return SurpriseFinder(bytes).Run();
}

}  // namespace vevore
