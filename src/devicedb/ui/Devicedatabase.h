// TDeviceDatabaseForm: the maintenance dialog of the device database. It shows the database as a tree (one
// top-level node per device type, its groups and items) and offers: loading XML sources (several files; their
// DBReset, DBInclude and global macros), downloading the archive of the server and loading chosen entries,
// viewing an item, deleting an item or a whole group, and exporting a chosen subset as one XML source. In the
// maintainer mode it also offers the security-code tools and the collection of cost-estimate codes.
// Closing it empties the item caches, makes saved tree states stale and saves (compacts) the database.
//
// A tree node's type comes from the type code its catalogue root carries, never from its caption.
// Rebuilding the tree after a load or a deletion keeps its open nodes and its selection; a load ends with one
// message saying how many items it stored.
#pragma once
#include "devicedb/Devicedbdownload.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class DeviceDBSet;
class FileDialogTexts;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TZipArchive;

// What the dialog takes from the program around it.
struct TDeviceDatabaseServices {
    bool MaintainerMode = false;
    // The overwrite question for an existing item: (owner, group path, name) -> true to overwrite; none:
    // overwrite without asking. ResetAnswers forgets remembered for-all answers before each load.
    std::function<bool(QWidget* owner, const QString& path, const QString& name)> AskOverwrite;
    std::function<void()> ResetAnswers;
    QString ServerAddress;  // base address of the archive's server; empty: none configured
    TDownloadLimits Limits;
    // Shows the entry choice for an archive and returns the chosen entries (empty: cancelled); none: the
    // TSelectZipForm dialog. Tests answer it.
    std::function<QVector<int>(QWidget* owner, const TZipArchive& archive)> ChooseEntries;
};

class TDeviceDatabaseForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 210;
    static inline const QString kArchiveName = QStringLiteral("pelmarindax.zip");

    TDeviceDatabaseForm(QWidget* owner, TDeviceDatabaseServices services);
    ~TDeviceDatabaseForm() override;

    // Handlers; public so that tests drive them as the user would.
    void LoadClick();
    // Loads the given sources as the Load command does after its open dialog, and reports the count.
    TDeviceImportReport LoadFiles(const QStringList& files);
    void TreeViewChange();
    void CheckClick();
    void DeleteClick();
    void ExportClick();
    void HelpClick();
    void CodeCheckingClick();
    void CalcExportClick();
    void ZipNameChange();
    void DownLoadButtonClick();
    // Lists an archive held in memory, lets the user choose entries and loads them; false when an entry failed.
    bool LoadFromDownloadedZip(const QByteArray& data);
    void UpdateButtons();
    void RefreshTree();

    // The selected node's (name, group path) and type code (-1 for none or a node without a type).
    int SelectedEntry(QString& name, QString& path) const;
    // The code list of a group node: per item its path, its name and four blanks with its security-code element.
    void AddCodeList(QTreeWidgetItem* node, QStringList& list) const;
    QString MakeSecurityCodeElement(const QString& name, const QString& path, int typeCode) const;
    // Writes the selected items of set (every item when it chooses all) as one XML source; raises on failure.
    static void ExportSet(DeviceDBSet& set, const QString& fileName);

    QTreeWidget* TreeView = nullptr;
    QPushButton* Load = nullptr;
    QPushButton* Export = nullptr;
    QPushButton* Check = nullptr;
    QPushButton* Delete = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help = nullptr;
    QComboBox* ZipName = nullptr;
    QPushButton* DownLoadButton = nullptr;
    QLabel* DatabaseName = nullptr;
    QPushButton* CodeChecking = nullptr;
    QPushButton* CalcExport = nullptr;
    QLineEdit* DBID = nullptr;
    QLineEdit* SecurityCode = nullptr;
    QLabel* DBIDLabel = nullptr;
    QLabel* SecurityCodeLabel = nullptr;
    FileDialogTexts* OpenDialog = nullptr;
    FileDialogTexts* SaveDialog = nullptr;
    FileDialogTexts* CalcOpenDialog = nullptr;
    const TDeviceImportReport& LastReport() const { return lastReport_; }

private:
    // Says once, after a load, how many items it stored (and kept or failed).
    void ReportLoad() const;

    TDeviceDatabaseServices services_;
    std::unique_ptr<DeviceDBSet> set_;
    TDeviceImportReport lastReport_;
};
