// The open project as the main window holds it: the project store with the project's options and data,
// reached by the rest of the program through the global pointers ProjectStore, CurrentProjektOptions and
// CurrentProjektData. Opening creates the store, checks the project type, then loads the options and the
// data; freeing releases the options, the data and the store, in this order.
#pragma once
#include <QString>
#include <memory>

class TProjectSession {
public:
    // Opens fileName, or creates a new project file there when create is set. Returns null when the store
    // refused the project type (the store has shown its message). Raises Exception when the file cannot be
    // opened or read; nothing stays open then and the global pointers stay null.
    static std::unique_ptr<TProjectSession> Open(const QString& fileName, bool create);
    ~TProjectSession();
    TProjectSession(const TProjectSession&) = delete;
    TProjectSession& operator=(const TProjectSession&) = delete;

    QString FileName() const;
    bool IsModified() const;
    // Writes the project file, the previous file becoming the backup. False (reported by the store) when
    // the file could not be written; the project then stays modified.
    bool Save();
    // Writes the project under a new name and makes it the project's file; false (reported) on failure, the
    // project keeping its old name.
    bool SaveAs(const QString& fileName);
    // Forgets the changes since the last save (the file stays as last saved).
    void DiscardChanges();

private:
    TProjectSession() = default;
};
