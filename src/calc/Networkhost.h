// What the windows of network mode (error window, result tables) need of the main window, as an interface
// that the main window implements: the network it holds while network mode is on, and whether a change is
// to be recalculated at once (the recalculation button released). Without a host no network is held.
#pragma once

class TGrafEdge;
class TNetwork;

class TNetworkModeHost {
public:
    virtual ~TNetworkModeHost() = default;
    // The calculated network of network mode; null outside it.
    virtual TNetwork* HeldNetwork() const = 0;
    virtual bool IsRecalcEnabled() const = 0;
};

TNetworkModeHost* NetworkModeHost();
TNetworkModeHost* SetNetworkModeHost(TNetworkModeHost* host);
// The host's held network, null without a host.
TNetwork* HeldNetwork();

// After a section of the held network was edited through its edge: a network with results is recalculated
// (when recalc is set) and its results stored; a network without results (its check failed) saves only the
// edited section. The child windows are then refreshed through the project host.
void StoreSectionEdit(TNetwork& network, const TGrafEdge& edge, bool recalc);
