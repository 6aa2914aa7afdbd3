// The program-wide project host pointer.
#include "project/Projecthost.h"

namespace {
// Not owned: nothing here deletes it, and SetProjectHost returns the previous pointer for
// restoring.
TProjectHost* g_host = nullptr;
}

TProjectHost* ProjectHost() { return g_host; }

TProjectHost* SetProjectHost(TProjectHost* host) {
    TProjectHost* old = g_host;
    g_host = host;
    return old;
}
