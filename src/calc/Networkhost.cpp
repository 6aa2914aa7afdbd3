// The main window's services for the windows of network mode (see Networkhost.h).
#include "calc/Networkhost.h"

#include "calc/Network.h"
#include "project/Projecthost.h"

namespace {
TNetworkModeHost* g_host = nullptr;
}

TNetworkModeHost* NetworkModeHost() { return g_host; }

TNetworkModeHost* SetNetworkModeHost(TNetworkModeHost* host) {
    TNetworkModeHost* previous = g_host;
    g_host = host;
    return previous;
}

TNetwork* HeldNetwork() { return g_host ? g_host->HeldNetwork() : nullptr; }

void StoreSectionEdit(TNetwork& network, const TGrafEdge& edge, bool recalc) {
    if (network.CheckPassed()) {
        if (recalc) network.Calculate();
        // Without a recalculation the results of the last one are stored together with the edited section.
        if (!network.StoreResults()) network.StoreSection(edge);
    } else {
        network.StoreSection(edge);
    }
    if (TProjectHost* host = ProjectHost()) host->RefreshChildWindows();
}
