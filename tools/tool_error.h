// How the vevore tool reports failure: one exception type that carries the
// exit code and the one line printed on standard error.
#ifndef VEVORE_TOOLS_TOOL_ERROR_H
#define VEVORE_TOOLS_TOOL_ERROR_H

#include <stdexcept>
#include <string>

namespace vevore_tool {

// The tool's exit codes; scripts rely on them.
enum ExitCode : int {
    kExitDone = 0,
    kExitNotFound = 1,   // a missing section or key, a refused change, a check that found problems
    kExitUsage = 2,      // bad arguments or options
    kExitFileError = 3,  // a file that is missing, unreadable, not a profile, locked by another
                         // process, or cannot be written
};

// Thrown by the commands; main prints "vevore: SUBJECT: REASON" (or
// "vevore: REASON" without a subject) and exits with the code.
class ToolError : public std::runtime_error {
public:
    ToolError(ExitCode code, std::string subject, const std::string& reason)
        : std::runtime_error(reason), code_(code), subject_(std::move(subject)) {}

    ExitCode code() const { return code_; }
    // The file the error is about; empty when it is about no file.
    const std::string& subject() const { return subject_; }

private:
    ExitCode code_;
    std::string subject_;
};

}  // namespace vevore_tool

#endif
