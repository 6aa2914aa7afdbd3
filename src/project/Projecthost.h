// What the project store needs of the main window, as an interface that the main window implements: the
// network-mode flag, the enabled state of the Save action, and the rebuild and refresh of the child windows
// after undo and redo. Messages go through ShowMessageBox (platform/Messagebox.h). Without a host (tests,
// tools) the store runs as if network mode were off and nobody listened.
#pragma once

class TProjectHost {
public:
    virtual ~TProjectHost() = default;
    // True while the network calculation mode is on: undo and redo are refused, compaction keeps a step open.
    virtual bool IsNetworkMode() const = 0;
    // The store tells whether it counts as modified (the Save action's enabled state).
    virtual void SetSaveEnabled(bool enabled) = 0;
    // After undo and redo: catalogue windows rebuild their group trees from the root, error windows close.
    virtual void ResetChildWindows() = 0;
    // After undo and redo: every child window reloads what it shows from the store.
    virtual void RefreshChildWindows() = 0;
};

// The program's one host (the main window registers itself); null when there is none.
TProjectHost* ProjectHost();
// Installs the host; returns the previous one.
TProjectHost* SetProjectHost(TProjectHost* host);
