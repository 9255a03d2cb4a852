#include "formats/reading_stop.h"

#include <algorithm>
#include <utility>

#include "xml/xml_text.h"

namespace vevore {

ReadingStopFinder::ReadingStopFinder(std::string_view text, std::string_view sectionTag,
                                     std::string_view keyTag)
    : text_(text), sectionTag_(sectionTag), keyTag_(keyTag) {}

void ReadingStopFinder::Opened(std::string_view name) {
    const std::size_t at = PlaceOf(name);
    const std::size_t depth = open_.size() + 1;
    if (name == sectionTag_) {
        Meet(depth == 1, depth >= 2, at);
    } else if (name == keyTag_) {
        Meet(depth == 2 && open_.front().name == sectionTag_, depth >= 3, at);
    }
    OpenElement element{std::string(name), at, std::nullopt, std::nullopt};
    if (name.empty()) element.blame = ReadingStop{at, ReadingStop::kNamelessElement, std::string()};
    open_.push_back(std::move(element));
}

void ReadingStopFinder::Closed(std::string_view endTag) {
    if (open_.empty()) return;
    OpenElement closed = std::move(open_.back());
    open_.pop_back();
    // An end tag without a name, and an empty-element tag, close whatever
    // is current; one of another name belonged to an element further out,
    // which stays open in its place. The root is not followed: nothing
    // stands too deep for being in it.
    const std::string_view trimmed = xml::Trim(endTag);
    const bool ownEnd = endTag.empty() || trimmed.substr(0, trimmed.find(' ')) == closed.name;
    Settle(closed, ownEnd);
    if (ownEnd || open_.empty()) return;
    Blame(open_.back(), closed.blame ? *closed.blame
                                     : ReadingStop{closed.at, ReadingStop::kUnclosedElement,
                                                   closed.name});
}

// What stood too deep inside a closed element did so because of it, or of
// what it holds, when it is nameless, closed by an end tag of another name
// or blamed for one before that; otherwise it was meant to stand there, as
// far as this element goes, and the element around it is asked.
void ReadingStopFinder::Settle(OpenElement& closed, bool ownEnd) {
    if (!closed.hidden) return;
    if (const std::optional<ReadingStop> cause = CauseOfHiding(closed, ownEnd)) {
        if (!hidden_ || *closed.hidden < hidden_->first) hidden_.emplace(*closed.hidden, *cause);
    } else if (!open_.empty()) {
        Hide(open_.back(), *closed.hidden);
    }
}

// A blame explains what stands after it only; a wrong end tag without one
// is the element's own.
std::optional<ReadingStop> ReadingStopFinder::CauseOfHiding(const OpenElement& element,
                                                            bool ownEnd) {
    if (element.blame) {
        if (element.blame->at <= *element.hidden) return element.blame;
        return std::nullopt;
    }
    if (ownEnd) return std::nullopt;
    return ReadingStop{element.at, ReadingStop::kUnclosedElement, element.name};
}

std::optional<ReadingStop> ReadingStopFinder::passedOver() const {
    std::optional<std::pair<std::size_t, ReadingStop>> first = hidden_;
    // An element still open was never closed, which a file cut short also
    // shows; only a blame tells here.
    for (const OpenElement& element : open_) {
        if (!element.hidden || (first && first->first <= *element.hidden)) continue;
        if (std::optional<ReadingStop> cause = CauseOfHiding(element, true)) {
            first.emplace(*element.hidden, *cause);
        }
    }
    if (!first) return std::nullopt;
    const auto resume = std::upper_bound(resumes_.begin(), resumes_.end(), first->first);
    if (resume == resumes_.end()) return std::nullopt;
    ReadingStop passed = first->second;
    passed.resumesAt = *resume;
    return passed;
}

std::size_t ReadingStopFinder::PlaceOf(std::string_view name) {
    if (name.data() >= text_.data() && name.data() <= text_.data() + text_.size()) {
        lastAt_ = static_cast<std::size_t>(name.data() - text_.data());
    }
    return lastAt_;
}

// Only the run of elements too deep after the last one read in its place
// is a stop: the reader went on reading after any earlier one.
void ReadingStopFinder::Meet(bool inPlace, bool tooDeep, std::size_t at) {
    if (inPlace) {
        if (stop_) resumes_.push_back(at);
        stop_.reset();
    } else if (tooDeep) {
        if (!stop_) stop_ = CauseOfDepth();
        Hide(open_.back(), at);
    }
}

// The earliest blame of the elements open; without one, each of them is
// open only because its own end tag has not come yet, and the innermost
// one's is the first missing.
ReadingStop ReadingStopFinder::CauseOfDepth() const {
    const ReadingStop* first = nullptr;
    for (const OpenElement& element : open_) {
        if (element.blame && (first == nullptr || element.blame->at < first->at)) {
            first = &*element.blame;
        }
    }
    if (first != nullptr) return *first;
    const OpenElement& innermost = open_.back();
    return ReadingStop{innermost.at, ReadingStop::kUnclosedElement, innermost.name};
}

void ReadingStopFinder::Hide(OpenElement& element, std::size_t at) {
    if (!element.hidden || at < *element.hidden) element.hidden = at;
}

void ReadingStopFinder::Blame(OpenElement& element, const ReadingStop& cause) {
    if (!element.blame || cause.at < element.blame->at) element.blame = cause;
}

}  // namespace vevore
