#include "runtime/module_app.h"

#include "runtime/debug_output.h"

namespace vevore {

int ModuleApp::InitInstance() { return 1; }

int ModuleApp::ExitInstance() {
    // Hosts and their tools look for these two texts, in this order.
    SendDebugText("CVevoreApp...start");
    SendDebugText("CVevoreApp...end");
    return 0;
}

}  // namespace vevore
