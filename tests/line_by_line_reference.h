// The reference bytes of the save tests: each line written by its own
// WriteString call, which is what a save that writes in blocks must give,
// file and write buffer alike.
#ifndef VEVORE_TESTS_LINE_BY_LINE_REFERENCE_H
#define VEVORE_TESTS_LINE_BY_LINE_REFERENCE_H

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vevore/vevore.h>

#include "platform/platform.h"
#include "tests/scratch_files.h"

namespace vevore_test {

// A profile whose protected WriteString a test may call; its write buffer
// grows as a save's must.
class LineProbe : public CXmlProfile {
public:
    using CXmlProfile::WriteString;
};

// Writes lines to path through probe, the first with the byte order mark
// that the encoding asks for, and puts the file's bytes in written. A write
// that fails is a fatal failure: call it in ASSERT_NO_FATAL_FAILURE.
inline void WriteLineByLine(LineProbe& probe, const std::string& path,
                            const std::vector<std::string>& lines, CXmlProfile::ENCODING encoding,
                            std::string* written) {
    vevore::platform::FileHandle file = vevore::platform::OpenReplace(path.c_str());
    ASSERT_TRUE(vevore::platform::IsValid(file));
    int bom = 1;
    for (const std::string& line : lines) {
        ASSERT_EQ(probe.WriteString(file, line.c_str(), encoding, bom), 1);
        bom = 0;
    }
    ASSERT_TRUE(vevore::platform::CommitReplace(file));
    *written = ReadFileBytes(path);
}

}  // namespace vevore_test

#endif
