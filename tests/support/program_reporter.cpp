// Linked into the test programs whose tests see the engine as the program shows it: the
// program's reporter (message boxes, the wait cursor, Esc and clicks from the queue) is
// installed for the whole run, as tabulor's main installs it. A test installs its own over it.
#include "docbase/platformreporter.h"

namespace {

[[maybe_unused]] const bool installed = [] {
    InstallPlatformReporter();
    return true;
}();

}  // namespace
