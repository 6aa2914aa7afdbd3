// The open project: store, options and data, set up and released in a fixed order.
#include "app/Projectsession.h"

#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/Safefile.h"
#include "project/Myprojektdb.h"
#include "project/Projektfile.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Frees what an opening had set up; a store that is being given up must not save itself.
void Release(bool discard) {
    delete CurrentProjektOptions;
    CurrentProjektOptions = nullptr;
    delete CurrentProjektData;
    CurrentProjektData = nullptr;
    if (TDataModuleForm* store = OpenProjectStore()) {
        if (discard) store->DiscardChanges();
        SetOpenProjectStore(nullptr);
        delete store;
    }
}
}  // namespace

std::unique_ptr<TProjectSession> TProjectSession::Open(const QString& fileName, bool create) {
    // One project at a time: whatever an earlier opening left is released first.
    Release(true);
    const QFileInfo file(fileName);
    if (!create && !MayOpen(file)) return nullptr;
    TDataModuleForm* store = nullptr;
    try {
        store = new TDataModuleForm(file.absolutePath(), file.fileName(), create);
    } catch (const Exception&) {
        // A new project file that could not be written: the store has said why; reading it back cannot work.
        if (create && !QFileInfo::exists(file.absoluteFilePath())) return nullptr;
        throw;
    }
    SetOpenProjectStore(store);
    try {
        if (!store->CheckProjectType()) {
            Release(true);
            return nullptr;
        }
        CurrentProjektOptions = new TProjektOptions();
        CurrentProjektOptions->LoadFromProject(store);
        CurrentProjektData = new TProjektData();
        // A record this program refused (a newer version) stays as it is stored; its refusal was shown.
        CurrentProjektData->LoadFromProject(store);
        if (!CurrentProjektData->RecordRefused()) CurrentProjektData->SaveToProject(store, false);
        // The freshly opened project counts as not modified.
        store->DiscardChanges();
    } catch (const Exception& e) {
        // A damaged record: the reader's reason alone names no file.
        const QString shown = QDir::toNativeSeparators(store->GetFileName());
        Release(true);
        // text keys: IDS_PROJEKTDAMAGED
        throw Exception(LangFormat(QStringLiteral("IDS_PROJEKTDAMAGED"), {shown, e.Message()}));
    } catch (...) {
        Release(true);
        throw;
    }
    return std::unique_ptr<TProjectSession>(new TProjectSession());
}

bool TProjectSession::MayOpen(const QFileInfo& file) {
    // The file is named in every message, the system's reason put into the program's own sentence.
    const QString shown = QDir::toNativeSeparators(file.absoluteFilePath());
    if (file.isDir()) throw Exception(LangFormat(QStringLiteral("IDS_PROJEKTISFOLDER"), {shown}));
    if (!file.exists()) throw Exception(LangFormat(QStringLiteral("IDS_PROJEKTNOTFOUND"), {shown}));
    // A pipe or device is refused before it is opened for good (opening a FIFO would wait for a writer).
    CheckReadableFile(file.absoluteFilePath(), ProjektFile::MaxImageSize);
    // Two working copies of one file: the later save would drop what the other instance saved.
    if (TDataModuleForm::IsOpenElsewhere(file.absoluteFilePath()))
        return ShowMessageBox(LangFormat(QStringLiteral("IDS_PROJEKTINUSE"), {shown}),
                              MessageBoxFlags::IconWarning | MessageBoxFlags::YesNo | MessageBoxFlags::DefButton2) ==
               MessageBoxResult::Yes;
    return true;
}

TProjectSession::~TProjectSession() { Release(false); }

QString TProjectSession::FileName() const {
    const TDataModuleForm* store = OpenProjectStore();
    return store ? store->GetFileName() : QString();
}

bool TProjectSession::IsModified() const {
    const TDataModuleForm* store = OpenProjectStore();
    return store && store->IsModified();
}

bool TProjectSession::Save() {
    TDataModuleForm* store = OpenProjectStore();
    return store && store->SaveProject();
}

bool TProjectSession::IsWriteProtected() const {
    const TDataModuleForm* store = OpenProjectStore();
    return store && store->IsWriteProtected();
}

bool TProjectSession::SaveAs(const QString& fileName) {
    TDataModuleForm* store = OpenProjectStore();
    return store && store->SaveProjectAs(fileName);
}

void TProjectSession::DiscardChanges() {
    if (TDataModuleForm* store = OpenProjectStore()) store->DiscardChanges();
}
