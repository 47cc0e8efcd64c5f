// gl_driver_pin.cpp - keeps Mesa's software GL driver loaded for the whole test program, so that
// leak reports from inside it keep their stacks (and its suppressions apply) after a context ends.
#include <dlfcn.h>

namespace {
[[maybe_unused]] void* const pinnedDriver = dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}  // namespace
