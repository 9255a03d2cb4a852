// Where a load of an XML profile stops reading early: from some place on it
// reads no section or key, although more of them stand in the text.
//
// The reader takes a section element only among the root's children and a
// key element only among a section element's children, and every end tag
// closes the current element whatever its name. An element that the text
// does not mean (a ">" outside a tag opens one without a name: the rest of a
// comment, processing instruction or value that holds ">"), or one whose end
// tag is missing, so puts everything after it a level deeper, where a load
// takes none of it; Load still returns 1 and counts nothing.
//
// A ReadingStopFinder follows the scan of a load (the profile reader's
// observer calls) and tells that: a section or key element deeper than a
// load reads one, with none read in its place after it. It names the cause,
// the first of the elements that hold the reader too deep there which the
// text does not close: a nameless one, or one that an end tag of another
// name closed (its own end tag is missing) or that holds such a one.
//
// An end tag too many (a stray "</section>") can bring the reader back to
// its level, so that it reads sections and keys again after such a run:
// the finder tells that too, when what stood too deep did so because of
// such an element (not, say, a section inside another element that the
// text closes as it opens it).
#ifndef VEVORE_FORMATS_READING_STOP_H
#define VEVORE_FORMATS_READING_STOP_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vevore {

struct ReadingStop {
    enum Cause {
        kNamelessElement,  // an element without a name (a ">" outside a tag opens one)
        kUnclosedElement,  // an element not closed before what follows
    };
    std::size_t at;       // where the cause stands: its name's place in the text
    Cause cause;
    std::string element;  // kUnclosedElement: the element's name
    // Where a load reads a section or key in its place again, after what the
    // cause held too deep; 0 when it reads none after it.
    std::size_t resumesAt = 0;
};

class ReadingStopFinder {
public:
    // text is what the scan reads: places are taken from views into it (a
    // tag the scan had to copy is placed where the last one was).
    ReadingStopFinder(std::string_view text, std::string_view sectionTag, std::string_view keyTag);

    // A child of the current element opens; its depth is one more than the
    // elements open so far (the root's children are at 1).
    void Opened(std::string_view name);
    // The current element closes; endTag as the scan gives it to CloseCurrent.
    void Closed(std::string_view endTag);

    // Once the scan has ended: the stop, or nothing when the load read a
    // section or key in its place after every one that stood too deep.
    const std::optional<ReadingStop>& stop() const { return stop_; }

    // Once the scan has ended: the first run of sections or keys too deep
    // because of an element that the text does not mean or does not close,
    // after which the load read a section or key in its place again
    // (resumesAt); nothing when there is none. (A run to the end is stop().)
    std::optional<ReadingStop> passedOver() const;

private:
    struct OpenElement {
        std::string name;
        std::size_t at;
        // The first cause of its staying open longer than the text says.
        std::optional<ReadingStop> blame;
        // The place of the first section or key element too deep inside it
        // whose cause is not known yet.
        std::optional<std::size_t> hidden;
    };

    std::size_t PlaceOf(std::string_view name);
    void Meet(bool inPlace, bool tooDeep, std::size_t at);
    ReadingStop CauseOfDepth() const;
    static void Blame(OpenElement& element, const ReadingStop& cause);
    static void Hide(OpenElement& element, std::size_t at);
    static std::optional<ReadingStop> CauseOfHiding(const OpenElement& element, bool ownEnd);
    void Settle(OpenElement& closed, bool ownEnd);

    std::string_view text_;
    std::string_view sectionTag_, keyTag_;
    std::vector<OpenElement> open_;  // the root's child at 1 first
    std::size_t lastAt_ = 0;
    std::optional<ReadingStop> stop_;
    // The first element read in its place after each run too deep.
    std::vector<std::size_t> resumes_;
    // The first section or key known to stand too deep by a cause, and that
    // cause.
    std::optional<std::pair<std::size_t, ReadingStop>> hidden_;
};

}  // namespace vevore

#endif
