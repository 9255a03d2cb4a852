#include "module/module_app.h"

#include "module/debug_output.h"
#include "module/record_pool.h"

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

}  // namespace vevore
