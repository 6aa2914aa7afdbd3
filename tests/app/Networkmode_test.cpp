// The main road as the user walks it: the sample project opened from the command line with the starter
// device database found as the all-users database, calculated from the main window (settings dialog, check,
// calculation, result tables), the flows that the sections table shows in winter and in summer compared with
// a calculation of the same file through the network object; then the rules of network mode: a cancelled
// dialog, a refused network (error window, no tables, no results stored, undo refused), leaving the mode.
#include "app/Main.h"
#include "foundation/Mymemorystream.h"

#include "app/Apptest.h"
#include "calc/Sampleproject.h"
#include "calc/Globalerror.h"
#include "calc/Network.h"
#include "calc/Networkgraf.h"
#include "calc/ui/Errorwindow.h"
#include "calc/ui/Formattable.h"
#include "devicedb/Dbcachemap.h"
#include "devicedb/Mydevicedb.h"
#include "foundation/Clipboardstream.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"
#include "project/Operatingmode.h"
#include "project/Section.h"
#include "project/Projektoptions.h"
#include "results/Grafviewinfo.h"
#include "results/ui/Dpdisp.h"
#include "results/ui/Networkgrafview.h"
#include "results/ui/Networktables.h"
#include "windows/Brivolasection.h"
#include "windows/Newgroup.h"
#include "windows/Newnetworkgraf.h"
#include "windows/Networkmodify.h"

#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMimeData>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {
using Flows = std::map<QString, QString>;  // section name -> mass flow as the table shows it (kg/h, 1 decimal)

// Starts and ends with a slash, so a data folder, this constant and a file name are joined by
// plain concatenation, with no separator added at any place of use.
const QString kSub = QStringLiteral("/Tarvoni/Pelmarindax/");

// The clipboard of the test: holds what was put on it, while it lives.
class PlainClipboard : public ClipboardAccess {
public:
    // Puts itself in as the current clipboard access and remembers the one before it. The
    // destructor puts that one back, so nested objects must end in reverse order of creation, as
    // scoped locals do.
    PlainClipboard() : previous_(CurrentClipboardAccess()) { SetClipboardAccess(this); }
    ~PlainClipboard() override { SetClipboardAccess(previous_); }
    // Takes ownership of the data and deletes what was held before. A pointer got from MimeData()
    // is therefore valid only until the next call here or the end of this object.
    void SetMimeData(QMimeData* data) override { data_.reset(data); }
    const QMimeData* MimeData() const override { return data_.get(); }

private:
    ClipboardAccess* previous_;
    std::unique_ptr<QMimeData> data_;
};

// Gives each test its own copy of the sample project, a cleared registry and a device database in
// place. Start() must come before Calculate() and Windows(), which use the form without testing it
// for null. Changes to the registry or to the project file that the program should meet at opening
// are made before Start().
class NetworkModeTest : public ::testing::Test {
protected:
    // The registry is cleared here as well as in TearDown, so settings left by a run that was
    // broken off cannot reach a test. Two tests below write calculation settings there, and these
    // would change the flows of others.
    void SetUp() override {
        ClearRegistry();
        languages = std::make_unique<TVQLanguages>();
        languages->PackedOnlyForInterface = false;
        languages->LoadLanguages(languageDocument, QStringLiteral(VISTREL_BINARY_DIR "/languages/*.xm?"));
        languages->SetLanguage(QStringLiteral("Magyar"));
        TMainForm::OnlineCheck = nullptr;
        // The build's starter database as the all-users one; no per-user database.
        systemFolder = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).last() + kSub;
        userFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + kSub;
        // Removed before the all-users folder is made: if the platform listed only one data
        // location, both names would mean the same folder, and the other order would delete the
        // folder just created.
        QDir(userFolder).removeRecursively();
        QDir().mkpath(systemFolder);
        // QFile::copy does not overwrite an existing file, so a database left from an earlier run
        // would make the copy below fail.
        QFile::remove(systemFolder + kDeviceDatabaseFileName);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VISTREL_BINARY_DIR "/share/Tarvoni/Pelmarindax/") + kDeviceDatabaseFileName,
                                systemFolder + kDeviceDatabaseFileName))
            << "the build makes the starter database (target vistrel_starter_database)";
        project = dir.filePath(Sample::FileName);
        ASSERT_TRUE(QFile::copy(SourceFile(), project));
        // QFile::copy carries the permissions over, so the copy of a read-only source file would
        // be read-only too. The tests edit and save the project, which needs write permission.
        QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override {
        // The form goes first, while the language tables and the database folders still exist. The
        // framework calls TearDown even after a failed assertion in SetUp, so the form may still
        // be null here, which reset() accepts.
        form.reset();
        languages.reset();
        QDir(userFolder).removeRecursively();
        QDir(systemFolder).removeRecursively();
        ClearRegistry();
    }
    static QString SourceFile() { return QStringLiteral(VISTREL_SOURCE_DIR "/examples/") + Sample::FileName; }

    TMainForm& Start() {
        // The fixture keeps the form, so the returned reference is valid until TearDown. Arguments
        // are handed over as from a command line, and the tests use the open project as soon as
        // the constructor returns.
        form = std::make_unique<TMainForm>(TMainFormStart{{"-N", project}, nullptr});
        return *form;
    }
    // The calculate command, its settings dialog answered by act (then OK, or Cancel when act says so).
    void Calculate(const std::function<bool(TNetworkModifyForm&)>& act = {}) {
        // The answer has to be registered before the action is triggered, because trigger() does
        // not return until the modal dialog has been closed. The assertion inside leaves only this
        // handler, not the test that called Calculate().
        WhenModal([act](QWidget* w) {
            auto* dialog = qobject_cast<TNetworkModifyForm*>(w);
            ASSERT_NE(dialog, nullptr);
            // An empty act means OK with the settings as the dialog offers them. An act may change
            // the dialog first and return true to go on with OK, or return false to press Cancel.
            if (act && !act(*dialog))
                dialog->Cancel->click();
            else
                dialog->OK->click();
        });
        // The same action ends network mode when it is on, and then no dialog comes up.
        // Calculate() is therefore for the switched-off state only; to leave the mode the tests
        // trigger the action directly.
        form->CalculateAction->trigger();
    }
    template <typename W>
    QList<W*> Windows() const {
        // Collects the inner widgets of the subwindows that are of class W or derived from it. The
        // list is a snapshot: its pointers become invalid when a window closes, so the tests ask
        // again after each step that opens or closes windows.
        QList<W*> out;
        for (QMdiSubWindow* s : form->MdiArea->subWindowList())
            if (auto* w = qobject_cast<W*>(s->widget())) out << w;
        return out;
    }
    // The mass-flow column (ID 2) of the sections table by section name.
    static Flows ShownFlows(const TNetworkSectionsTableViewForm& table) {
        const TFormatTable& view = *table.ItemsView;
        // CellText counts visible columns only, while the format's positions include the hidden
        // ones. With position 1 hidden and ID 2 at position 3, positions 0 and 2 are counted
        // first, so column becomes 2. It stays -1 if the mass flow is missing or hidden.
        int column = -1, visible = 0;
        for (short pos = 0; pos < view.Format().ColumnCount; ++pos) {
            const TListHeaderFormatCol* c = view.Format().GetColumn(pos);
            if (!c || !c->Visible) continue;
            if (c->ID == 2) column = visible;
            ++visible;
        }
        // Visible column 0 holds the section name used as the key below, so the mass flow has to
        // stand further right.
        EXPECT_GE(column, 1);
        Flows flows;
        // Two rows of the same name would fall together into one entry. The comparison of the
        // map's size with the number of sample sections brings that to light.
        for (int row = 0; row < view.RowCount(); ++row) flows[view.CellText(row, 0)] = view.CellText(row, column);
        return flows;
    }
    // The same file calculated through the network object alone, as the calculation test does it.
    Flows DirectFlows(const QString& mode) {
        // Works on a second copy of the file, so a change of operating mode here does not touch
        // the project of the test. The function swaps and clears global state (device store, item
        // list, messages), which is why the tests call it before the main window exists.
        QTemporaryDir other;
        QFile::copy(SourceFile(), other.filePath(Sample::FileName));
        QFile::setPermissions(other.filePath(Sample::FileName), QFile::ReadOwner | QFile::WriteOwner);
        TDeviceDataModuleForm devices(systemFolder, kDeviceDatabaseFileName);
        // The global pointer is set to a local object, so the former value must be back before the
        // function returns.
        TDeviceDataModuleForm* previousDevices = DeviceStore;
        DeviceStore = &devices;
        Flows flows;
        {
            TDataModuleForm store(other.path(), Sample::FileName, false);
            TProjektOptions options(false);
            EXPECT_TRUE(options.LoadFromProject(&store));
            // The sample file is taken to be in winter mode as it stands, so only the other mode
            // needs to be set before the network reads the options.
            if (mode != Sample::Winter) {
                EXPECT_TRUE(SetOperatingMode(options, store, mode));
            }
            TNetwork network;
            network.SetProject(&store, &options);
            EXPECT_TRUE(network.LoadFromProject(&store));
            EXPECT_TRUE(network.Check());
            EXPECT_TRUE(network.Calculate());
            QDomDocument templates;
            QDomDocument* previousDocument = ListHeaderXMLDocument;
            // The format is loaded with an empty document in place of the global one, so it cannot
            // depend on column settings held there. The local document dies with this scope, hence
            // the pointer is restored right after loading.
            ListHeaderXMLDocument = &templates;
            ColumnModuleMask = 2;
            TListHeaderFormat format;
            format.LoadFormat(QStringLiteral("NetworkSectionsTitle"));
            ListHeaderXMLDocument = previousDocument;
            const TListHeaderFormatCol* massFlow = nullptr;
            for (const TListHeaderFormatCol& c : format.Columns)
                if (c.ID == 2) massFlow = &c;
            EXPECT_NE(massFlow, nullptr);
            // The value passes through the column's own formatting, so both sides are texts with
            // the same rounding and can be compared for exact equality with the cells of the
            // window.
            for (const TGrafDBItem& e : GrafDBItems())
                if (massFlow) flows[e.Item->GetName()] = massFlow->FormatValue(float(e.Item->GetHydraulic()->Volume));
            // The item list is global and outlives this network, so it is emptied after the flows
            // have been read and while the network and the store still exist. The messages go too,
            // so that the main window does not start with those of this calculation.
            TNetworkGraf::ClearGrafDBItems();
            TGlobalMessages::Instance().Clear();
        }
        // At this point the inner scope has destroyed the network, the options and the project
        // store, while the local device store still exists. The caches are emptied before the
        // global pointer leaves that store, so no entry read from it is used later.
        TDBCacheBase::ClearAll();
        DeviceStore = previousDevices;
        return flows;
    }
    static double Number(const QString& text) { return QString(text).replace(',', '.').toDouble(); }

    QDomDocument languageDocument;
    std::unique_ptr<TVQLanguages> languages;
    std::unique_ptr<TMainForm> form;
    // Collects the message boxes instead of showing them. The list grows during the whole test, so
    // a check on the number of messages after a later step needs Clear() first.
    ScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    QString systemFolder, userFolder, project;
};
}  // namespace

TEST_F(NetworkModeTest, ASecondTableOfOneKindIsToldApartByItsCaption) {
    TMainForm& f = Start();
    Calculate();
    ASSERT_TRUE(f.NetworkMode);
    WhenModal([](QWidget* w) {
        auto* dialog = qobject_cast<TNewNetworkTableForm*>(w);
        ASSERT_NE(dialog, nullptr);
        // The calculation has already opened one sections table, so choosing the same kind here
        // makes the second one.
        dialog->ForwardSectionsTable->setChecked(true);
        dialog->accept();
    });
    f.NetworkTable->trigger();
    const auto tables = Windows<TNetworkSectionsTableViewForm>();
    ASSERT_EQ(tables.size(), 2);
    EXPECT_NE(tables[0]->windowTitle(), tables[1]->windowTitle());
    // Either window may carry the number, so the check does not depend on the order in which the
    // windows are listed.
    EXPECT_TRUE(tables[0]->windowTitle().endsWith(" (2)") || tables[1]->windowTitle().endsWith(" (2)"));
}

TEST_F(NetworkModeTest, TheSampleCalculatesFromTheMainWindowInWinterAndSummer) {
    // Both reference results are computed before Start(), because DirectFlows() swaps the global
    // device store and clears the global item list that the main window's network uses.
    const Flows winterDirect = DirectFlows(Sample::Winter), summerDirect = DirectFlows(Sample::Summer);
    TMainForm& f = Start();
    ASSERT_TRUE(f.ProjectOpen);
    EXPECT_EQ(f.DatabaseFolder, systemFolder);  // found as the all-users database
    EXPECT_FALSE(QFile::exists(userFolder + kDeviceDatabaseFileName));

    struct Case {
        QString mode;
        const Flows& direct;
        double shaftSign;  // +1: the shaft draws upward
    };
    // Winter comes first because the sample opens in that mode. Each round ends by leaving network
    // mode, so the next one can change the operating mode and calculate anew with the same main
    // window.
    for (const Case& c : {Case{Sample::Winter, winterDirect, +1}, Case{Sample::Summer, summerDirect, -1}}) {
        SCOPED_TRACE(c.mode.toStdString());
        if (c.mode != Sample::Winter) {
            ASSERT_TRUE(SetOperatingMode(*CurrentProjektOptions, *OpenProjectStore(), c.mode));
        }
        Calculate();
        ASSERT_TRUE(f.NetworkMode);
        EXPECT_TRUE(f.CalculateAction->isChecked());
        // No message box is expected in a good calculation; any that came up is reported with its
        // text, which tells more than a wrong count.
        for (const auto& m : boxes.Messages()) ADD_FAILURE() << m.text.toStdString();
        ASSERT_EQ(Windows<TNetworkPointsTableViewForm>().size(), 1);
        ASSERT_EQ(Windows<TNetworkSectionsTableViewForm>().size(), 1);
        EXPECT_TRUE(Windows<TErrorMDIForm>().isEmpty());
        EXPECT_EQ(Windows<TNetworkPointsTableViewForm>()[0]->ItemsView->RowCount(), int(Sample::Points().size()));
        const Flows shown = ShownFlows(*Windows<TNetworkSectionsTableViewForm>()[0]);
        EXPECT_EQ(shown.size(), Sample::Sections().size());
        EXPECT_EQ(shown, c.direct);
        // The sign turns both seasons into one test: a summer flow of -25,0 times -1 is 25, above
        // the limit of 10, while a shaft still drawing upward in summer would give a negative
        // product and fail.
        EXPECT_GT(Number(shown.at(Sample::Shaft)) * c.shaftSign, 10.0);
        for (const Sample::SectionData& s : Sample::Sections()) {
            if (s.path == Sample::Path::Window || s.path == Sample::Path::EntranceDoor) {
                EXPECT_GT(Number(shown.at(s.name)) * c.shaftSign, 0) << s.name.toStdString();
            }
        }

        // The pressure difference of two points in kPa with 4 significant digits, written with the decimal
        // separator of the user's locale as the tables write it.
        const float living = f.CurrentNetwork->PressureDifference(Sample::ConnectionPoint, QStringLiteral("Nappali"));
        // The lower bound also keeps the logarithm below defined, as zero or a negative difference
        // has none.
        ASSERT_GT(living, 0.001f);
        const QLocale previousLocale;
        // Hungarian writes a decimal comma, so a point in the shown text reveals a number
        // formatted without regard to the locale. The default is global to the program and is put
        // back once the dialog has closed.
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        WhenModal([living](QWidget* w) {
            auto* dp = qobject_cast<TDpDispForm*>(w);
            ASSERT_NE(dp, nullptr);
            dp->PointName1->setCurrentText(Sample::ConnectionPoint);
            // A difference needs two points; with only the first one chosen the field has to stay
            // empty.
            EXPECT_TRUE(dp->Pressure->text().isEmpty());
            dp->PointName2->setCurrentText(QStringLiteral("Nappali"));
            const QString shown = dp->Pressure->text();
            EXPECT_FALSE(shown.contains(QLatin1Char('.'))) << shown.toStdString();
            const double kPa = living * 0.001;
            // For 0.0123456 kPa the logarithm is about -1.9, its floor -2, and less 3 gives a unit
            // of 0.00001. The text 0,01235 is off by 0.0000044, within the half unit allowed for
            // rounding.
            const double unit = std::pow(10.0, std::floor(std::log10(kPa)) - 3);  // the 4th significant digit
            EXPECT_NEAR(Number(shown), kPa, unit / 2 + 1e-12) << shown.toStdString();
            const QString mantissa = shown.section(QLatin1Char('E'), 0, 0);
            // Counts the significant digits: an exponent has been cut off, then separators and
            // leading zeros go. "0,01235" becomes "001235" and then "1235", which is 4 digits.
            EXPECT_LE(QString(mantissa).remove(QRegularExpression(QStringLiteral("[^0-9]"))).remove(QRegularExpression(QStringLiteral("^0+"))).size(), 4)
                << shown.toStdString();
            EXPECT_EQ(dp->PressureUnit->text(), QStringLiteral("kPa"));
            dp->OK->click();
        });
        f.dpAction->trigger();
        QLocale::setDefault(previousLocale);

        // Both tables export what they show: the title lines, then every row in the window's order, each
        // line holding the shown columns' cells (a dash, a zero, left empty) in the window's units and
        // digits, in every form.
        if (c.mode == Sample::Winter) {
            const QList<TNetworkTableViewBase*> tables = {Windows<TNetworkPointsTableViewForm>()[0],
                                                          Windows<TNetworkSectionsTableViewForm>()[0]};
            for (TNetworkTableViewBase* table : tables) {
                SCOPED_TRACE(table->objectName().toStdString());
                const TFormatTable& view = *table->ItemsView;
                // The number of visible columns is the range of the column index that CellText
                // takes, as hidden columns have no index there.
                int shown = 0;
                for (short pos = 0; pos < view.Format().ColumnCount; ++pos)
                    if (const TListHeaderFormatCol* col = view.Format().GetColumn(pos); col && col->Visible) ++shown;
                // Must exist before the export runs. It is made anew for each table, so the data
                // checked cannot be left from the table before.
                PlainClipboard clipboard;
                table->ExportClick();
                ASSERT_NE(clipboard.MimeData(), nullptr);
                const QStringList lines = clipboard.MimeData()->text().split(QStringLiteral("\r\n"));
                const int titles = view.Format().TitleRows;
                // Every line ends with a line break, so splitting gives one piece more than there
                // are lines: 2 title lines and 5 rows give 8 pieces, the last one empty.
                ASSERT_EQ(lines.size(), titles + view.RowCount() + 1);  // the last line end leaves an empty rest
                EXPECT_TRUE(lines.last().isEmpty());
                const QString html = QString::fromUtf8(clipboard.MimeData()->data(QStringLiteral("text/html")));
                EXPECT_EQ(html.count(QStringLiteral("<tr>")), titles + view.RowCount());
                const QByteArray rtf = clipboard.MimeData()->data(QStringLiteral("text/rtf"));
                EXPECT_EQ(rtf.count("\\row"), titles + view.RowCount());
                for (int row = 0; row < view.RowCount(); ++row) {
                    QStringList cells;
                    for (int k = 0; k < shown; ++k) {
                        const QString cell = view.CellText(row, k);
                        // A dash stands for an empty value only in the columns after the first; in
                        // the first column it is kept as the text it is.
                        cells << (k > 0 && cell == QLatin1String("-") ? QString() : cell);
                    }
                    EXPECT_EQ(lines[titles + row], cells.join(QLatin1Char('\t')));
                    // Only cells that begin with a digit are looked up in the HTML and RTF forms.
                    // Names can hold accented letters or markup characters, which these formats
                    // write in escaped form, so a plain search would miss them.
                    for (const QString& cell : cells)
                        if (!cell.isEmpty() && cell.at(0).isDigit()) {
                            EXPECT_TRUE(html.contains(QStringLiteral(">") + cell + QStringLiteral("</td>"))) << cell.toStdString();
                            EXPECT_TRUE(rtf.contains((cell + QStringLiteral("\\cell ")).toLatin1())) << cell.toStdString();
                        }
                }
                const QByteArray xml =
                    clipboard.MimeData()->data(ClipboardMimeType(SpreadsheetClipboardFormat()));
                EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\"?><Workbook")) << xml.left(40).toStdString();
            }
        }

        // Editing a section from the sections table stores it with the results, recalculated or not.
        if (c.mode == Sample::Winter) {
            TNetworkSectionsTableViewForm& table = *Windows<TNetworkSectionsTableViewForm>()[0];
            // The hook takes the place of the section dialog: it edits the section directly and
            // returns true as OK would. It is global, so InstallSectionEditor() below has to bring
            // the real editor back.
            SetSectionDialogHook([](TNormalSection& s, QObject*) {
                s.Comment = QStringLiteral("Átnézve");
                return true;
            });
            f.RecalcEnabled->setChecked(true);  // pressed: no recalculation
            ASSERT_TRUE(table.ItemsView->SelectData(table.ItemsView->RowData(0)));
            const QString name = table.ItemsView->CellText(0, 0);
            table.ItemsViewDblClick();
            // Reads the current row rather than row 0, so the check still finds the section if the
            // edit moves it to another place in the list.
            EXPECT_EQ(table.ItemsView->CellText(table.ItemsView->CurrentRow(), 1), QStringLiteral("Átnézve"));
            f.RecalcEnabled->setChecked(false);
            f.RecalcEnabled->trigger();  // released: recalculates, same flows
            // A comment has no part in the calculation, so the flows must still equal those of the
            // untouched file.
            EXPECT_EQ(ShownFlows(table), c.direct);
            InstallSectionEditor();
            TDataModuleForm& store = *OpenProjectStore();
            std::vector<Reference> refs;
            store.ListTables(TNormalSection::ItemKind, refs);
            for (const Reference& r : refs) {
                if (r.name != name) continue;
                ASSERT_TRUE(store.FindTable(TNormalSection::ItemKind, r.key, r.name));
                // A fresh section is filled from the store, so the checks below see what was
                // really stored and not what the window or the network holds in memory. The name
                // and id of the found record are set before loading.
                TNormalSection stored;
                stored.SetNameAndId(store.CurrentName(), store.CurrentId());
                ASSERT_TRUE(stored.LoadFromProject(store));
                EXPECT_EQ(stored.Comment, QStringLiteral("Átnézve"));
                EXPECT_NE(stored.Hydraulic.Volume, 0);
            }
        }

        // Undo and redo are refused while the network is held; leaving the mode closes every window.
        EXPECT_FALSE(OpenProjectStore()->UndoStep());
        f.CalculateAction->trigger();  // off: no dialog
        EXPECT_FALSE(f.NetworkMode);
        EXPECT_EQ(f.CurrentNetwork, nullptr);
        EXPECT_FALSE(f.CalculateAction->isChecked());
        EXPECT_TRUE(f.MdiArea->subWindowList().isEmpty());
        EXPECT_TRUE(GrafDBItems().empty());
    }
}

TEST_F(NetworkModeTest, TheEnglishInterfaceGivesTheSameFlowsAndAcceptsTheStoredSymbols) {
    // The sample's sections name their temperatures in Hungarian, as they were written.
    const Flows winter = DirectFlows(Sample::Winter), summer = DirectFlows(Sample::Summer);
    TMainForm& f = Start();
    languages->SetLanguage(QStringLiteral("English"));
    f.ApplyProgramOptions();
    // Makes sure that the change of language took effect; otherwise the comparison of flows would
    // only repeat the Hungarian case.
    ASSERT_EQ(LangText(QStringLiteral("IDS_STANDARDTEMPERATURESYMBOL+1")), QStringLiteral("Heated room"));
    for (const auto& [mode, direct] : {std::pair<QString, const Flows&>{Sample::Winter, winter},
                                       std::pair<QString, const Flows&>{Sample::Summer, summer}}) {
        SCOPED_TRACE(mode.toStdString());
        if (mode != Sample::Winter) {
            ASSERT_TRUE(SetOperatingMode(*CurrentProjektOptions, *OpenProjectStore(), mode));
        }
        Calculate();
        for (const auto& m : boxes.Messages()) ADD_FAILURE() << m.text.toStdString();
        ASSERT_TRUE(f.NetworkMode);
        EXPECT_TRUE(Windows<TErrorMDIForm>().isEmpty());
        ASSERT_EQ(Windows<TNetworkSectionsTableViewForm>().size(), 1);
        EXPECT_EQ(ShownFlows(*Windows<TNetworkSectionsTableViewForm>()[0]), direct);
        // Leaves network mode so that the next round can change the operating mode and calculate
        // again.
        f.CalculateAction->trigger();  // off
    }

    // OK on an unchanged sample section in the English editor keeps its Hungarian symbol.
    TDataModuleForm& store = *OpenProjectStore();
    std::vector<Reference> refs;
    store.ListTables(TNormalSection::ItemKind, refs);
    ASSERT_FALSE(refs.empty());
    ASSERT_TRUE(store.FindTable(TNormalSection::ItemKind, refs[0].key, refs[0].name));
    TNormalSection section;
    section.SetNameAndId(store.CurrentName(), store.CurrentId());
    ASSERT_TRUE(section.LoadFromProject(store));
    const QString symbol = section.Hydraulic.TemperatureSymbol;
    ASSERT_EQ(TProjektOptions::StandardTemperatureIndex(symbol) >= 0, true) << symbol.toStdString();
    // The stored symbol is recognised by its index, yet the English name for that index must be a
    // different text. Were they equal, the check at the end could not tell a kept symbol from a
    // translated one.
    ASSERT_NE(symbol, TProjektOptions::StandardTemperatureName(TProjektOptions::StandardTemperatureIndex(symbol)));
    InstallSectionEditor();
    QString status;
    WhenModal([&status](QWidget* w) {
        auto* editor = qobject_cast<TBrivolaSectionModifyForm*>(w);
        ASSERT_NE(editor, nullptr);
        editor->OK->click();
        // Read after the click, so if the editor refuses OK its reason is at hand for the failure
        // message below.
        status = editor->StatusBar->currentMessage();
    });
    EXPECT_TRUE(section.Modify(nullptr)) << status.toStdString();
    EXPECT_EQ(section.Hydraulic.TemperatureSymbol, symbol);
}

TEST_F(NetworkModeTest, CancelLeavesTheModeOffAndTheWindowsOpen) {
    TMainForm& f = Start();
    // Opens a window before the command, to show that cancelling does not close windows that were
    // already there.
    f.ErrorAction->trigger();
    ASSERT_EQ(Windows<TErrorMDIForm>().size(), 1);
    Calculate([](TNetworkModifyForm&) { return false; });
    EXPECT_FALSE(f.NetworkMode);
    EXPECT_EQ(f.CurrentNetwork, nullptr);
    EXPECT_FALSE(f.CalculateAction->isChecked());
    EXPECT_EQ(Windows<TErrorMDIForm>().size(), 1);
}

TEST_F(NetworkModeTest, ARefusedOptionsRecordIsNamedAtOpeningAndRefusesTheCalculation) {
    {
        // The options as a newer program would write them: an unknown record version.
        TDataModuleForm store(dir.path(), Sample::FileName, false);
        ASSERT_TRUE(store.FindFirstTable(TDataModuleForm::KindOptions, 0));
        // The four bytes, lowest first, give 0xE7 + 3 * 256 = 231 + 768 = 999, the number that the
        // refusal message has to name further down.
        MyMemoryStream record(QByteArray::fromHex("e7030000"));
        store.Edit();
        store.WriteTable(record);
        store.Post();
        // The record must reach the file and this store must be closed before Start() opens the
        // same file, hence the saving and the scope of its own.
        ASSERT_TRUE(store.SaveProject());
    }
    TMainForm& f = Start();
    const QString shown = QDir::toNativeSeparators(project);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(boxes.Messages()[0].text.contains(shown)) << boxes.Messages()[0].text.toStdString();
    EXPECT_TRUE(boxes.Messages()[0].text.contains(QStringLiteral("beállításrekordja"))) << boxes.Messages()[0].text.toStdString();
    // Drops the message of the opening, so the count after the next step covers only the calculate
    // command.
    boxes.Clear();
    // Triggered directly and not through Calculate(), whose handler would be left waiting for a
    // dialog that does not come.
    f.CalculateAction->trigger();  // no settings dialog comes up
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(boxes.Messages()[0].text.contains(shown));
    EXPECT_TRUE(boxes.Messages()[0].text.contains(QStringLiteral("999"))) << boxes.Messages()[0].text.toStdString();
    EXPECT_FALSE(f.NetworkMode);
    EXPECT_EQ(f.CurrentNetwork, nullptr);
    EXPECT_FALSE(OpenProjectStore()->IsStepOpen());
}

TEST_F(NetworkModeTest, ACancelledOrFailedCalculationClosesItsStoreStep) {
    TMainForm& f = Start();
    TDataModuleForm& store = *OpenProjectStore();
    auto mode = [] { return CurrentProjektOptions->tOut == Sample::ModeTemperatures(Sample::Summer)[0]; };  // summer
    // Makes one undoable step before the calculation. Later checks undo and redo exactly this
    // step, which shows whether a broken-off calculation left an open step or one of its own
    // behind.
    ASSERT_TRUE(SetOperatingMode(*CurrentProjektOptions, store, Sample::Summer));
    ASSERT_TRUE(mode());

    Calculate([](TNetworkModifyForm&) { return false; });
    EXPECT_FALSE(store.IsStepOpen());
    // The step before the calculation can be undone at once.
    ASSERT_TRUE(store.UndoStep());
    EXPECT_FALSE(mode());
    ASSERT_TRUE(store.RedoStep());

    {
        Registry reg;
        ASSERT_TRUE(OpenProgramSubKey(reg, QStringLiteral("DEBUG")));
        // A text stands where the calculation wants a number. The setting is written and flushed
        // before Calculate() runs, and the message is expected to quote the wrong value.
        reg.WriteString(QStringLiteral("RelaxationValue"), QStringLiteral("half"));  // the calculation raises
        reg.Flush();
    }
    Calculate();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(boxes.Messages()[0].text.contains(QStringLiteral("half"))) << boxes.Messages()[0].text.toStdString();
    EXPECT_FALSE(f.NetworkMode);
    EXPECT_EQ(f.CurrentNetwork, nullptr);
    EXPECT_FALSE(store.IsStepOpen());
    ASSERT_TRUE(store.UndoStep());
    QString redo;
    ASSERT_TRUE(store.GetRedoCaption(redo));
    // A later edit is a step of its own, not part of the calculation's.
    ASSERT_TRUE(store.RedoStep());
    ASSERT_TRUE(SetOperatingMode(*CurrentProjektOptions, store, Sample::Winter));
    QString undo;
    ASSERT_TRUE(store.GetUndoCaption(undo));
    // Had the failed calculation left its step open, the change back to winter would have been
    // joined to it and would carry the calculation's caption.
    EXPECT_NE(undo, LangText(QStringLiteral("IDS_SSNETWORKCALCULATION")));
    ASSERT_TRUE(store.UndoStep());
    // One undo takes back only the change to winter, so the project is in summer mode again.
    EXPECT_TRUE(mode());
}

TEST_F(NetworkModeTest, ARefusedNetworkOpensTheErrorWindowAndStoresNothing) {
    TMainForm& f = Start();
    // Without the living room the kitchen is a dead end: the check refuses the network.
    Calculate([](TNetworkModifyForm& d) {
        d.DisabledPointNames->addItem(QStringLiteral("Nappali"));
        return true;
    });
    // Unlike a cancelled dialog, a refused network leaves the mode on: the network is kept so that
    // its messages can be worked through, but no result tables open.
    EXPECT_TRUE(f.NetworkMode);
    EXPECT_TRUE(f.CalculateAction->isChecked());
    EXPECT_TRUE(Windows<TNetworkPointsTableViewForm>().isEmpty());
    EXPECT_TRUE(Windows<TNetworkSectionsTableViewForm>().isEmpty());
    ASSERT_EQ(Windows<TErrorMDIForm>().size(), 1);
    TErrorMDIForm& errors = *Windows<TErrorMDIForm>()[0];
    ASSERT_TRUE(errors.SelectCode(GlobalErrorCode::DeadEnd));
    ASSERT_EQ(errors.ItemsView->RowCount(), 1);
    EXPECT_EQ(errors.ItemsView->CellText(0, 0), QStringLiteral("Konyha ablak"));
    EXPECT_TRUE(errors.windowTitle().contains(QStringLiteral("[1]"))) << errors.windowTitle().toStdString();
    EXPECT_FALSE(f.CurrentNetwork->StoreResults());
    EXPECT_FALSE(f.CurrentNetwork->Calculate());
    // Recalculation cannot store results of the refused network either.
    f.RecalcEnabled->setChecked(true);
    f.RecalcEnabled->trigger();
    for (const TGrafDBItem& e : GrafDBItems()) EXPECT_EQ(e.Item->GetHydraulic()->Volume, 0);

    // A double-click on the check's message opens its section; the edit is stored though nothing was
    // calculated.
    auto comment = [](const QString& name) {
        TDataModuleForm* store = OpenProjectStore();
        std::vector<Reference> refs;
        store->ListTables(TNormalSection::ItemKind, refs);
        for (const Reference& r : refs) {
            if (r.name != name || !store->FindTable(TNormalSection::ItemKind, r.key, r.name)) continue;
            TNormalSection s;
            s.SetNameAndId(store->CurrentName(), store->CurrentId());
            EXPECT_TRUE(s.LoadFromProject(*store));
            return s.Comment;
        }
        // Returned when no section of that name can be found, a text that none of the comments
        // expected below equals.
        return QStringLiteral("(none)");
    };
    // Static, so the hook can use it without a capture and it remains valid for as long as the
    // hook is installed. It also survives a repeated run of the test, hence the clearing.
    static QStringList edited;
    edited.clear();
    SetSectionDialogHook([](TNormalSection& s, QObject*) {
        edited << s.GetName();
        // The number grows with each edit, so the second comment stored differs from the first and
        // proves that the later edit was stored as well.
        s.Comment = QStringLiteral("Zsákutca ") + QString::number(edited.size());
        return true;
    });
    ASSERT_TRUE(errors.ItemsView->SelectData(errors.ItemsView->RowData(0)));
    errors.ItemModify();
    EXPECT_EQ(edited, QStringList({"Konyha ablak"}));
    EXPECT_EQ(comment(QStringLiteral("Konyha ablak")), QStringLiteral("Zsákutca 1"));

    f.CalculateAction->trigger();  // off: no dialog
    EXPECT_FALSE(f.NetworkMode);
    EXPECT_TRUE(f.MdiArea->subWindowList().isEmpty());
    // The messages stay and still lead to their sections, now through the project store.
    ASSERT_FALSE(TGlobalMessages::Instance().Items.empty());
    // With the network gone, the messages must no longer point at its sections; a pointer kept
    // here would lead to destroyed objects on the next double-click.
    for (const TGlobalErrorItem& m : TGlobalMessages::Instance().Items) EXPECT_EQ(m.Extra, nullptr);
    f.ErrorAction->trigger();
    ASSERT_EQ(Windows<TErrorMDIForm>().size(), 1);
    TErrorMDIForm& again = *Windows<TErrorMDIForm>()[0];
    ASSERT_TRUE(again.SelectCode(GlobalErrorCode::DeadEnd));
    ASSERT_EQ(again.ItemsView->RowCount(), 1);
    ASSERT_TRUE(again.ItemsView->SelectData(again.ItemsView->RowData(0)));
    again.ItemModify();
    EXPECT_EQ(edited, QStringList({"Konyha ablak", "Konyha ablak"}));
    EXPECT_EQ(comment(QStringLiteral("Konyha ablak")), QStringLiteral("Zsákutca 2"));
    InstallSectionEditor();
    // The store holds no results of the refused network.
    TNormalSection shaft;
    TDataModuleForm* store = OpenProjectStore();
    std::vector<Reference> refs;
    store->ListTables(TNormalSection::ItemKind, refs);
    for (const Reference& r : refs) {
        ASSERT_TRUE(store->FindTable(TNormalSection::ItemKind, r.key, r.name));
        TNormalSection s;
        s.SetNameAndId(store->CurrentName(), store->CurrentId());
        ASSERT_TRUE(s.LoadFromProject(*store));
        // Covers every section, including the one edited twice above: storing an edit must not
        // bring any flow into a project whose network was refused.
        EXPECT_EQ(s.Hydraulic.Volume, 0) << r.name.toStdString();
    }
}

TEST_F(NetworkModeTest, ACalculationCutShortIsMarkedInTheTablesAndListed) {
    {
        Registry reg;
        ASSERT_TRUE(OpenProgramSubKey(reg, QStringLiteral("DEBUG")));
        // The limit is in the registry before the program starts and calculates. Stopping after
        // one update leaves the loop flows short of balance, which is the state this test needs.
        reg.WriteInteger(QStringLiteral("CountMax"), 1);  // one update of the loop flows, then stop
        reg.Flush();
    }
    TMainForm& f = Start();
    Calculate();
    ASSERT_TRUE(f.NetworkMode);
    ASSERT_EQ(Windows<TNetworkSectionsTableViewForm>().size(), 1);
    EXPECT_FALSE(f.CurrentNetwork->Converged());
    const QString mark = LangText(QStringLiteral("IDS_NOTCONVERGED"));
    EXPECT_TRUE(Windows<TNetworkSectionsTableViewForm>()[0]->windowTitle().endsWith(mark));
    EXPECT_TRUE(Windows<TNetworkPointsTableViewForm>()[0]->windowTitle().endsWith(mark));
    // Here the error window comes up beside the result tables, whereas a refused network shows the
    // error window alone.
    ASSERT_EQ(Windows<TErrorMDIForm>().size(), 1);
    TErrorMDIForm& errors = *Windows<TErrorMDIForm>()[0];
    ASSERT_TRUE(errors.SelectCode(CalcMessageCode::NotConverged));
    EXPECT_EQ(errors.ItemsView->RowCount(), 1);
    // The values shown are finite numbers.
    for (const auto& [name, flow] : ShownFlows(*Windows<TNetworkSectionsTableViewForm>()[0])) {
        bool ok = false;
        QString(flow).replace(',', '.').toDouble(&ok);
        EXPECT_TRUE(ok) << name.toStdString() << " " << flow.toStdString();
    }
    // Another interface language reaches the open result windows.
    languages->SetLanguage(QStringLiteral("English"));
    f.ApplyProgramOptions();
    // Only the beginning is compared, because the title goes on with further text, such as the
    // mark for a calculation that did not converge.
    EXPECT_TRUE(Windows<TNetworkSectionsTableViewForm>()[0]->windowTitle().startsWith(
        LangText(QStringLiteral("IDS_BV_NETWORKSECTIONSPART+0"))));
    EXPECT_EQ(Windows<TNetworkSectionsTableViewForm>()[0]->windowTitle().left(7), QStringLiteral("Results"));
    f.CalculateAction->trigger();
}

TEST_F(NetworkModeTest, TheGraphCommandCreatesAndOpensAViewThatIsStoredWhenTheModeEnds) {
    TMainForm& f = Start();
    Calculate();
    ASSERT_TRUE(f.NetworkMode);
    ASSERT_TRUE(f.NetworkGraf->isEnabled());
    WhenModal([](QWidget* w) {
        auto* list = qobject_cast<TNewNetworkGrafForm*>(w);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->ViewNames->count(), 0);
        // The second handler is registered from within the first, because the name dialog opens on
        // top of the list while NewButtonClick() is still running.
        WhenModal([](QWidget* w2) {
            auto* name = qobject_cast<TNewGroupForm*>(w2);
            ASSERT_NE(name, nullptr);
            name->Name->setText(QStringLiteral("Ház"));
            name->OKClick();
        });
        list->NewButtonClick();
    });
    f.NetworkGraf->trigger();
    ASSERT_EQ(Windows<TNetworkGrafViewForm>().size(), 1);
    TNetworkGrafViewForm& view = *Windows<TNetworkGrafViewForm>()[0];
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Ház"));
    EXPECT_EQ(view.Network(), f.CurrentNetwork);
    TPictItem label;
    label.Type = GrafLabel::Points;
    label.ID = QStringLiteral("Nappali");
    // The label is added only to the open view. It reaches the project when the window closes,
    // which the end of the test checks.
    view.ViewInfo().AddLabel(label);

    // Listed again: the open view can be neither renamed nor deleted; opened again, its one window comes
    // to the front instead of a second copy whose stale labels would be stored over these.
    f.MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(Windows<TNetworkSectionsTableViewForm>()[0]->parentWidget()));
    ASSERT_NE(f.MdiArea->currentSubWindow()->widget(), &view);
    WhenModal([](QWidget* w) {
        auto* list = qobject_cast<TNewNetworkGrafForm*>(w);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->SelectedName(), QStringLiteral("Ház"));
        EXPECT_FALSE(list->RenameButton->isEnabled());
        EXPECT_FALSE(list->DeleteButton->isEnabled());
        list->OKClick();
    });
    f.NetworkGraf->trigger();
    ASSERT_EQ(Windows<TNetworkGrafViewForm>().size(), 1);
    EXPECT_EQ(f.MdiArea->currentSubWindow()->widget(), &view);

    f.CalculateAction->trigger();  // network mode ends: the view window closes and stores its view
    EXPECT_TRUE(Windows<TNetworkGrafViewForm>().isEmpty());
    TDataModuleForm* store = OpenProjectStore();
    // The record is looked up by kind, root owner and name, then loaded into a new object, so the
    // label found was read from the store and not from the closed window.
    ASSERT_TRUE(store->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QStringLiteral("Ház")));
    TGrafViewInfo stored;
    ASSERT_TRUE(stored.LoadFromProject(store));
    ASSERT_EQ(stored.LabelCount(), 1);
    EXPECT_EQ(stored.GetLabel(0)->ID, QStringLiteral("Nappali"));
}
