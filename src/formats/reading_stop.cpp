#include "formats/reading_stop.h"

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
        Meet(depth == 1, depth >= 2);
    } else if (name == keyTag_) {
        Meet(depth == 2 && open_.front().name == sectionTag_, depth >= 3);
    }
    OpenElement element{std::string(name), at, std::nullopt};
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
    if (endTag.empty() || open_.empty()) return;
    const std::string_view trimmed = xml::Trim(endTag);
    if (trimmed.substr(0, trimmed.find(' ')) == closed.name) return;
    Blame(open_.back(), closed.blame ? *closed.blame
                                     : ReadingStop{closed.at, ReadingStop::kUnclosedElement,
                                                   closed.name});
}

std::size_t ReadingStopFinder::PlaceOf(std::string_view name) {
    if (name.data() >= text_.data() && name.data() <= text_.data() + text_.size()) {
        lastAt_ = static_cast<std::size_t>(name.data() - text_.data());
    }
    return lastAt_;
}

// Only the run of elements too deep after the last one read in its place
// is a stop: the reader went on reading after any earlier one.
void ReadingStopFinder::Meet(bool inPlace, bool tooDeep) {
    if (inPlace) {
        stop_.reset();
    } else if (tooDeep && !stop_) {
        stop_ = CauseOfDepth();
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

void ReadingStopFinder::Blame(OpenElement& element, const ReadingStop& cause) {
    if (!element.blame || cause.at < element.blame->at) element.blame = cause;
}

}  // namespace vevore
