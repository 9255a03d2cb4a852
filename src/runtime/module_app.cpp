#include "runtime/module_app.h"

#include "platform/module_entry.h"
#include "runtime/debug_output.h"
#include "runtime/record_pool.h"

namespace vevore {

int ModuleApp::InitInstance() { return 1; }

int ModuleApp::ExitInstance() {
    // Hosts and their tools look for these two texts, in this order.
    SendDebugText("CVevoreApp...start");
    SendDebugText("CVevoreApp...end");
    // What the record pools keep for records to come goes back with the
    // module; records still alive keep their blocks.
    record_pool::ReleaseIdleMemory();
    return 0;
}

// The one application object of the module, run by the platform's entry
// points.
namespace {
ModuleApp g_app;
}  // namespace

int platform::RunModuleLoad() { return g_app.InitInstance(); }
int platform::RunModuleUnload() { return g_app.ExitInstance(); }

}  // namespace vevore
