// The block a saver builds its lines in, handed to a LineWriter a block at
// a time (WriteLines), so that a line costs a few stores rather than calls
// on a std::string.
//
// The saver's loop keeps the place it writes at in a local of its own: to
// the compiler, a byte written through a char pointer could be any member,
// which it would then read again after every byte. The loop makes room
// before a line (MakeRoom when End() is nearer than the line's bound),
// writes it, tells the writer its length (LineWriter::NoteLine), and
// flushes once the lines reach Full().
//
// Ownership: borrows the writer, which outlives the block.
#ifndef VEVORE_FORMATS_LINE_BLOCK_H
#define VEVORE_FORMATS_LINE_BLOCK_H

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "formats/save_file.h"

namespace vevore {

class LineBlock {
public:
    explicit LineBlock(LineWriter& writer)
        : writer_(writer), room_(kBlockBytes + kLineRoom), text_(new char[room_]) {}
    LineBlock(const LineBlock&) = delete;
    LineBlock& operator=(const LineBlock&) = delete;

    char* Start() const { return text_.get(); }
    // Lines that reach this far make a block full.
    char* Full() const { return text_.get() + kBlockBytes; }
    char* End() const { return text_.get() + room_; }

    // Hands the lines in [Start(), cursor) to the writer.
    void Flush(const char* cursor) {
        writer_.WriteLines(text_.get(), static_cast<std::size_t>(cursor - text_.get()));
    }
    // Flushes, and returns where a line of `count` bytes goes: Start(), of
    // a buffer grown for the line should it be longer than the room.
    char* MakeRoom(const char* cursor, std::size_t count) {
        Flush(cursor);
        if (room_ < count) {
            text_.reset();
            text_.reset(new char[count]);
            room_ = count;
        }
        return text_.get();
    }

private:
    static constexpr std::size_t kBlockBytes = LineWriter::kBlockBytes;
    // Room kept past a block for the line that completes it.
    static constexpr std::size_t kLineRoom = 4096;

    LineWriter& writer_;
    std::size_t room_;
    std::unique_ptr<char[]> text_;
};

// Bytes PutText may write past the end of the text it copies.
constexpr std::size_t kPutTextSlack = 16;

// Copies text to out, which has room for it and kPutTextSlack bytes more,
// and returns the end of the copy. A text of at most sixteen bytes whose
// storage holds sixteen (its capacity and the terminator's place) goes as
// one move of sixteen bytes: most names, values and fixed parts of a line
// are that short, and a copy of a length known only at run time is a call.
inline char* PutText(char* out, const std::string& text) {
    const std::size_t size = text.size();
    if (size <= 16 && text.capacity() >= 15) {
        std::memcpy(out, text.data(), 16);
    } else {
        std::memcpy(out, text.data(), size);
    }
    return out + size;
}

// The lines of a save in a LineBlock, as the savers' loops write them: a
// line goes at Reserve's answer, which has room for `bound` bytes and
// kPutTextSlack more, and is ended by End at where it stops, which tells
// the writer its length and flushes a full block.
// Ownership: borrows the writer.
class BlockLines {
public:
    explicit BlockLines(LineWriter& writer)
        : writer_(writer), block_(writer), cursor_(block_.Start()),
          quietLength_(writer.QuietLength()) {}

    char* Reserve(std::size_t bound) {
        const std::size_t room = bound + kPutTextSlack;
        if (static_cast<std::size_t>(block_.End() - cursor_) < room) {
            cursor_ = block_.MakeRoom(cursor_, room);
        }
        return cursor_;
    }
    void End(char* end) {
        const auto length = static_cast<std::size_t>(end - cursor_);
        if (length > quietLength_) {
            writer_.NoteLine(length);
            quietLength_ = writer_.QuietLength();
        }
        cursor_ = end;
        if (cursor_ >= block_.Full()) Flush();
    }
    void Put(const std::string& text) { End(PutText(Reserve(text.size()), text)); }
    // Hands the lines ended so far to the writer.
    void Flush() {
        block_.Flush(cursor_);
        cursor_ = block_.Start();
    }

private:
    LineWriter& writer_;
    LineBlock block_;
    char* cursor_;
    // Lines up to this length leave the write buffer as it is.
    std::size_t quietLength_;
};

}  // namespace vevore

#endif
