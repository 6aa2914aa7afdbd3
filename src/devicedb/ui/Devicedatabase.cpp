// The device database dialog (see Devicedatabase.h).
#include "devicedb/ui/Devicedatabase.h"

#include "devicedb/Calccollector.h"
#include "devicedb/Devicedbhierarchy.h"
#include "devicedb/Devicedbitem.h"
#include "devicedb/Devicedbset.h"
#include "devicedb/Devicedbtext.h"
#include "devicedb/Mydevicedb.h"
#include "devicedb/Ziparchive.h"
#include "devicedb/ui/Devicedbsetview.h"
#include "devicedb/ui/Devicedbtree.h"
#include "devicedb/ui/Dialogparts.h"
#include "devicedb/ui/Selectzip.h"
#include "devicedb/ui/Streamsave.h"
#include "foundation/Rc4.h"
#include "foundation/Vqlanguages.h"
#include "foundation/Xmlwriter.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Exception.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "platform/Systemtext.h"
#include "platform/Safefile.h"
#include "platform/ui/Filechooser.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Hourglass for the length of a scope.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // does it on early returns and exceptions too, and nested scopes work.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore a second time and take away a cursor set by another scope.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void Warn(const QString& text) { ShowMessageBox(text, MessageBoxFlags::IconWarning); }


// The group path of a node: the texts of its group ancestors and, for a group, its own, joined by "\", up to
// (not including) the top-level node.
QString PathOf(const QTreeWidgetItem* node, bool includeSelf) {
    // Walks upward and prepends, so the outermost group comes first. For a node Wall under Gas
    // under a top-level node, the path with the node itself is Gas\Wall and without it Gas. A
    // top-level node gives an empty path in both cases.
    QStringList parts;
    if (includeSelf && node->parent()) parts.prepend(node->text(0));
    for (const QTreeWidgetItem* p = node->parent(); p && p->parent(); p = p->parent()) parts.prepend(p->text(0));
    return parts.join(QLatin1Char('\\'));
}
}  // namespace

// Creates the controls with their built-in texts, translates them, then fills in the data, and
// connects the signals last. Filling the tree and the archive box therefore triggers no handlers,
// and the closing UpdateButtons sets the first button states.
TDeviceDatabaseForm::TDeviceDatabaseForm(QWidget* owner, TDeviceDatabaseServices services)
    : QDialog(owner), services_(std::move(services)) {
    setObjectName(QStringLiteral("DeviceDatabaseForm"));
    setWindowTitle(QStringLiteral("Eszköz adatbázis"));
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    // PathOf builds group paths from the node texts, so a text edited in place would yield a path
    // that does not match the database.
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setMinimumSize(340, 380);
    Load = NewDialogButton(this, "Load", QStringLiteral("Betöltés..."));
    Export = NewDialogButton(this, "Export", QStringLiteral("Export..."));
    Check = NewDialogButton(this, "Check", QStringLiteral("Megtekintés..."));
    Delete = NewDialogButton(this, "Delete", QStringLiteral("Törlés"));
    Cancel = NewDialogButton(this, "Cancel", QStringLiteral("Bezár"));
    Help = NewDialogButton(this, "Help", QStringLiteral("Súgó"));
    ZipName = new QComboBox(this);
    ZipName->setObjectName(QStringLiteral("ZipName"));
    DownLoadButton = NewDialogButton(this, "DownLoadButton", QStringLiteral("Letöltés..."));
    DatabaseName = new QLabel(this);
    DatabaseName->setObjectName(QStringLiteral("DatabaseName"));
    DatabaseName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    DatabaseName->setWordWrap(true);
    CodeChecking = NewDialogButton(this, "CodeChecking", QStringLiteral("Biztonsági kód"));
    CalcExport = NewDialogButton(this, "CalcExport", QStringLiteral("Költségvetési kódok..."));
    DBID = new QLineEdit(this);
    DBID->setObjectName(QStringLiteral("DBID"));
    SecurityCode = new QLineEdit(this);
    SecurityCode->setObjectName(QStringLiteral("SecurityCode"));
    SecurityCode->setReadOnly(true);
    DBIDLabel = new QLabel(QStringLiteral("Adatbázis azonosító:"), this);
    DBIDLabel->setObjectName(QStringLiteral("DBIDLabel"));
    SecurityCodeLabel = new QLabel(QStringLiteral("Biztonsági kód:"), this);
    SecurityCodeLabel->setObjectName(QStringLiteral("SecurityCodeLabel"));
    auto* archiveLabel = new QLabel(QStringLiteral("Archívum a szerverről:"), this);
    archiveLabel->setObjectName(QStringLiteral("ZipNameLabel"));
    // These objects only supply titles and filters; the click handlers copy them into the requests
    // for ChooseFiles and ChooseFile.
    OpenDialog = new FileDialogTexts(this, QStringLiteral("OpenDialog"), FileDialogTexts::Open,
                                     QStringLiteral("XML fájlok (*.xml)|*.xml"), QStringLiteral("XML források betöltése"));
    SaveDialog = new FileDialogTexts(this, QStringLiteral("SaveDialog"), FileDialogTexts::Save,
                                     QStringLiteral("XML fájlok (*.xml)|*.xml"), QStringLiteral("Export"));
    CalcOpenDialog = new FileDialogTexts(this, QStringLiteral("CalcOpenDialog"), FileDialogTexts::Open,
                                         QStringLiteral("Költségvetés kapcsolat (*.ocs)|*.ocs|Minden fájl (*.*)|*.*"),
                                         QStringLiteral("Költségvetés kapcsolat"));

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {Load, Export, Check, Delete}) side->addWidget(b);
    side->addSpacing(12);
    side->addWidget(archiveLabel);
    side->addWidget(ZipName);
    side->addWidget(DownLoadButton);
    auto* maintainer = new QWidget(this);
    maintainer->setObjectName(QStringLiteral("MaintainerPanel"));
    auto* m = new QVBoxLayout(maintainer);
    m->setContentsMargins(0, 12, 0, 0);
    // Adding the controls to this layout makes them children of the panel, so a single setVisible
    // shows or hides them all.
    for (QWidget* w : std::initializer_list<QWidget*>{DBIDLabel, DBID, SecurityCodeLabel, SecurityCode, CodeChecking, CalcExport})
        m->addWidget(w);
    side->addWidget(maintainer);
    side->addStretch();
    side->addWidget(Help);
    side->addWidget(Cancel);
    auto* sideWidget = new QWidget(this);
    sideWidget->setLayout(side);
    sideWidget->setFixedWidth(220);
    auto* top = new QHBoxLayout;
    top->addWidget(TreeView, 1);
    top->addWidget(sideWidget);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(DatabaseName);

    // Runs while the controls hold only their built-in texts; the file name, the tree and the
    // archive name are filled in afterwards.
    TranslateForm(this);
    maintainer->setVisible(services_.MaintainerMode);
    DatabaseName->setText(DeviceStore ? DeviceStore->GetFileName() : QString());
    // Serves the tree for the life of the form: RefreshTree rebuilds from it and DeleteClick
    // deletes through it. ExportClick uses a set of its own.
    set_ = std::make_unique<DeviceDBSet>(false);
    QSet<int> types;
    DefinedTypeCodes(types);
    FillTree(*set_, TreeView, types, true, true, false);
    ZipName->addItem(kArchiveName);
    ZipName->setCurrentIndex(0);

    auto wire = [this](QPushButton* b, void (TDeviceDatabaseForm::*handler)()) {
        // Qt does not support exceptions that leave a slot, and handlers such as LoadClick can
        // throw, so every handler is called through Guarded. The outer lambda copies the handler
        // pointer because wire's parameter is gone by the time of the click.
        connect(b, &QPushButton::clicked, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    wire(Load, &TDeviceDatabaseForm::LoadClick);
    wire(Export, &TDeviceDatabaseForm::ExportClick);
    wire(Check, &TDeviceDatabaseForm::CheckClick);
    wire(Delete, &TDeviceDatabaseForm::DeleteClick);
    wire(Help, &TDeviceDatabaseForm::HelpClick);
    wire(CodeChecking, &TDeviceDatabaseForm::CodeCheckingClick);
    wire(CalcExport, &TDeviceDatabaseForm::CalcExportClick);
    wire(DownLoadButton, &TDeviceDatabaseForm::DownLoadButtonClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ZipName, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { ZipNameChange(); }); });
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { Guarded([this] { TreeViewChange(); }); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        // A double-click on an item views it; on a group it opens or closes it as usual.
        if (!IsGroupNode(node)) Guarded([this] { CheckClick(); });
    });
    TreeView->setExpandsOnDoubleClick(true);
    resize(620, 480);
    // The signals were connected after the tree and the box were filled, so nothing has set the
    // button states yet.
    UpdateButtons();
}

// The database is saved whichway the dialog was closed, the Cancel button included; closing does
// not undo a load or a deletion. The save runs in Guarded because an exception leaving a
// destructor would end the program.
TDeviceDatabaseForm::~TDeviceDatabaseForm() {
    if (DeviceStore) DeviceStore->ClearCaches();
    set_.reset();
    StreamSave().NextGeneration();
    if (DeviceStore) Guarded([] { DeviceStore->SaveDatabase(); });
}

// Brings the buttons in line with the selected node and the archive box. It runs after every
// change of either and after each rebuild of the tree.
void TDeviceDatabaseForm::UpdateButtons() {
    QTreeWidgetItem* node = TreeView->currentItem();
    // Also enabled on a catalogue root, where DeleteClick itself declines to act.
    Delete->setEnabled(node != nullptr);
    QString name, path;
    const int type = SelectedEntry(name, path);
    Check->setEnabled(node && !IsGroupNode(node) && type >= 0);
    if (services_.MaintainerMode) {
        CodeChecking->setEnabled(node != nullptr);
        // The code shown belongs to the node selected before, so it is cleared rather than left
        // beside a different item.
        SecurityCode->clear();
    }
    DownLoadButton->setEnabled(!ZipName->currentText().isEmpty());
}

void TDeviceDatabaseForm::TreeViewChange() { UpdateButtons(); }

void TDeviceDatabaseForm::ZipNameChange() { UpdateButtons(); }

// To be called after anything that changes the stored items. The tree state is taken before the
// rebuild and put back after it. The :: in the body picks the free function, since the plain name
// would find this method and recurse.
void TDeviceDatabaseForm::RefreshTree() {
    // The rebuilt tree opens where the user had it open and keeps the selection (or its nearest survivor).
    const DeviceTreeState state = SaveTreeState(TreeView);
    ::RefreshTree(*set_, TreeView, true, true, false);
    RestoreTreeState(TreeView, state);
    UpdateButtons();
}

// Returns the type code of the selection, or -1 without one, and tells the kinds of node apart by
// the two strings. A root leaves both empty, a group fills only path, with its own name as the
// last part, and an item fills name plus the path of the groups above it. Callers rely on an empty
// name meaning that no item is selected.
int TDeviceDatabaseForm::SelectedEntry(QString& name, QString& path) const {
    name.clear();
    path.clear();
    const QTreeWidgetItem* node = TreeView->currentItem();
    if (!node) return -1;
    // A size node of an air-path element stands for its item.
    while (node->parent() && DeviceNodeData(node) < 0) node = node->parent();
    if (!node->parent()) return DeviceNodeType(node);  // a catalogue root: its type, no name or path
    if (IsGroupNode(node)) {
        path = PathOf(node, true);
    } else {
        // The name comes from the node's data, not from the displayed text that PathOf uses for
        // groups.
        name = DeviceNodeName(node);
        path = PathOf(node, false);
    }
    return DeviceNodeType(node);
}

// ---- load ----

void TDeviceDatabaseForm::LoadClick() {
    FileDialogRequest request;
    request.title = OpenDialog->Title();
    request.filter = OpenDialog->Filter();
    request.defaultExtension = QStringLiteral("xml");
    const QStringList files = ChooseFiles(this, request);
    // An empty list means the dialog was cancelled; no report is shown then.
    if (files.isEmpty()) return;
    LoadFiles(files);
}

// Imports all the files in one run, so there is one tree rebuild and one report however many there
// are. The result stays in lastReport_ and is also returned. When the run throws, lastReport_
// keeps the result of the load before and no report appears.
TDeviceImportReport TDeviceDatabaseForm::LoadFiles(const QStringList& files) {
    if (!DeviceStore) throw Exception(DeviceDBText(QStringLiteral("IDS_DEVICEDBNOTOPEN"), QStringLiteral("No device database is open.")));
    // Called once per load, before the first overwrite question can come up, not once per file.
    if (services_.ResetAnswers) services_.ResetAnswers();
    // Stays empty when the services supply no question; the import is then handed an empty
    // function.
    DeviceOverwriteQuestion ask;
    if (services_.AskOverwrite)
        ask = [this](const QString& path, const QString& name) { return services_.AskOverwrite(this, path, name); };
    {
        // The block ends before ReportLoad, so the message box appears with the normal cursor.
        WaitCursor wait;
        TDeviceImport import(*DeviceStore, ask);
        for (const QString& f : files) import.AddFile(f);
        try {
            lastReport_ = import.Run();
        } catch (...) {
            // Items may already have been stored before the error, so the tree is rebuilt before
            // the exception travels on.
            RefreshTree();
            throw;
        }
        RefreshTree();
    }
    ReportLoad();
    return lastReport_;
}

void TDeviceDatabaseForm::ReportLoad() const {
    // One message after the whole load, whatever the number of files and problems.
    // text keys: IDS_LOADREPORT+0..2
    QString text = DeviceDBMessage(QStringLiteral("IDS_LOADREPORT+0"), QStringLiteral("Items stored in the device database: %s."),
                                   {QString::number(lastReport_.Stored)});
    // The stored count is shown even when it is 0, the other two only above 0. With 12 stored, 3
    // skipped and none failed, the fallback texts give two sentences, one with 12 and one with 3.
    if (lastReport_.Skipped > 0)
        text += QLatin1Char(' ') + DeviceDBMessage(QStringLiteral("IDS_LOADREPORT+1"), QStringLiteral("Kept unchanged: %s."),
                                                   {QString::number(lastReport_.Skipped)});
    if (lastReport_.Failed > 0)
        text += QLatin1Char(' ') + DeviceDBMessage(QStringLiteral("IDS_LOADREPORT+2"),
                                                   QStringLiteral("Not loaded because of errors: %s."),
                                                   {QString::number(lastReport_.Failed)});
    // The problems follow in the same box: the first few named, and their number.
    if (!lastReport_.Problems.isEmpty()) text += QStringLiteral("\n\n") + ProblemSummary(lastReport_.Problems);
    // The icon follows the list of problems, not the count of failed items.
    ShowMessageBox(text, lastReport_.Problems.isEmpty() ? MessageBoxFlags::IconInformation : MessageBoxFlags::IconWarning);
}

// ---- download ----

void TDeviceDatabaseForm::DownLoadButtonClick() {
    // Goes through four stages: check the address, build the URL, download with a progress box,
    // then hand the bytes to LoadFromDownloadedZip. Each stage that fails shows its own warning
    // and ends the click.
    const QString archive = ZipName->currentText();
    if (services_.ServerAddress.trimmed().isEmpty()) {
        // text keys: IDS_NOSERVER
        Warn(DeviceDBText(QStringLiteral("IDS_NOSERVER"),
                          QStringLiteral("No server is configured for the device database; nothing was downloaded.")));
        return;
    }
    const QUrl url = DatabaseArchiveUrl(services_.ServerAddress, archive);
    if (!url.isValid()) {
        // text keys: IDS_BADSERVER
        Warn(DeviceDBMessage(QStringLiteral("IDS_BADSERVER"),
                             QStringLiteral("The server address %s is not an http or https address; nothing was downloaded."),
                             {services_.ServerAddress}));
        return;
    }
    // Tells two outcomes apart: no value means the user cancelled, which ends quietly, while an
    // error arrives as an Exception and is shown.
    std::optional<QByteArray> data;
    try {
        // Local to the try block, so the progress box is already gone when the catch below opens
        // its warning.
        QProgressDialog progress(this);
        progress.setObjectName(QStringLiteral("DownloadProgress"));
        progress.setWindowTitle(windowTitle());
        // text keys: IDS_DOWNLOADING
        progress.setLabelText(DeviceDBMessage(QStringLiteral("IDS_DOWNLOADING"), QStringLiteral("Downloading %s..."),
                                              {url.toDisplayString()}));
        // An empty range shows a busy bar, which stays until the server has told a total size.
        progress.setRange(0, 0);
        // QProgressDialog otherwise waits a few seconds before it appears.
        progress.setMinimumDuration(0);
        progress.setWindowModality(Qt::WindowModal);
        progress.show();
        data = DownloadArchive(url, services_.Limits, [&progress](qint64 received, qint64 total) {
            // The dialog counts in int, so an unknown total or one of INT_MAX and above keeps the
            // busy bar. Otherwise the bar counts bytes: 1,000,000 received of 4,000,000 shows a
            // quarter. The min keeps the value inside the range if more arrives than was
            // announced.
            if (total > 0 && total < INT_MAX) {
                progress.setMaximum(int(total));
                progress.setValue(int(std::min(received, total)));
            }
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return !progress.wasCanceled();
        });
    } catch (const Exception& e) {
        // text keys: IDS_DOWNLOADERROR
        Warn(DeviceDBText(QStringLiteral("IDS_DOWNLOADERROR"), QStringLiteral("The download failed.")) +
             QStringLiteral("\r\n") + e.Message());
        return;
    }
    if (!data) return;  // cancelled
    // Errors from opening the archive or loading its entries appear under the same heading as a
    // failed transfer, followed by their own message.
    try {
        LoadFromDownloadedZip(*data);
    } catch (const Exception& e) {
        Warn(DeviceDBText(QStringLiteral("IDS_DOWNLOADERROR"), QStringLiteral("The download failed.")) +
             QStringLiteral("\r\n") + e.Message());
    }
}

// Opens the downloaded bytes as an archive, lets the user choose entries and loads the chosen
// ones. An archive that cannot be opened, or that breaks a limit, raises Exception from the
// TZipArchive constructor before any choice is offered.
bool TDeviceDatabaseForm::LoadFromDownloadedZip(const QByteArray& data) {
    if (!DeviceStore) return false;
    TZipArchive archive(data, TZipArchive::Limits{services_.Limits.MaxEntries, services_.Limits.MaxEntrySize});
    QVector<int> chosen;
    // A chooser supplied by the services takes the place of the dialog; both give indexes into
    // this archive's listing, which LoadZipEntries receives together with the archive.
    if (services_.ChooseEntries) {
        chosen = services_.ChooseEntries(this, archive);
    } else {
        TSelectZipForm form(this, archive, QDateTime::currentDateTimeUtc());
        ReadFormPlacement(&form);
        const bool ok = form.exec() == QDialog::Accepted;
        // The placement is stored before the result is looked at, so it is kept after a cancel
        // too.
        WriteFormPlacement(&form);
        if (ok) chosen = form.ChosenEntries();
    }
    // Choosing nothing, or cancelling, counts as success; lastReport_ stays as it was and no
    // message appears.
    if (chosen.isEmpty()) return true;
    if (services_.ResetAnswers) services_.ResetAnswers();
    DeviceOverwriteQuestion ask;
    if (services_.AskOverwrite)
        ask = [this](const QString& path, const QString& name) { return services_.AskOverwrite(this, path, name); };
    {
        WaitCursor wait;
        lastReport_ = LoadZipEntries(archive, chosen, *DeviceStore, services_.Limits, ask);
        RefreshTree();
    }
    ReportLoad();
    // Items kept unchanged do not count against success; a failed item or a listed problem does.
    return lastReport_.Failed == 0 && lastReport_.Problems.isEmpty();
}

// ---- check, delete ----

void TDeviceDatabaseForm::CheckClick() {
    QString name, path;
    const int type = SelectedEntry(name, path);
    // A double-click comes here without passing the Check button, so its enabled state is no
    // protection and the conditions are tested again. The empty name rules out roots and groups,
    // and FindTable rules out an item without a stored table.
    if (type < 0 || name.isEmpty() || !DeviceStore || !DeviceStore->FindTable(int16_t(type), name)) return;
    std::unique_ptr<DeviceDBItem> item = CreateDeviceItem(type, name, path);
    if (!item) return;
    // Until this call the item has been given only its type, name and path, so the data must be
    // loaded before the view opens.
    item->LoadFromDeviceDatabase();
    item->ShowView(this);
}

void TDeviceDatabaseForm::DeleteClick() {
    QTreeWidgetItem* node = TreeView->currentItem();
    if (!node) return;
    QString name, path;
    const int type = SelectedEntry(name, path);
    // A catalogue root (or a node of no known type) deletes nothing.
    if (type < 0 || type >= DeviceDBSet::kTypes || !node->parent()) return;
    // SelectedEntry leaves the name empty for a group. A root has an empty name too, which is why
    // it was turned away above: it would otherwise count as a group with an empty path.
    const bool group = name.isEmpty();
    // text keys: IDS_WANTGROUPDELETE IDS_WANTITEMDELETE
    const QString question = group ? ReplaceFirstPlaceholder(LangText(QStringLiteral("IDS_WANTGROUPDELETE")), path)
                                   : ReplaceFirstPlaceholder(LangText(QStringLiteral("IDS_WANTITEMDELETE")), name);
    // The second button, No, is the default, so pressing Enter by habit deletes nothing. Every
    // answer other than Yes ends here.
    if (ShowMessageBox(question, MessageBoxFlags::YesNo | MessageBoxFlags::IconQuestion | MessageBoxFlags::DefButton2) !=
        MessageBoxResult::Yes)
        return;
    // A group is removed by its path, with the items under it; a single item is identified by type
    // and name alone.
    if (group)
        set_->DeleteItemsOfPath(type, path);
    else
        set_->DeleteItem(type, name);
    RefreshTree();
}

// ---- export ----

void TDeviceDatabaseForm::ExportSet(DeviceDBSet& set, const QString& fileName) {
    // Writes the chosen items of a set into one XML document. Both branches below feed the same
    // write function, so they differ only in how they find the items.
    TXMLWriter writer(fileName, QStringLiteral("TermaxoDB"), QString(), false);
    auto write = [&](int type, const QString& name, const QString& path) {
        // A name can be listed without having a table in the store; such an entry is left out, as
        // is a type for which no item object can be created.
        if (!DeviceStore || !DeviceStore->FindTable(int16_t(type), name)) return;
        std::unique_ptr<DeviceDBItem> item = CreateDeviceItem(type, name, path);
        if (!item) return;
        item->LoadFromDeviceDatabase();
        item->WriteXML(writer);
    };
    if (set.AllSelected()) {
        // "All items" exports every item, ticked or not.
        for (int type = 0; type < DeviceDBSet::kTypes; ++type) {
            // Names and Paths run in parallel: index i in both belongs to the same item.
            const DeviceDBHierarchy& c = *set.GetHierarchy(type);
            for (int i = 0; i < c.Count(); ++i) write(type, c.Names()[i], c.Paths()[i]);
        }
    } else {
        // Each NextSelectedItem call moves on to the next ticked item and overwrites all three
        // variables, so they hold a valid entry only after it returned true.
        QString name, path;
        int type;
        while (set.NextSelectedItem(name, path, type)) write(type, name, path);
    }
    writer.CloseDocument();
}

void TDeviceDatabaseForm::ExportClick() {
    // A set of its own for this export, so ticks made in the dialog do not touch the set behind
    // the form's tree.
    DeviceDBSet set(true);
    if (!ShowSetDialog(set, this)) return;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = SaveDialog->Title();
    request.filter = SaveDialog->Filter();
    request.defaultExtension = QStringLiteral("xml");
    // An existing file is replaced only after the save dialog's own question.
    const std::optional<QString> file = ChooseFile(this, request);
    if (!file) return;
    // Set only after both dialogs are closed, so they keep the normal cursor. Cancelling either
    // one leaves before anything is written.
    WaitCursor wait;
    ExportSet(set, *file);
}

void TDeviceDatabaseForm::HelpClick() { ShowHelp(kHelpContext); }

// ---- maintainer tools ----

QString TDeviceDatabaseForm::MakeSecurityCodeElement(const QString& name, const QString& path, int typeCode) const {
    // Roots and groups have no name and give an empty string, as does an item without a stored
    // table.
    if (name.isEmpty() || !DeviceStore || !DeviceStore->FindTable(int16_t(typeCode), name)) return {};
    std::unique_ptr<DeviceDBItem> item = CreateDeviceItem(typeCode, name, path);
    if (!item) return {};
    int32_t value = item->StoredCheckValue();
    const QString id = DBID->text();
    QString prefix;
    // Without an id the stored check value is printed as it is. With one, its four bytes go
    // through RC4 keyed by the id, and the id precedes the number.
    if (!id.isEmpty()) {
        prefix = id + QLatin1Char('_');
        // Lowest byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01. The
        // shifts work on the unsigned value, so a negative check value brings in no sign bits.
        uint8_t bytes[4] = {uint8_t(value), uint8_t(uint32_t(value) >> 8), uint8_t(uint32_t(value) >> 16),
                            uint8_t(uint32_t(value) >> 24)};
        QByteArray utf16;
        for (QChar c : id) {
            // The id goes into the key material as UTF-16, low byte first: A (U+0041) gives 41 00
            // and ő (U+0151) gives 51 01.
            utf16.append(char(c.unicode() & 0xFF));
            utf16.append(char(c.unicode() >> 8));
        }
        // The key is set up anew in every call, so an item's number does not depend on which items
        // were handled before it.
        rc4_key key;
        Rc4SetKey(key, reinterpret_cast<const uint8_t*>(utf16.constData()), int(id.size()));
        Rc4Crypt(key, bytes, 4);
        // Puts the bytes together in the order they were split. The top byte is widened to
        // unsigned first, because 0x80 or more shifted by 24 would overflow an int.
        value = int32_t(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t(bytes[3]) << 24));
    }
    // The language attribute and the id come from outside: escaped as attribute and content text.
    QString language = LangText(QStringLiteral("IDS_DEVICEDBLANGUAGE")).toHtmlEscaped();
    // The three values go into one arg call, which fills all places at once; with chained calls, a
    // %2 inside the language text would itself be replaced. An id X and a final value of -5 give
    // the content X_-5.
    return QStringLiteral("<SecurityCode Language=\"%1\">%2%3</SecurityCode>")
        .arg(language, prefix.toHtmlEscaped(), QString::number(value));
}

// Collects the codes of all items below a node, going down into its groups. Each item adds three
// lines: its group path, its name and the element indented by four spaces. When no element can be
// made, the third line holds just the spaces.
void TDeviceDatabaseForm::AddCodeList(QTreeWidgetItem* node, QStringList& list) const {
    const QString path = node->parent() ? PathOf(node, true) : QString();
    // Read once from the group node and used for all the items directly below it.
    const int type = DeviceNodeType(node);
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        if (IsGroupNode(child)) {
            AddCodeList(child, list);
        } else if (DeviceNodeData(child) > 0) {
            list << path << DeviceNodeName(child) << QStringLiteral("    ") + MakeSecurityCodeElement(DeviceNodeName(child), path, type);
        }
    }
}

void TDeviceDatabaseForm::CodeCheckingClick() {
    QTreeWidgetItem* node = TreeView->currentItem();
    if (!node) return;
    try {
        // A group node writes the codes of everything below it to a text file; for a single item
        // the code just appears in the SecurityCode field.
        if (IsGroupNode(node)) {
            QStringList list;
            AddCodeList(node, list);
            FileDialogRequest request;
            request.mode = FileDialogRequest::Mode::Save;
            request.title = SaveDialog->Title();
            request.defaultExtension = QStringLiteral("txt");
            const std::optional<QString> file = ChooseFile(this, request);
            if (!file) return;
            QByteArray text;
            // The text is put together completely, as UTF-8 with CR LF line ends, before the file
            // is written in one step.
            for (const QString& line : list) text += line.toUtf8() + "\r\n";
            SafeWriteFile(*file, text);
        } else {
            QString name, path;
            const int type = SelectedEntry(name, path);
            SecurityCode->setText(MakeSecurityCodeElement(name, path, type));
        }
    } catch (...) {
        // The maintainer tools report nothing.
    }
}

// Runs every stored item of every type past one collector opened on the chosen file. It reads the
// catalogues afresh and does not depend on the selection in the tree.
void TDeviceDatabaseForm::CalcExportClick() {
    FileDialogRequest request;
    request.title = CalcOpenDialog->Title();
    request.filter = CalcOpenDialog->Filter();
    request.defaultExtension = QStringLiteral("ocs");
    request.mustExist = true;
    const std::optional<QString> file = ChooseFile(this, request);
    if (!file || !DeviceStore) return;
    WaitCursor wait;
    try {
        TCalcCollector collector(*file);
        for (int type = 0; type < DeviceDBSet::kTypes; ++type) {
            DeviceDBHierarchy catalogue;
            catalogue.SetType(int16_t(type));
            catalogue.LoadHierarchy();
            for (const QString& name : catalogue.Names()) {
                if (!DeviceStore->FindTable(int16_t(type), name)) continue;
                // Only type and name are needed to find the stored data, so the path is left
                // empty.
                std::unique_ptr<DeviceDBItem> item = CreateDeviceItem(type, name, QString());
                if (!item) continue;
                item->LoadFromDeviceDatabase();
                item->CollectCalc(&collector);
            }
        }
        // Called once, after the last item. If any item throws, this step is skipped and the codes
        // gathered so far are not saved by it.
        collector.SaveNewCodes();
    } catch (...) {
        // The maintainer tools report nothing.
    }
}
