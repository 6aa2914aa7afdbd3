// The main window: start-up and shut-down, menus, tool bar and their state rules, project commands.
#include "app/Main.h"

#include "app/About.h"
#include "app/Debugflags.h"
#include "app/Globals.h"
#include "foundation/ui/Formtranslation.h"
#include "app/Programfiles.h"
#include "app/Programicon.h"
#include "app/Programoptions.h"
#include "app/Programoptionsform.h"
#include "app/Projectsession.h"
#include "app/Projectxml.h"
#include "app/Splash.h"
#include "app/Startup.h"
#include "calc/Globalerror.h"
#include "calc/Network.h"
#include "calc/Networklog.h"
#include "devicedb/Devicedbset.h"
#include "devicedb/Mydevicedb.h"
#include "foundation/Listheaderformat.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Helpwindow.h"
#include "foundation/ui/Qtclipboard.h"
#include "foundation/ui/Qttranslations.h"
#include "foundation/Vqlanguages.h"
#include "windows/ChildWin.h"
#include "platform/Exception.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "platform/Registry.h"
#include "platform/Safefile.h"
#include "project/Myprojektdb.h"
#include "project/Newprojekt.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"
#include "devicedb/ui/Devicedatabase.h"
#include "devicedb/ui/Devicedbviews.h"
#include "project/ui/Pointmodify.h"
#include "results/Usedmaterial.h"
#include "results/ui/Networktablereports.h"
#include "results/ui/Printing.h"
#include "results/ui/Report.h"
#include "results/ui/Usedmaterialsform.h"
#include "results/ui/Usedmaterialsprinting.h"
#include "windows/Brivolasection.h"
#include "windows/Changehydraulics.h"
#include "windows/Overwrite.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMetaMethod>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

TLogoPictureForm* SplashForm = nullptr;
std::function<void(TMainForm&)> TMainForm::OnlineCheck;
std::function<QWidget*(TMainForm&, int)> TMainForm::CatalogueWindowFactory = [](TMainForm&, int category) -> QWidget* {
    TDataModuleForm* store = OpenProjectStore();
    return store ? new TChildWinForm(nullptr, store, int16_t(category)) : nullptr;
};

namespace {
TMainForm* g_mainForm = nullptr;

// Group indexes of the main menus: child windows merge their menus between them by index.
constexpr int kFileGroupIndex = 0, kListsGroupIndex = 2, kOtherGroupIndex = 7;

bool HasInvokable(QObject* object, const char* signature) {
    return object && object->metaObject()->indexOfMethod(signature) >= 0;
}

void Invoke(QObject* object, const char* name) { QMetaObject::invokeMethod(object, name, Qt::DirectConnection); }

// The category of an item catalogue window (its property "Category": 10 sections, 15 points); 0 for others.
int CatalogueCategory(const QObject* window) {
    const QVariant category = window ? window->property("Category") : QVariant();
    const int value = category.isValid() ? category.toInt() : 0;
    return value == 10 || value == 15 ? value : 0;
}

// Whether the print command has something to print in the window.
bool CanPrint(QObject* window) { return HasInvokable(window, "PrintWindow()") || CatalogueCategory(window) != 0; }

QString AbsoluteName(const QString& name) { return QDir::cleanPath(QFileInfo(name).absoluteFilePath()); }
}  // namespace

TMainForm* TMainForm::Instance() { return g_mainForm; }

int TMainForm::ShowMessageBox(const QString& text, int flags) {
    SetMessageBoxCaption(ProgramTitle);
    return ::ShowMessageBox(text, flags);
}

// ---------------------------------------------------------------------------------------------------------
// Start-up

TMainForm::TMainForm(const TMainFormStart& start, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    g_mainForm = this;
    // Every window of the program (the main window, its children and dialogs) carries the program's icon.
    if (qApp->windowIcon().isNull()) qApp->setWindowIcon(ProgramIcon());
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(MdiArea);
    CreateActions();
    CreateMenus();
    CreateToolBar();
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    connect(MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        Guarded([&] {
            MergeChildMenus(w);
            UpdateActions();
        });
    });
    resize(1024, 700);
    qApp->installEventFilter(this);  // F1 in every window of the program

    // 1-3: the start time of the splash wait.
    DatabaseFolder.clear();
    RealStartupClock realClock;
    TStartupClock& clock = start.clock ? *start.clock : realClock;
    clock.Start();

    // 4-5: column templates of this program, the shared XML document, every language file beside the
    // executable, each selectable.
    ColumnModuleMask = 2;
    ListHeaderXMLDocument = &XMLDocument1;
    InstallQtClipboard();  // copies, exports and pastes reach the desktop's clipboard
    SetProjectHost(this);
    SetNetworkModeHost(this);
    InstallNewProjectRecordWriter();
    InstallPointDialog();
    InstallReports();
    // Where a print went (a PDF file) is said in the status line.
    SetReportStatusNotifier([this](const QString& text) { statusBar()->showMessage(text); });
    // The calculation asks for its log switches through this lookup.
    SetDebugFlagLookup([this](const QString& name) { return DebugFlagIsSet(name); });
    if (!TVQLanguages::Instance) new TVQLanguages();  // lives for the run, like the program's one manager
    TVQLanguages::Instance->PackedOnlyForInterface = false;
    TVQLanguages::Instance->LoadLanguages(XMLDocument1, LanguageFileMask());

    // 6: the command line.
    const TCommandLine commandLine = ParseCommandLine(start.arguments);
    if (commandLine.debugGiven) DebugFlagText = commandLine.debugFlags;

    // 7: an existing registry value DebugFlags replaces the command line's text (an empty one switches off).
    {
        Registry reg;
        if (OpenProgramKey(reg)) {
            const auto flags = reg.ReadStringIfExists(QStringLiteral("DebugFlags"));
            if (flags) DebugFlagText = *flags;
        }
    }

    // 8-9: the debug window and the test command.
    if (!DebugFlagText.isEmpty()) {
        DebugForm = new TDebugForm(this);
        connect(DebugForm, &TDebugForm::FlagsChanged, this,
                [this](const QString& text) { Guarded([&] { SetDebugFlags(text); }); });
        connect(DebugForm, &TDebugForm::Hidden, this, [this] { DebugForm = nullptr; });
        DebugForm->show();
        DebugForm->SetFlags(DebugFlagText);
    }
    TestMenuItem->setVisible(DebugFlagIsSet(QStringLiteral("TestMenuItem")));

    // 10-13: program options (which choose the languages), translation, title and help file.
    delete TheProgramOptions;
    TheProgramOptions = new TProgramOptions();
    InstallQtTranslations();
    TranslateForm(this);
    UpdateToolBarTexts();
    if (DebugForm) TranslateForm(DebugForm);
    // The program's title goes into the window caption by UpdateTitle; it is not made Qt's application
    // display name, which the window system would append to every caption a second time.
    ProgramTitle = LangText(QStringLiteral("IDS_PRGTITLEBrivola"));
    SetMessageBoxCaption(ProgramTitle);
    // Every save dialog asks before it replaces a file, in the language the user reads the dialogs in.
    SetOverwriteQuestion([](const QString& file) {
        const InterfaceLanguageGuard interfaceLanguage;
        return LangFormat(QStringLiteral("IDS_FILEEXISTS"), {file});
    });
    // text key prefix: IDS_HELPFILENAME
    SetHelpFile(LangText(DeviceFileName + QStringLiteral("IDS_HELPFILENAME")));
    // Damaged language files are reported once, now that the texts of the chosen language are there.
    TVQLanguages::Instance->ReportLoadProblems();

    // 14-15: the online check.
    DebugMessage(QStringLiteral("Before User Init"), QStringLiteral("Start"));
    DebugMessage(QStringLiteral("After User Init"), QStringLiteral("Start"));
    if (commandLine.onlineCheck && OnlineCheck) Guarded([this] { OnlineCheck(*this); });

    // 16: the no-project state.
    OpenProject(false);
    NetworkMode = false;
    CurrentNetwork = nullptr;
    DatabaseFolder.clear();

    // 17-20: the database folder and the device database (created empty when missing; a damaged one is
    // reported and the program goes on).
    DatabaseFolder = ChooseDatabaseFolder(DeviceFileName);
    DebugMessage(QStringLiteral("Befor DeviceDB open"), QStringLiteral("Start"));
    Guarded([this] {
        delete DeviceStore;
        DeviceStore = nullptr;
        DeviceStore = new TDeviceDataModuleForm(DatabaseFolder, DeviceFileName);
        if (!DeviceStore->OpenMessage().isEmpty())
            ShowMessageBox(DeviceStore->OpenMessage(), MessageBoxFlags::IconWarning);
    });
    // The device selection set of the run, with the selection of the last set file used.
    Guarded([] {
        delete DeviceSet;
        DeviceSet = new DeviceDBSet(true);
        DeviceSet->LoadLastSetFile();
    });
    DebugMessage(QStringLiteral("After DeviceDB open"), QStringLiteral("Start"));

    // 21-23: report header choices, window state, file dialogs.
    ReportPrintOptions |= 0x0F;
    SetProductLineProvider([](const QByteArray& leading) {
        const TAboutForm about(nullptr);
        return ProductLineRtf(about, leading);
    });
    {
        Registry reg;
        if (OpenProgramKey(reg) && reg.ReadBoolOr(QStringLiteral("Maximized"), false))
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    OpenDialog.filter = LangText(DeviceFileName + QStringLiteral("PROJEKTFILTERS"));
    SaveDialog.filter = OpenDialog.filter;

    // 24: the splash wait: until a click or the end of one pass of the slide show; without slides also
    // until 3 s have passed since the constructor began.
    if (SplashForm) {
        while (!SplashForm->Done()) {
            if (SplashForm->Slides().isEmpty() && clock.ElapsedMs() >= 3000) break;
            clock.Pause(100);
        }
        SplashForm->close();
        delete SplashForm;
        SplashForm = nullptr;
    }

    // 25: the project named on the command line; one that cannot be opened is reported, no project open.
    if (!commandLine.projectName.isEmpty()) {
        OpenDialog.fileName = commandLine.projectName;
        DebugMessage(commandLine.projectName, QStringLiteral("Start"));
        CreateNewProject = false;
        Guarded([this] { OpenProject(true); });
    }

    // 26.
    PointGenerateMenuItem->setVisible(false);
    InstallSectionEditor();
    InstallDeviceItemViews();
    if (CatalogueWindowFactory) {
        WireCommand(ListSection, [this] { ListSectionExecute(); });
        WireCommand(ListPoint, [this] { ListPointExecute(); });
    }
}

TMainForm::~TMainForm() {
    SetReportStatusNotifier({});
    // The MDI area and its child windows go after this body, when the window's own parts are gone: their
    // last activation signals and events must not reach it any more.
    disconnect(MdiArea, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    {
        Registry reg;
        if (OpenProgramKey(reg)) {
            reg.WriteBool(QStringLiteral("Maximized"), windowState().testFlag(Qt::WindowMaximized));
            reg.Flush();
        }
    }
    delete TheProgramOptions;
    TheProgramOptions = nullptr;
    if (DeviceSet) {
        Guarded([] { DeviceSet->SaveLastSetFile(); });
        delete DeviceSet;
        DeviceSet = nullptr;
    }
    delete DeviceStore;
    DeviceStore = nullptr;
    // The windows on the held network go before it (they are children of the main window).
    LeaveNetworkMode();
    // A project still open is released last (a store that is still modified saves itself).
    Guarded([this] { project_.reset(); });
    if (ProjectHost() == this) SetProjectHost(nullptr);
    if (NetworkModeHost() == this) SetNetworkModeHost(nullptr);
    SetDebugFlagLookup(nullptr);
    InstallQtTranslations(QLocale::c());  // Qt's texts were this window's language
    if (ListHeaderXMLDocument == &XMLDocument1) ListHeaderXMLDocument = nullptr;
    if (g_mainForm == this) g_mainForm = nullptr;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    bool mayClose = false;
    Guarded([&] { mayClose = QuerySaveProject(); });
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

// ---------------------------------------------------------------------------------------------------------
// Actions, menus and the tool bar

QAction* TMainForm::MakeAction(const char* name, const QString& caption, std::function<void()> handler) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    if (handler) handlers_.insert(action, std::move(handler));
    connect(action, &QAction::triggered, this, [this, action] { Run(action); });
    addAction(action);  // shortcuts work while the menu entry is closed
    return action;
}

void TMainForm::Run(QAction* action) {
    const auto it = handlers_.constFind(action);
    if (it == handlers_.constEnd()) return;
    const std::function<void()> handler = *it;
    Guarded(handler);
}

void TMainForm::WireCommand(QAction* action, std::function<void()> handler) {
    if (handler)
        handlers_.insert(action, std::move(handler));
    else
        handlers_.remove(action);
    UpdateActions();
}

void TMainForm::CreateActions() {
    NewProjekt = MakeAction("NewProjekt", QStringLiteral("Ú&j projekt..."), [this] { NewProjektExecute(); });
    NewProjekt->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    NewProjekt->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    OpenProjekt = MakeAction("OpenProjekt", QStringLiteral("&Projekt megnyitás..."), [this] { OpenProjektExecute(); });
    OpenProjekt->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    OpenProjekt->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    SaveProjekt = MakeAction("SaveProjekt", QStringLiteral("Projekt &mentés"), [this] { SaveProjektExecute(); });
    SaveProjekt->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SaveAsProjekt = MakeAction("SaveAsProjekt", QStringLiteral("&Mentés másként..."), [this] { SaveAsProjektExecute(); });
    SaveAsProjekt->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    CloseProjekt = MakeAction("CloseProjekt", QStringLiteral("Projekt bezárás"), [this] { CloseProjektExecute(); });
    DeleteProjekt = MakeAction("DeleteProjekt", QStringLiteral("Projekt &törlés..."), [this] { DeleteProjektExecute(); });
    ProjektData = MakeAction("ProjektData", QStringLiteral("Projekt &adatok..."), [this] { ProjektDataExecute(); });
    ProjektOptions = MakeAction("ProjektOptions", QStringLiteral("P&rojekt beállítások..."),
                                [this] { ProjektOptionsExecute(); });
    ProgramOptions = MakeAction("ProgramOptions", QStringLiteral("&Program beállítások..."),
                                [this] { ProgramOptionsExecute(); });
    Printing = MakeAction("Printing", QStringLiteral("&Nyomtatás..."), [this] { PrintingExecute(); });
    QAction** last[] = {&LastProjektAction1, &LastProjektAction2, &LastProjektAction3, &LastProjektAction4};
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "LastProjektAction" + QByteArray::number(i + 1);
        QAction* a = MakeAction(name.constData(), QStringLiteral("&%1").arg(i + 1));
        handlers_.insert(a, [this, a] { LastProjektActionExecute(a); });
        a->setVisible(false);
        *last[i] = a;
    }
    DatabaseAction = MakeAction("DatabaseAction", QStringLiteral("A&datbázis..."), [this] { DatabaseActionExecute(); });
    DatabaseItem = DatabaseAction;
    UsedMaterialsPrintAction = MakeAction("UsedMaterialsPrintAction", QStringLiteral("Nyomtatás..."),
                                          [this] { UsedMaterialsPrintExecute(); });
    UsedMaterialsExportAction = MakeAction("UsedMaterialsExportAction", QStringLiteral("Export..."),
                                           [this] { UsedMaterialsExportExecute(); });
    UsedMaterialsExportToFileAction = MakeAction("UsedMaterialsExportToFileAction", QStringLiteral("Export fájlba..."),
                                                 [this] { UsedMaterialsExportToFileExecute(); });
    ListSection = MakeAction("ListSection", QStringLiteral("&Szakaszok"));
    ListPoint = MakeAction("ListPoint", QStringLiteral("&Csomópontok"));
    ListProducer = MakeAction("ListProducer", QStringLiteral("&Termelők"));
    ListConsumer = MakeAction("ListConsumer", QStringLiteral("&Fogyasztók"));
    ChangeHydraulicElements = MakeAction("ChangeHydraulicElements", QStringLiteral("&Típusmódosítások, méretek..."),
                                         [this] { ChangeHydraulicElementsExecute(); });
    OperationsModeAction = MakeAction("OperationsModeAction", QStringLiteral("Üzemállapotok kezelése..."),
                                      [this] { OperationsModeActionExecute(); });
    ImportTermaxoAction = MakeAction("ImportTermaxoAction", QStringLiteral("Import Termaxo XML"));
    XMLExport = MakeAction("XMLExport", QStringLiteral("XML Export..."), [this] { XMLExportItemClick(); });
    XMLImport = MakeAction("XMLImport", QStringLiteral("XML Import..."), [this] { XMLImportExecute(); });
    CalculateAction = MakeAction("CalculateAction", QStringLiteral("Hálózat számítás..."),
                                 [this] { CalculateActionExecute(); });
    CalculateAction->setCheckable(true);
    NetworkGraf = MakeAction("NetworkGraf", QStringLiteral("Hálózati &gráf"), [this] { NetworkGrafExecute(); });
    NetworkTable = MakeAction("NetworkTable", QStringLiteral("Hálózati &eredmények táblázat"),
                              [this] { NetworkTableExecute(); });
    RecalcEnabled = MakeAction("RecalcEnabled", QStringLiteral("Újraszámítás tiltása/engedélyezése"),
                               [this] { RecalcEnabledExecute(); });
    RecalcEnabled->setCheckable(true);
    dpAction = MakeAction("dpAction", QStringLiteral("Nyomáskülönbség lekérdezése"), [this] { dpActionExecute(); });
    SummaAction = MakeAction("SummaAction", QStringLiteral("Összesített eredmények"));
    ErrorAction = MakeAction("ErrorAction", QStringLiteral("&Hibalista"), [this] { ErrorActionExecute(); });
    HelpContent = MakeAction("HelpContent", QStringLiteral("Tartalom"), [this] { HelpContentExecute(); });
    HelpAbout = MakeAction("HelpAbout", QStringLiteral("&Névjegy..."), [this] { HelpAboutExecute(); });
    ExitApplication = MakeAction("ExitApplication", QStringLiteral("&Kilépés"), [this] { ExitApplicationExecute(); });
    NetworkResultExport = MakeAction("NetworkResultExport", QStringLiteral("&Export"));
    WindowCascade = MakeAction("WindowCascade", QStringLiteral("&Lépcsőzetes elrendezés"),
                               [this] { MdiArea->cascadeSubWindows(); });
    WindowCascade->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    WindowTileHorizontal = MakeAction("WindowTileHorizontal", QStringLiteral("Felosztás &vízszintesen"),
                                      [this] { TileChildren(true); });
    WindowTileVertical = MakeAction("WindowTileVertical", QStringLiteral("Felosztás &függőlegesen"),
                                    [this] { TileChildren(false); });
    WindowArrangeAll = MakeAction("WindowArrangeAll", QStringLiteral("&Ikonok rendezése"), [this] { ArrangeIcons(); });
    WindowMinimizeAll = MakeAction("WindowMinimizeAll", QStringLiteral("Mindet &minimalizál"), [this] {
        for (QMdiSubWindow* w : MdiArea->subWindowList()) w->showMinimized();
    });
    TestMenuItem = MakeAction("TestMenuItem", QStringLiteral("Tesztek"), [this] { TestMenuItemClick(); });
    PointGenerateMenuItem = MakeAction("PointGenerateMenuItem", QStringLiteral("Csomópontok generálása"));

    // Menu entries with a state of their own beside their action's: they run the action.
    auto entryFor = [this](const char* name, QAction* action) {
        auto* entry = new QAction(action->text(), this);
        entry->setObjectName(QLatin1String(name));
        connect(entry, &QAction::triggered, this, [action] { action->trigger(); });
        return entry;
    };
    ProjektDataItem = entryFor("ProjektDataItem", ProjektData);
    ChangeHydraulicElementsMenuItem = entryFor("ChangeHydraulicElementsMenuItem", ChangeHydraulicElements);
    PrintingItem = entryFor("PrintingItem", Printing);
    XMLExportItem = entryFor("XMLExportItem", XMLExport);
    XMLImportItem = entryFor("XMLImportItem", XMLImport);
    auto separator = [this](const char* name) {
        auto* s = new QAction(this);
        s->setSeparator(true);
        s->setObjectName(QLatin1String(name));
        return s;
    };
    N2 = separator("N2");
    N3 = separator("N3");
    N7 = separator("N7");
    N9 = separator("N9");
}

void TMainForm::CreateMenus() {
    auto menu = [this](const char* name, const QString& title, int group) {
        auto* m = new QMenu(title, this);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        m->setProperty("GroupIndex", group);
        return m;
    };
    FileGroup = menu("FileGroup", QStringLiteral("&Fájl"), kFileGroupIndex);
    FileGroup->addActions({NewProjekt, OpenProjekt, SaveProjekt, SaveAsProjekt, CloseProjekt, ProjektDataItem,
                           DeleteProjekt, N3, PrintingItem});
    UsedMaterialsItem = menu("UsedMaterialsItem", QStringLiteral("Felhasznált anyagok"), kFileGroupIndex);
    UsedMaterialsItem->addActions({UsedMaterialsPrintAction, UsedMaterialsExportAction, UsedMaterialsExportToFileAction});
    FileGroup->addMenu(UsedMaterialsItem);
    FileGroup->addActions({XMLExportItem, XMLImportItem, N9, LastProjektAction1, LastProjektAction2,
                           LastProjektAction3, LastProjektAction4, N2, ExitApplication});
    connect(FileGroup, &QMenu::aboutToShow, this, [this] { Guarded([this] { FileGroupClick(); }); });

    Lists = menu("Lists", QStringLiteral("&Jegyzékek"), kListsGroupIndex);
    Lists->addActions({ListProducer, ListConsumer, ListSection, N7, NetworkGraf, NetworkTable, ErrorAction});

    ToolsMenuGroup = menu("ToolsMenuGroup", QStringLiteral("Esz&közök"), kOtherGroupIndex);
    // The calculate command (a toggle: it also ends network mode) stands in both tools menus.
    ToolsMenuGroup->addAction(CalculateAction);
    ToolsMenuGroup->addSeparator();
    ToolsMenuGroup->addActions({ChangeHydraulicElementsMenuItem, OperationsModeAction, PointGenerateMenuItem,
                                ImportTermaxoAction});
    NetworkToolsMenuGroup = menu("NetworkToolsMenuGroup", QStringLiteral("Esz&közök"), kOtherGroupIndex);
    NetworkToolsMenuGroup->addAction(CalculateAction);
    NetworkToolsMenuGroup->addSeparator();
    NetworkToolsMenuGroup->addActions({dpAction, SummaAction});
    DatabaseAction->setProperty("GroupIndex", kOtherGroupIndex);
    OptionsGroup = menu("OptionsGroup", QStringLiteral("&Beállítások"), kOtherGroupIndex);
    OptionsGroup->addActions({ProgramOptions, ProjektOptions});
    WindowsGroup = menu("WindowsGroup", QStringLiteral("&Ablak"), kOtherGroupIndex);
    WindowsGroup->addActions({WindowCascade, WindowTileVertical, WindowTileHorizontal, WindowArrangeAll,
                              WindowMinimizeAll});
    connect(WindowsGroup, &QMenu::aboutToShow, this, [this] { Guarded([this] { FillWindowMenu(); }); });
    HelpGroup = menu("HelpGroup", QStringLiteral("&Súgó"), kOtherGroupIndex);
    HelpGroup->addAction(HelpContent);
    HelpGroup->addSeparator();
    HelpGroup->addActions({HelpAbout, TestMenuItem});

    mainMenus_ = {FileGroup, Lists, ToolsMenuGroup, NetworkToolsMenuGroup, nullptr, OptionsGroup, WindowsGroup,
                  HelpGroup};
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    MergeChildMenus(nullptr);
}

void TMainForm::CreateToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("Eszköztár"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->addActions({NewProjekt, OpenProjekt, SaveProjekt});
    ToolBar1->addSeparator();
    ToolBar1->addActions({ListProducer, ListConsumer, NetworkGraf, NetworkTable});
    ToolBar1->addSeparator();
    ToolBar1->addActions({ListSection, ListPoint, RecalcEnabled, dpAction, SummaAction});
    ToolBar1->addSeparator();
    ToolBar1->addAction(CalculateAction);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ErrorAction);
    ToolBar1->addSeparator();
    ToolBar1->addAction(Printing);
    RecalcButton = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(RecalcEnabled));
    if (RecalcButton) RecalcButton->setObjectName(QStringLiteral("RecalcButton"));
    ToolButton24 = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(CalculateAction));
    if (ToolButton24) ToolButton24->setObjectName(QStringLiteral("ToolButton24"));
}

void TMainForm::UpdateToolBarTexts() {
    // The tool bar shows short texts (key "IDS_TOOLBAR_" + the action's name), so that every button fits the
    // default window width in each language; menus keep the full texts, which the buttons show as tool tips.
    for (QAction* a : ToolBar1->actions()) {
        if (a->isSeparator()) continue;
        // text key prefix: IDS_TOOLBAR_
        const QString brief = LangText(QStringLiteral("IDS_TOOLBAR_") + a->objectName());
        a->setIconText(brief.isEmpty() ? a->text() : brief);
    }
}

void TMainForm::MergeChildMenus(QMdiSubWindow* window) {
    // The main menus, and the active child's menus with a GroupIndex, ordered by group index; a child menu
    // replaces the main menus of its own index.
    struct Entry {
        int group;
        int order;
        QAction* action;
    };
    QList<Entry> entries;
    QList<QMenu*> childMenus;
    if (window && window->widget()) {
        for (QMenu* m : window->widget()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
            if (m->property("GroupIndex").isValid()) childMenus << m;
    }
    QSet<int> replaced;
    for (QMenu* m : childMenus) replaced.insert(m->property("GroupIndex").toInt());
    int order = 0;
    for (QMenu* m : mainMenus_) {
        QAction* a = m ? m->menuAction() : DatabaseAction;
        const int group = a->property("GroupIndex").isValid() ? a->property("GroupIndex").toInt()
                                                              : m->property("GroupIndex").toInt();
        if (!replaced.contains(group)) entries.append({group, order, a});
        ++order;
    }
    for (QMenu* m : childMenus) entries.append({m->property("GroupIndex").toInt(), order++, m->menuAction()});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& x, const Entry& y) { return x.group < y.group; });
    menuBar()->clear();
    for (const Entry& e : entries) menuBar()->addAction(e.action);
}

void TMainForm::FillWindowMenu() {
    for (QAction* a : windowListActions_) {
        WindowsGroup->removeAction(a);
        delete a;
    }
    windowListActions_.clear();
    const QList<QMdiSubWindow*> windows = MdiArea->subWindowList();
    if (windows.isEmpty()) return;
    windowListActions_ << WindowsGroup->addSeparator();
    int n = 1;
    for (QMdiSubWindow* w : windows) {
        QAction* a = WindowsGroup->addAction(QStringLiteral("&%1 %2").arg(n++).arg(w->windowTitle().replace(
            QLatin1Char('&'), QStringLiteral("&&"))));
        a->setCheckable(true);
        a->setChecked(w == MdiArea->activeSubWindow());
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target) MdiArea->setActiveSubWindow(target);
        });
        windowListActions_ << a;
    }
}

void TMainForm::TileChildren(bool horizontally) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : MdiArea->subWindowList())
        if (!w->isMinimized()) windows << w;
    if (windows.isEmpty()) return;
    const QRect area = MdiArea->viewport()->rect();
    const int n = windows.size();
    for (int i = 0; i < n; ++i) {
        windows[i]->showNormal();
        if (horizontally) {
            const int h = area.height() / n;
            windows[i]->setGeometry(0, i * h, area.width(), h);
        } else {
            const int w = area.width() / n;
            windows[i]->setGeometry(i * w, 0, w, area.height());
        }
    }
}

void TMainForm::ArrangeIcons() {
    // Minimised windows in a row along the bottom edge.
    int x = 0;
    const int bottom = MdiArea->viewport()->height();
    for (QMdiSubWindow* w : MdiArea->subWindowList()) {
        if (!w->isMinimized()) continue;
        w->move(x, bottom - w->height());
        x += w->width();
    }
}

QMdiSubWindow* TMainForm::AddChildWindow(QWidget* window) {
    const QSize wanted = window->size();
    QMdiSubWindow* sub = MdiArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The frame holds the window at the size it was made with, where the user last left a window of its
    // kind, and wholly inside the workspace; closing the frame keeps its placement.
    const QMargins frame = sub->contentsMargins();
    sub->resize(wanted.width() + frame.left() + frame.right(), wanted.height() + frame.top() + frame.bottom());
    ReadChildPlacement(sub, window->objectName(), MdiArea->viewport()->rect());
    window->show();
    UpdateActions();
    return sub;
}

void TMainForm::SetEnabled(QAction* action, bool enabled) { action->setEnabled(enabled && handlers_.contains(action)); }

void TMainForm::UpdateActions() {
    const bool open = project_ != nullptr;
    const bool net = NetworkMode;
    const bool edit = open && !net;
    ProjektData->setVisible(open);
    SetEnabled(ProjektData, true);
    SaveAsProjekt->setVisible(open);
    SetEnabled(SaveAsProjekt, open);
    DeleteProjekt->setVisible(!open);
    SetEnabled(DeleteProjekt, !open);
    SetEnabled(CloseProjekt, open);
    SetEnabled(SaveProjekt, open && project_->IsModified());
    if (net) CalculateAction->setChecked(true);
    for (QAction* a : {ListConsumer, ListProducer, ListPoint, SummaAction}) a->setVisible(false);
    SetEnabled(ErrorAction, open);
    SetEnabled(ListSection, edit);
    ListSection->setVisible(!net);
    SetEnabled(CalculateAction, open);
    for (QAction* a : {NetworkGraf, NetworkTable, RecalcEnabled, dpAction}) {
        a->setVisible(net);
        SetEnabled(a, net);
    }
    N7->setVisible(!net);
    DatabaseAction->setVisible(!open);
    SetEnabled(DatabaseAction, !open);
    UsedMaterialsItem->menuAction()->setVisible(false);
    ToolsMenuGroup->menuAction()->setVisible(open && !net);
    ToolsMenuGroup->menuAction()->setEnabled(edit);
    NetworkToolsMenuGroup->menuAction()->setVisible(open && net);
    ProjektOptions->setVisible(open);
    SetEnabled(ProjektOptions, edit);
    ChangeHydraulicElementsMenuItem->setVisible(false);
    ProjektDataItem->setVisible(ProjektData->isVisible());
    ProjektDataItem->setEnabled(edit && ProjektData->isEnabled());
    // Commands without a state rule are offered whenever their code is there.
    for (QAction* a : {ProgramOptions, ChangeHydraulicElements, OperationsModeAction, ImportTermaxoAction, XMLExport,
                       XMLImport, UsedMaterialsPrintAction, UsedMaterialsExportAction,
                       UsedMaterialsExportToFileAction, TestMenuItem, PointGenerateMenuItem, NetworkResultExport,
                       SummaAction, ListPoint, ListProducer, ListConsumer})
        SetEnabled(a, true);
    SetEnabled(OperationsModeAction, edit);
    SetEnabled(XMLExport, open);
    SetEnabled(XMLImport, edit);
    for (auto [item, action] : {std::pair{ChangeHydraulicElementsMenuItem, ChangeHydraulicElements},
                                std::pair{XMLExportItem, XMLExport}, std::pair{XMLImportItem, XMLImport}})
        item->setEnabled(action->isEnabled());
    // Printing goes to the active child window; it is offered while that window can print.
    QMdiSubWindow* active = MdiArea->activeSubWindow();
    Printing->setEnabled(active && CanPrint(active->widget()));
    PrintingItem->setEnabled(Printing->isEnabled());
    HelpContent->setEnabled(!HelpPageFor(0).isEmpty());
    ProjektDataItem->setText(ProjektData->text());
    ChangeHydraulicElementsMenuItem->setText(ChangeHydraulicElements->text());
    PrintingItem->setText(Printing->text());
    XMLExportItem->setText(XMLExport->text());
    XMLImportItem->setText(XMLImport->text());
    // A tool-bar group whose commands are all hidden leaves no second separator beside the next one.
    bool afterCommand = false;
    for (QAction* a : ToolBar1->actions()) {
        if (a->isSeparator()) {
            a->setVisible(afterCommand);
            afterCommand = false;
        } else if (a->isVisible()) {
            afterCommand = true;
        }
    }
}

void TMainForm::FileGroupClick() {
    N3->setVisible(!MdiArea->subWindowList().isEmpty() || LastProjektAction1->isEnabled());
    N9->setVisible(LastProjektAction1->isVisible());
    PrintingItem->setVisible(!MdiArea->subWindowList().isEmpty());
    XMLExportItem->setVisible(project_ != nullptr);
    XMLImportItem->setVisible(project_ != nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Shared services

void TMainForm::SetSaveEnabled(bool enabled) { SetEnabled(SaveProjekt, enabled && project_ != nullptr); }

void TMainForm::RefreshChildWindows() {
    for (QMdiSubWindow* w : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (HasInvokable(w->widget(), "RefreshChildWindow()")) Invoke(w->widget(), "RefreshChildWindow");
}

void TMainForm::ResetChildWindows() {
    // The store has moved a step (undo or redo): the live project options follow it, kept in the same object
    // so that nobody is left holding a freed one. The record part comes from the store; the element defaults
    // are no part of the record (the default settings file gave them), so they stay as memory holds them.
    if (project_ && CurrentProjektOptions && OpenProjectStore()) {
        TProjektOptions fresh(false);
        if (fresh.LoadFromProject(OpenProjectStore())) {
            fresh.ProducerStruct = CurrentProjektOptions->ProducerStruct;
            fresh.ConsumerStruct = CurrentProjektOptions->ConsumerStruct;
            fresh.NormalSectionStruct = CurrentProjektOptions->NormalSectionStruct;
            *CurrentProjektOptions = fresh;
        }
    }
    // So does the project data that reports and the project-data dialog show (kept in the same object too).
    if (project_ && CurrentProjektData && OpenProjectStore()) {
        TProjektData fresh;
        if (fresh.LoadFromProject(OpenProjectStore())) *CurrentProjektData = fresh;
    }
    for (QMdiSubWindow* w : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (HasInvokable(w->widget(), "ResetChildWindow()")) Invoke(w->widget(), "ResetChildWindow");
}

bool TMainForm::DebugFlagIsSet(const QString& name) {
    bool found = false;
    const bool on = DebugFlagValue(DebugFlagText, name, &found);
    if (found) return on;
    // While debugging, every flag the program asks for shows up in the window, switched off.
    if (!DebugFlagText.isEmpty()) {
        SetDebugFlags(DebugFlagText + QLatin1Char(';') + name + QStringLiteral("=0"));
        if (DebugForm) DebugForm->SetFlags(DebugFlagText);
    }
    return false;
}

void TMainForm::DebugMessage(const QString& text, const QString& flag) {
    if (DebugFlagIsSet(flag) && DebugForm) DebugForm->AddMessage(text);
}

void TMainForm::SetDebugFlags(const QString& text) {
    DebugFlagText = text;
    Registry reg;
    if (OpenProgramKey(reg)) {
        reg.WriteString(QStringLiteral("DebugFlags"), text);
        reg.Flush();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Project commands

QString TMainForm::ProjectFileName() const { return project_ ? project_->FileName() : QString(); }

void TMainForm::OpenProject(bool open) {
    if (open) {
        if (!project_) {
            std::unique_ptr<TProjectSession> session = TProjectSession::Open(OpenDialog.fileName, CreateNewProject);
            if (!session) return;  // unknown project type: the store has said so; nothing changes
            project_ = std::move(session);
        }
        ProjectOpen = true;
    } else {
        CloseAllChildren();
        if (NetworkMode) LeaveNetworkMode();
        // The messages name sections of the project that closes.
        TGlobalMessages::Instance().Clear();
        project_.reset();
        ProjectOpen = false;
    }
    UpdateTitle();
    UpdateActions();
    UpdateLastProjects();
}

void TMainForm::CloseAllChildren() {
    QList<QMdiSubWindow*> windows = MdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->close();
    // A window that refused to close would keep pointers into the project that is about to be freed.
    for (QMdiSubWindow* w : MdiArea->subWindowList()) {
        MdiArea->removeSubWindow(w);
        delete w;
    }
    MergeChildMenus(nullptr);
}

bool TMainForm::QuerySaveProject() {
    if (!project_) return true;
    for (QMdiSubWindow* w : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (HasInvokable(w->widget(), "StoreViewInfo()")) Invoke(w->widget(), "StoreViewInfo");
    if (project_->IsModified()) {
        const int answer = ShowMessageBox(LangText(QStringLiteral("IDS_SAVEQUERY")),
                                          MessageBoxFlags::IconWarning | MessageBoxFlags::YesNoCancel);
        if (answer == MessageBoxResult::Yes) {
            // A failed save has been reported by the store: the project stays open and modified.
            if (!SaveOrOfferSaveAs()) return false;
        } else if (answer == MessageBoxResult::No)
            project_->DiscardChanges();
        else
            return false;
    }
    OpenProject(false);
    return true;
}

bool TMainForm::ChooseProjectFile(FileDialogRequest& dialog) {
    const std::optional<QString> name = ChooseFile(this, dialog);
    if (!name) return false;
    dialog.fileName = *name;
    return true;
}

void TMainForm::PrepareOpenDialog(const QString& titleKey, bool mustExist, const QString& buttonKey) {
    OpenDialog.mode = FileDialogRequest::Mode::Open;
    OpenDialog.mustExist = mustExist;
    OpenDialog.title = LangText(titleKey);
    OpenDialog.acceptLabel = buttonKey.isEmpty() ? QString() : LangText(buttonKey);
    OpenDialog.defaultExtension = QStringLiteral("kvo");
    OpenDialog.canClose = [this](const QString& name, bool) { return OpenDialogCanClose(name); };
}

void TMainForm::NewProjektExecute() {
    if (!QuerySaveProject()) return;
    PrepareOpenDialog(QStringLiteral("IDS_NEWPROJEKTTITLE"), false, QStringLiteral("IDS_NEWPROJEKTBUTTON"));
    CreateNewProject = true;
    const bool chosen = ChooseProjectFile(OpenDialog);
    if (chosen) OpenProject(true);
    CreateNewProject = false;
    // The project data dialog and the save after it only make sense for a project that is open.
    if (chosen && project_ && TheProgramOptions && TheProgramOptions->ViewProjektData && IsWired(ProjektData)) {
        Run(ProjektData);
        if (project_) {
            project_->Save();
            UpdateActions();
            UpdateLastProjects();
        }
    }
}

void TMainForm::OpenProjektExecute() {
    if (!QuerySaveProject()) return;
    PrepareOpenDialog(QStringLiteral("IDS_OPENPROJEKTTITLE"), true);
    CreateNewProject = false;
    if (ChooseProjectFile(OpenDialog)) OpenProject(true);
}

bool TMainForm::OpenDialogCanClose(const QString& fileName) {
    QString message;
    if (QFileInfo(fileName).fileName().compare(DeviceFileName, Qt::CaseInsensitive) == 0)
        message = LangText(DeviceFileName + QStringLiteral("PROHIBITEDPROJEKTNAMES"));
    else if (CreateNewProject && QFileInfo::exists(fileName))
        message = LangFormat(QStringLiteral("IDS_PROJEKTEXISTERROR"), {QDir::toNativeSeparators(fileName)});
    else
        return true;
    ShowMessageBox(message, MessageBoxFlags::IconWarning);
    return false;
}

void TMainForm::SaveProjektExecute() {
    if (project_) SaveOrOfferSaveAs();
    UpdateActions();
    UpdateLastProjects();
}

bool TMainForm::SaveOrOfferSaveAs() {
    if (project_->Save()) return true;
    if (!project_->IsWriteProtected()) return false;  // the store has said why
    // text keys: IDS_PROJEKTREADONLYSAVE
    const QString question =
        LangFormat(QStringLiteral("IDS_PROJEKTREADONLYSAVE"), {QDir::toNativeSeparators(project_->FileName())});
    if (ShowMessageBox(question, MessageBoxFlags::IconWarning | MessageBoxFlags::YesNo) != MessageBoxResult::Yes)
        return false;
    return SaveProjectUnderNewName();
}

void TMainForm::SaveAsProjektExecute() { SaveProjectUnderNewName(); }

bool TMainForm::SaveProjectUnderNewName() {
    if (!project_) return false;
    SaveDialog.mode = FileDialogRequest::Mode::Save;
    SaveDialog.title = LangText(QStringLiteral("IDS_COPYPROJEKTTITLE"));
    SaveDialog.defaultExtension = QStringLiteral("kvo");
    SaveDialog.canClose = [this](const QString& name, bool differs) { return SaveDialogCanClose(name, differs); };
    // The copy is offered in the project's own folder.
    SaveDialog.fileName = QFileInfo(project_->FileName()).absolutePath();
    if (!ChooseProjectFile(SaveDialog)) return false;
    if (!project_->SaveAs(SaveDialog.fileName)) return false;  // reported by the store; the old name stays
    OpenDialog.fileName = SaveDialog.fileName;
    UpdateTitle();
    UpdateActions();
    UpdateLastProjects();
    return true;
}

bool TMainForm::SaveDialogCanClose(const QString& fileName, bool extensionDiffers) {
    QString message;
    if (QFileInfo(fileName).fileName().compare(DeviceFileName, Qt::CaseInsensitive) == 0)
        message = LangText(DeviceFileName + QStringLiteral("PROHIBITEDPROJEKTNAMES"));
    else if (extensionDiffers)
        message = LangText(QStringLiteral("IDS_PROJEKTEXTERROR"));
    else if (project_ && AbsoluteName(fileName) == AbsoluteName(project_->FileName()))
        message = LangText(QStringLiteral("IDS_PROJEKTNAMEERROR"));
    else if (QFileInfo::exists(fileName))
        message = LangFormat(QStringLiteral("IDS_PROJEKTEXISTERROR"), {QDir::toNativeSeparators(fileName)});
    else
        return true;
    ShowMessageBox(message, MessageBoxFlags::IconWarning);
    return false;
}

void TMainForm::DeleteProjektExecute() {
    if (project_) return;  // offered only without an open project
    PrepareOpenDialog(QStringLiteral("IDS_DELETEPROJEKTTITLE"), false, QStringLiteral("IDS_DELETEPROJEKTBUTTON"));
    CreateNewProject = false;
    if (!ChooseProjectFile(OpenDialog)) return;
    const QString shown = QDir::toNativeSeparators(OpenDialog.fileName);
    // Another instance working on the file would write it again at its next save.
    if (TDataModuleForm::IsOpenElsewhere(QFileInfo(OpenDialog.fileName).absoluteFilePath())) {
        ShowMessageBox(LangFormat(QStringLiteral("IDS_PROJEKTDELETEINUSE"), {shown}), MessageBoxFlags::IconWarning);
        return;
    }
    if (ShowMessageBox(LangFormat(QStringLiteral("IDS_PROJEKTDELETEQUESTION"), {shown}),
                       MessageBoxFlags::IconQuestion | MessageBoxFlags::YesNo | MessageBoxFlags::DefButton2) !=
        MessageBoxResult::Yes)
        return;
    QFile file(OpenDialog.fileName);
    if (file.exists() && !file.remove())
        throw Exception(LangFormat(QStringLiteral("IDS_PROJEKTDELETEERROR"), {shown, file.errorString()}));
}

void TMainForm::RunUsedMaterialsCommand(const std::function<void(TUsedMaterial&)>& command) {
    TDataModuleForm* store = OpenProjectStore();
    if (!project_ || !store) return;
    try {
        std::unique_ptr<TUsedMaterial> list = NetworkMode && CurrentNetwork
                                                  ? std::make_unique<TUsedMaterial>(*CurrentNetwork)
                                                  : std::make_unique<TUsedMaterial>(*store);
        command(*list);
    } catch (const Exception& e) {
        statusBar()->showMessage(e.Message());
    }
}

void TMainForm::UsedMaterialsPrintExecute() {
    RunUsedMaterialsCommand([this](TUsedMaterial& list) { PrintUsedMaterials(this, list); });
}

void TMainForm::UsedMaterialsExportExecute() {
    RunUsedMaterialsCommand([this](TUsedMaterial& list) { ExportUsedMaterialsToClipboard(this, list); });
}

void TMainForm::UsedMaterialsExportToFileExecute() {
    RunUsedMaterialsCommand([this](TUsedMaterial& list) {
        TUsedMaterialsExportForm form(this, list);
        ReadFormPlacement(&form);
        const bool ok = form.exec() == QDialog::Accepted;
        WriteFormPlacement(&form);
        if (!ok || list.SelectedCount() == 0) return;
        SaveDialog1.mode = FileDialogRequest::Mode::Save;
        SaveDialog1.filter = LangText(QStringLiteral("IDS_USEDMATERIALSFILEFILTER"));
        SaveDialog1.defaultExtension = QStringLiteral("csv");
        if (SaveDialog1.fileName.isEmpty()) SaveDialog1.fileName = QFileInfo(project_->FileName()).absolutePath();
        if (!ChooseProjectFile(SaveDialog1)) return;
        SafeWriteFile(SaveDialog1.fileName, list.SelectedTextFile());
    });
}

void TMainForm::ChangeHydraulicElementsExecute() {
    TDataModuleForm* store = OpenProjectStore();
    if (!project_ || !store || NetworkMode) return;
    TChangeHydraulicsForm wizard(this, *store);
    TStoreStep step(*store, LangText(QStringLiteral("IDS_SSCHANGEHYDRAULIC")));
    ReadFormPlacement(&wizard);
    const bool ok = wizard.exec() == QDialog::Accepted;
    WriteFormPlacement(&wizard);
    if (ok) RefreshChildWindows();
    step.End();
    UpdateActions();
}

namespace {
// One warning: the text, then the named elements (the first 30 of them).
void ShowElementList(const QString& text, const QStringList& lines) {
    ShowMessageBox(text + QStringLiteral("\n\n") + lines.mid(0, 30).join(QLatin1Char('\n')) +
                       (lines.size() > 30 ? QStringLiteral("\n...") : QString()),
                   MessageBoxFlags::IconWarning);
}
}  // namespace

void TMainForm::XMLExportItemClick() {
    TDataModuleForm* store = OpenProjectStore();
    if (!project_ || !store || !CurrentProjektData || !CurrentProjektOptions) return;
    SaveDialog2.mode = FileDialogRequest::Mode::Save;
    SaveDialog2.title = LangText(QStringLiteral("IDS_XMLEXPORTTITLE"));
    SaveDialog2.filter = LangText(QStringLiteral("IDS_XMLFILEFILTER"));
    SaveDialog2.defaultExtension = QStringLiteral("xml");
    if (SaveDialog2.fileName.isEmpty()) SaveDialog2.fileName = QFileInfo(project_->FileName()).absolutePath();
    // The export must never replace the open project's own file or its working copy.
    SaveDialog2.canClose = [this, store](const QString& name, bool) {
        const QString chosen = AbsoluteName(name);
        QString message;
        if (chosen == AbsoluteName(project_->FileName()))
            message = LangText(QStringLiteral("IDS_PROJEKTNAMEERROR"));
        else if (!store->WorkingCopyName().isEmpty() && chosen == AbsoluteName(store->WorkingCopyName()))
            message = LangText(QStringLiteral("IDS_WORKINGCOPYNAMEERROR"));
        else
            return true;
        ShowMessageBox(message, MessageBoxFlags::IconWarning);
        return false;
    };
    if (!ChooseProjectFile(SaveDialog2)) return;
    const QStringList skipped = ExportProjectXml(SaveDialog2.fileName, *store, *CurrentProjektData, *CurrentProjektOptions);
    if (!skipped.isEmpty()) ShowElementList(LangText(QStringLiteral("IDS_XMLEXPORTSKIPPED")), skipped);
}

void TMainForm::XMLImportExecute() {
    TDataModuleForm* store = OpenProjectStore();
    if (!project_ || !store || !CurrentProjektData || !CurrentProjektOptions) return;
    // The held network was calculated from the sections as they are: an import must not change them under it.
    if (NetworkMode) {
        ShowMessageBox(LangText(QStringLiteral("IDS_XMLIMPORTNETWORKMODE")), MessageBoxFlags::IconWarning);
        return;
    }
    OpenDialog1.mode = FileDialogRequest::Mode::Open;
    OpenDialog1.title = LangText(QStringLiteral("IDS_XMLIMPORTTITLE"));
    OpenDialog1.filter = LangText(QStringLiteral("IDS_XMLFILEFILTER"));
    OpenDialog1.defaultExtension = QStringLiteral("xml");
    OpenDialog1.mustExist = true;
    if (OpenDialog1.fileName.isEmpty()) OpenDialog1.fileName = QFileInfo(project_->FileName()).absolutePath();
    if (!ChooseProjectFile(OpenDialog1)) return;
    TProjectXmlImport result;
    try {
        result = ImportProjectXml(OpenDialog1.fileName, *store, *CurrentProjektData, *CurrentProjektOptions);
    } catch (...) {
        // What was stored before the failure is in the project: the windows show it, then the failure is shown.
        ShowImportedProject();
        throw;
    }
    ShowImportedProject();
    if (!result.failed.isEmpty()) ShowElementList(LangText(QStringLiteral("IDS_XMLIMPORTFAILED")), result.failed);
}

void TMainForm::ShowImportedProject() {
    // The import may have made groups: the catalogue windows rebuild their trees, then show their items.
    for (QMdiSubWindow* w : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (HasInvokable(w->widget(), "ResetChildWindow()")) Invoke(w->widget(), "ResetChildWindow");
    RefreshChildWindows();
    UpdateActions();
}

void TMainForm::CloseProjektExecute() { QuerySaveProject(); }

void TMainForm::ExitApplicationExecute() {
    if (QuerySaveProject()) close();
}

void TMainForm::LastProjektActionExecute(QAction* action) {
    const QString name = action->data().toString();
    if (name.isEmpty()) return;
    OpenDialog.fileName = name;
    CreateNewProject = false;
    try {
        OpenProject(true);
    } catch (...) {
        // A file that is gone cannot come back through the list: its entry goes once the open has failed.
        if (!QFileInfo::exists(name)) {
            RemoveFromLastProjects(name);
            UpdateLastProjects();
        }
        throw;
    }
}

void TMainForm::UpdateLastProjects() {
    const QStringList list = ::UpdateLastProjects(ProjectFileName());
    QAction* actions[] = {LastProjektAction1, LastProjektAction2, LastProjektAction3, LastProjektAction4};
    for (QAction* a : actions) a->setVisible(false);
    if (project_) return;
    for (int i = 0; i < 4 && i < list.size(); ++i) {
        // The caption shows the name (an "&" doubled so that it stays a letter); the name itself travels apart.
        QString shown = list[i];
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        actions[i]->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        actions[i]->setData(list[i]);
        actions[i]->setVisible(true);
    }
}

void TMainForm::UpdateTitle() {
    ProgramTitle = LangText(QStringLiteral("IDS_PRGTITLEBrivola"));
    SetMessageBoxCaption(ProgramTitle);
    setWindowTitle(project_ ? ProgramTitle + QStringLiteral(" - ") + project_->FileName() : ProgramTitle);
}

void TMainForm::ShowCatalogueWindow(int category) {
    for (QMdiSubWindow* w : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* child = w->widget();
        if (child && QByteArray(child->metaObject()->className()) == "TChildWinForm" &&
            child->property("Category").toInt() == category) {
            MdiArea->setActiveSubWindow(w);
            w->showNormal();
            return;
        }
    }
    if (!CatalogueWindowFactory || !project_) return;
    if (QWidget* window = CatalogueWindowFactory(*this, category)) AddChildWindow(window);
}

void TMainForm::ListSectionExecute() { ShowCatalogueWindow(10); }
void TMainForm::ListPointExecute() { ShowCatalogueWindow(15); }

void TMainForm::PrintingExecute() {
    QMdiSubWindow* active = MdiArea->activeSubWindow();
    QWidget* window = active ? active->widget() : nullptr;
    if (!window) return;
    // Result windows and graph views print themselves; a catalogue window's items go to the print dialog.
    if (HasInvokable(window, "PrintWindow()")) {
        Invoke(window, "PrintWindow");
        return;
    }
    const int category = CatalogueCategory(window);
    TDataModuleForm* store = OpenProjectStore();
    if (category == 0 || !store) return;
    TPrintingForm dialog(this, store, category);
    ReadFormPlacement(&dialog);
    dialog.exec();
    WriteFormPlacement(&dialog);
}

void TMainForm::TestMenuItemClick() {
    // The built-in column templates written out as files (into the current folder), for checking them.
    static const char* const kTemplates[][2] = {
        {"UsedMaterialsTableTitle", "usedmate.xml"},     {"ResistItemsTitle", "resistit.xml"},
        {"ErrorTitle", "ErrorTitle.xml"},                {"SectionsListTitle", "SECTLIST.xml"},
        {"SectionItemsTitle", "BV_SectionItem.xml"},     {"NetworkSectionsTitle", "BV_NetworkSections.xml"},
        {"NetworkPointsTitle", "BV_NetworkPoints.xml"},
    };
    for (const auto& entry : kTemplates) {
        TListHeaderFormat format;
        format.LoadFormat(QLatin1String(entry[0]));
        XMLDocument1 = QDomDocument();
        XMLDocument1.appendChild(XMLDocument1.createProcessingInstruction(
            QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        QDomElement titles = XMLDocument1.createElement(QStringLiteral("Titles"));
        XMLDocument1.appendChild(titles);
        format.WriteXML(titles);
        SafeWriteFile(QDir::current().filePath(QLatin1String(entry[1])), XMLDocument1.toByteArray(2));
        XMLDocument1 = QDomDocument();
    }
}

void TMainForm::ApplyProgramOptions() {
    InstallQtTranslations();
    TranslateForm(this);
    UpdateToolBarTexts();
    if (DebugForm) TranslateForm(DebugForm);
    UpdateTitle();
    // text key prefix: IDS_HELPFILENAME
    SetHelpFile(LangText(DeviceFileName + QStringLiteral("IDS_HELPFILENAME")));
    for (QMdiSubWindow* w : MdiArea->subWindowList())
        if (w->widget()) TranslateForm(w->widget());
    // Texts that windows build from language keys (captions, categories, column titles) follow on refresh.
    RefreshChildWindows();
    if (THelpWindow* help = THelpWindow::Current()) help->FollowLanguage();
    if (TheProgramOptions) TheProgramOptions->Save();
    UpdateActions();
}

void TMainForm::ProgramOptionsExecute() {
    if (!TheProgramOptions) return;
    TProgramOptionsForm dialog(this, TheProgramOptions);
    ReadFormPlacement(&dialog);
    const bool ok = dialog.exec() == QDialog::Accepted;
    WriteFormPlacement(&dialog);
    if (ok) ApplyProgramOptions();
}

void TMainForm::DatabaseActionExecute() {
    if (!DeviceStore) return;
    TDeviceDatabaseServices services;
    services.MaintainerMode = MaintainerMode;
    // text keys: IDS_OVERWRITEITEM
    // Its two placeholders take the group path and the name; a top-level item shows its name alone.
    services.AskOverwrite = [](QWidget* owner, const QString& path, const QString& name) {
        const QString shownPath = path.isEmpty() ? path : path + QLatin1Char('\\');
        return AskOverwrite(owner, shownPath, name, LangText(QStringLiteral("IDS_OVERWRITEITEM")), 0);
    };
    services.ResetAnswers = &ResetOverwriteAnswers;
    if (TheProgramOptions) services.ServerAddress = TheProgramOptions->ServerAddress;
    {
        TDeviceDatabaseForm dialog(this, services);
        ReadFormPlacement(&dialog);
        dialog.exec();
        WriteFormPlacement(&dialog);
    }  // closing it saves the database
    if (DeviceSet) DeviceSet->ReloadHierarchies();
}

void TMainForm::HelpAboutExecute() {
    TAboutForm about(this);
    about.exec();
}

void TMainForm::HelpForActiveWindow() {
    QWidget* window = QApplication::activeModalWidget();
    if (!window) window = QApplication::activeWindow();
    if (!window || window == this) {
        QMdiSubWindow* active = MdiArea->activeSubWindow();
        window = active ? active->widget() : nullptr;
    }
    int context = 0;
    if (window) {
        // A dialog's own Help button knows its page.
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>(QStringLiteral("Help")))
            if (button->isVisible() && button->isEnabled()) {
                button->click();
                return;
            }
        // The innermost widget from the focus up that names a help context.
        for (QWidget* w = window->focusWidget(); w && w != window; w = w->parentWidget())
            if (w->property("HelpContext").isValid()) {
                context = w->property("HelpContext").toInt();
                break;
            }
        if (!context) context = window->property("HelpContext").toInt();
    }
    if (!ShowHelp(context)) ShowMessageBox(LangText(QStringLiteral("IDS_HELPNOTFOUND")), MessageBoxFlags::IconWarning);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        if (sub && sub->mdiArea() == MdiArea && sub->widget()) WriteChildPlacement(sub, sub->widget()->objectName());
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat()) {
            Guarded([this] { HelpForActiveWindow(); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::HelpContentExecute() {
    if (!ShowHelp(0)) ShowMessageBox(LangText(QStringLiteral("IDS_HELPNOTFOUND")), MessageBoxFlags::IconWarning);
}
