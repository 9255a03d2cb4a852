// The library's one debug channel. Texts go to the sink a host set with
// VevOre_SetDebugOutput, or else to the platform's default
// (platform::DefaultDebugOutput).
//
// Thread-safety: none. The sink is a plain pointer, set and read by one caller
// at a time; it needs no construction, so it may be used during load and
// unload of the module.
#ifndef VEVORE_RUNTIME_DEBUG_OUTPUT_H
#define VEVORE_RUNTIME_DEBUG_OUTPUT_H

namespace vevore {

// Sends one text; a null text sends nothing.
void SendDebugText(const char* text);

}  // namespace vevore

#endif
