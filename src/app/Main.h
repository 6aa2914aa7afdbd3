// TMainForm: the program's one MDI main window. It holds the run's shared objects (program options, device
// database store, the open project), brings them up in its constructor in a fixed order and releases them
// in reverse order in its destructor, and carries the project commands with the rules that keep its menus
// and tool bar in step with the state (no project, project open, network mode).
//
// Child windows take part by convention, so that windows of any library can be MDI children without
// including this header:
//  - Q_INVOKABLE void RefreshChildWindow(): reload what the window shows from the project store;
//  - Q_INVOKABLE void ResetChildWindow(): after undo and redo (catalogue windows rebuild their group tree,
//    error windows close themselves);
//  - Q_INVOKABLE void PrintWindow(): the print command of the window (the main window's printing command
//    is enabled while the active child has it);
//  - Q_INVOKABLE void StoreViewInfo(): write the window's view state into the store before the project closes;
//  - the int property "HelpContext": the help page that F1 opens while the window is active (a dialog with a
//    button named "Help" has F1 press that button instead);
//  - QMenu children with the int property "GroupIndex" are merged into the main menu while the child is
//    active: a child menu replaces the main menus of its group index and is placed among them by index
//    (File 0, Lists 2, the other main menus 7).
#pragma once
#include "calc/Networkhost.h"
#include "platform/ui/Filechooser.h"
#include "project/Projecthost.h"

#include <QDomDocument>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;
class TDebugForm;
class TLogoPictureForm;
class TNetwork;
class TProjectSession;
class TStartupClock;
class TUsedMaterial;

// The splash while the main window's constructor waits for it; null afterwards.
extern TLogoPictureForm* SplashForm;

struct TMainFormStart {
    QStringList arguments;            // the command line without the program name
    TStartupClock* clock = nullptr;   // the clock of the splash wait; null: the real one
};

class TMainForm : public QMainWindow, public TProjectHost, public TNetworkModeHost {
    Q_OBJECT
public:
    explicit TMainForm(const TMainFormStart& start = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The main window of the run (null before it is built and after it is destroyed).
    static TMainForm* Instance();
    // The start-up online check (update check and news); run by the constructor unless "-N" was given.
    static std::function<void(TMainForm&)> OnlineCheck;

    // Shows text with ProgramTitle as caption; returns the pressed button (6 yes, 7 no, 2 cancel).
    static int ShowMessageBox(const QString& text, int flags);
    void RefreshChildWindows() override;
    void ResetChildWindows() override;
    bool IsNetworkMode() const override { return NetworkMode; }
    void SetSaveEnabled(bool enabled) override;

    bool DebugFlagIsSet(const QString& name);
    void DebugMessage(const QString& text, const QString& flag);
    void SetDebugFlags(const QString& text);

    // true: opens (or, with CreateNewProject, creates) the project named by OpenDialog's file name;
    // false: closes the open project.
    void OpenProject(bool open);
    // false when the user cancelled; otherwise the project (if any) is closed.
    bool QuerySaveProject();
    void UpdateTitle();
    void UpdateActions();
    void UpdateLastProjects();
    void LeaveNetworkMode();
    // Network mode (Networkmode.cpp): the calculate command toggles it; while it is on the main window holds
    // the calculated network and offers its result windows.
    void CalculateActionExecute();
    void RecalcEnabledExecute();
    bool IsRecalcEnabled() const override;
    TNetwork* HeldNetwork() const override { return NetworkMode ? CurrentNetwork : nullptr; }
    void NetworkTableExecute();
    // The graph view list of the held network; OK opens the chosen view in a window (Networkgrafcommand.cpp).
    void NetworkGrafExecute();
    void dpActionExecute();
    void ErrorActionExecute();
    // Opens the result tables of the held network (tree 0) as child windows.
    void OpenResultTables();
    // Opens a new error window on the error list.
    QWidget* OpenErrorWindow();
    // Leaves network mode after a failed check or calculation and shows why.
    void DiscardNetwork(const QString& message);
    // Shows the catalogue window of a category (10 sections, 15 points), creating it through the factory.
    void ShowCatalogueWindow(int category);
    static std::function<QWidget*(TMainForm&, int category)> CatalogueWindowFactory;

    // Action handlers.
    void NewProjektExecute();
    void OpenProjektExecute();
    void SaveProjektExecute();
    void SaveAsProjektExecute();
    // Save; for a write-protected project file the question whether to save it under another name.
    bool SaveOrOfferSaveAs();
    // Save As with the file dialog; true when the project was written under the chosen name.
    bool SaveProjectUnderNewName();
    void CloseProjektExecute();
    void DeleteProjektExecute();
    void ExitApplicationExecute();
    void LastProjektActionExecute(QAction* action);
    void HelpAboutExecute();
    // The device database dialog (offered without an open project); afterwards the selection set reloads.
    void DatabaseActionExecute();
    void TestMenuItemClick();
    // After the program options dialog closed with OK: the window and its children translated into the
    // chosen language, title and help file set again, the options saved.
    void ApplyProgramOptions();
    // The program options dialog; on OK the options are applied and saved.
    void ProgramOptionsExecute();
    void HelpContentExecute();
    // F1: the help page of the active window (modal dialog, or the active child window) in the interface
    // language; the contents when the window names none.
    void HelpForActiveWindow();
    void PrintingExecute();
    void ListSectionExecute();
    void ListPointExecute();
    // The dialogs of the project model (Projectcommands.cpp).
    void ProjektDataExecute();
    void ProjektOptionsExecute();
    void OperationsModeActionExecute();
    void FileGroupClick();
    // The whole project to an XML file, and such a file read into the open project (not in network mode).
    void XMLExportItemClick();
    // The type-change wizard inside one store step (its menu entry stays hidden).
    void ChangeHydraulicElementsExecute();
    // The used materials of the project (of the calculated network in network mode): printed, copied to the
    // clipboard, or the chosen entries written to a semicolon-separated text file; a failure is shown in the
    // status bar. Their submenu stays hidden.
    void UsedMaterialsPrintExecute();
    void UsedMaterialsExportExecute();
    void UsedMaterialsExportToFileExecute();
    void XMLImportExecute();
    bool OpenDialogCanClose(const QString& fileName);
    bool SaveDialogCanClose(const QString& fileName, bool extensionDiffers);

    // Commands whose code lives elsewhere are wired here; until then their actions stay disabled.
    void WireCommand(QAction* action, std::function<void()> handler);
    bool IsWired(QAction* action) const { return handlers_.contains(action); }

    // Adds a window as an MDI child (shown) and returns its frame.
    QMdiSubWindow* AddChildWindow(QWidget* window);

    TProjectSession* Project() const { return project_.get(); }
    QString ProjectFileName() const;

    // Members that other parts of the program reach.
    bool ProjectOpen = false;
    bool CreateNewProject = false;
    bool NetworkMode = false;
    TNetwork* CurrentNetwork = nullptr;
    QString DatabaseFolder;
    TDebugForm* DebugForm = nullptr;
    QDomDocument XMLDocument1;
    FileDialogRequest OpenDialog;
    FileDialogRequest SaveDialog;
    FileDialogRequest SaveDialog1;  // used materials text file
    FileDialogRequest SaveDialog2;  // project XML export
    FileDialogRequest OpenDialog1;  // project XML import

    QMdiArea* MdiArea = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* RecalcButton = nullptr;
    QToolButton* ToolButton24 = nullptr;

    QAction *NewProjekt, *OpenProjekt, *SaveProjekt, *SaveAsProjekt, *CloseProjekt, *DeleteProjekt;
    QAction *ProjektData, *ProjektOptions, *ProgramOptions, *Printing;
    QAction *LastProjektAction1, *LastProjektAction2, *LastProjektAction3, *LastProjektAction4;
    QAction *DatabaseAction, *UsedMaterialsPrintAction, *UsedMaterialsExportAction, *UsedMaterialsExportToFileAction;
    QAction *ListSection, *ListPoint, *ListProducer, *ListConsumer, *ChangeHydraulicElements;
    QAction *OperationsModeAction, *ImportTermaxoAction, *XMLExport, *XMLImport;
    QAction *CalculateAction, *NetworkGraf, *NetworkTable, *RecalcEnabled, *dpAction, *SummaAction, *ErrorAction;
    QAction *HelpContent, *HelpAbout, *ExitApplication, *NetworkResultExport;
    QAction *WindowCascade, *WindowTileHorizontal, *WindowTileVertical, *WindowArrangeAll, *WindowMinimizeAll;
    QAction *TestMenuItem, *PointGenerateMenuItem, *ChangeHydraulicElementsMenuItem, *ProjektDataItem;
    QAction *PrintingItem, *XMLExportItem, *XMLImportItem, *N2, *N3, *N7, *N9;
    QAction* DatabaseItem;  // the menu bar's own entry: the database command
    QMenu *FileGroup, *Lists, *ToolsMenuGroup, *NetworkToolsMenuGroup, *OptionsGroup, *WindowsGroup, *HelpGroup,
        *UsedMaterialsItem;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void UpdateToolBarTexts();
    QAction* MakeAction(const char* name, const QString& caption, std::function<void()> handler = {});
    void Run(QAction* action);
    void SetEnabled(QAction* action, bool enabled);
    void CloseAllChildren();
    // After an XML import: every child window rebuilds its tree and shows its items again.
    void ShowImportedProject();
    void MergeChildMenus(QMdiSubWindow* window);
    void FillWindowMenu();
    void TileChildren(bool horizontally);
    void ArrangeIcons();
    bool ChooseProjectFile(FileDialogRequest& dialog);
    // Sets the open dialog up for choosing a project file (.kvo) under the title of titleKey, its accepting
    // button saying the text of buttonKey (empty: Qt's "Open").
    void PrepareOpenDialog(const QString& titleKey, bool mustExist, const QString& buttonKey = {});
    // Builds the used materials of the project or of the calculated network for one command and frees them
    // afterwards; a platform error is shown in the status bar.
    void RunUsedMaterialsCommand(const std::function<void(TUsedMaterial&)>& command);

    std::unique_ptr<TProjectSession> project_;
    QHash<QAction*, std::function<void()>> handlers_;
    QList<QMenu*> mainMenus_;
    QList<QAction*> windowListActions_;
};
