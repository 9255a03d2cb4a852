#include "runtime/debug_output.h"

#include <vevore/functions.h>

#include "platform/platform.h"

namespace vevore {
namespace {

using DebugSink = void (*)(const char* text);

// Constant-initialised, so it is valid before any constructor of the module
// runs and after every destructor.
DebugSink g_debugSink = nullptr;

}  // namespace

void SendDebugText(const char* text) {
    if (text == nullptr) return;
    if (g_debugSink != nullptr) {
        g_debugSink(text);
    } else {
        platform::DefaultDebugOutput(text);
    }
}

}  // namespace vevore

extern "C" void VevOre_SetDebugOutput(void (*sink)(const char* text)) {
    vevore::g_debugSink = sink;
}
