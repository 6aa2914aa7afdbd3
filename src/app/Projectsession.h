// The open project as the main window holds it: the project store with the project's options and data,
// reached by the rest of the program through the global pointers ProjectStore, CurrentProjektOptions and
// CurrentProjektData. Opening creates the store, checks the project type, then loads the options and the
// data; freeing releases the options, the data and the store, in this order.
#pragma once
#include <QFileInfo>
#include <QString>
#include <memory>

class TProjectSession {
public:
    // Opens fileName, or creates a new project file there when create is set. Returns null when the store
    // refused the project type (the store has shown its message) or when the project is open in another
    // instance and the user chose not to open it too, or when a new project file could not be written (the
    // store has said why). Raises Exception, naming the file, when it is a folder,
    // is missing or cannot be opened or read; nothing stays open then and the global pointers stay null.
    static std::unique_ptr<TProjectSession> Open(const QString& fileName, bool create);
    ~TProjectSession();
    TProjectSession(const TProjectSession&) = delete;
    TProjectSession& operator=(const TProjectSession&) = delete;

    QString FileName() const;
    bool IsModified() const;
    // Writes the project file, the previous file becoming the backup. False (reported by the store) when
    // the file could not be written; the project then stays modified.
    bool Save();
    // True when the project file is write-protected, so that Save refuses it (Save As works).
    bool IsWriteProtected() const;
    // Writes the project under a new name and makes it the project's file; false (reported) on failure, the
    // project keeping its old name.
    bool SaveAs(const QString& fileName);
    // Forgets the changes since the last save (the file stays as last saved).
    void DiscardChanges();

private:
    TProjectSession() = default;
    // The checks before an existing file is opened: raises for a folder, a missing or unreadable file; asks
    // before a project that another instance holds open (false: the user said no).
    static bool MayOpen(const QFileInfo& file);
};
