// The project XML document: the sample project written out and read into a new project comes back entry by
// entry; the import takes any document element, skips unknown elements, names what it could not store and
// closes its step on every path.
#include "app/Projectxml.h"

#include "calc/Network.h"
#include "foundation/Mymemorystream.h"
#include "platform/Exception.h"
#include "platform/Safefile.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"
#include "project/Newprojekt.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"
#include "project/Section.h"
#include "results/Grafviewinfo.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

namespace {
// Every live entry of the kinds an export carries: (kind, group path, name) -> record bytes.
using Entries = std::map<std::tuple<int, QString, QString>, QByteArray>;

// Takes a snapshot of the store that can be compared with that of another project. Entries are
// keyed by their group path instead of the numeric group key, so two projects match even if their
// groups were numbered differently.
Entries EntriesOf(TDataModuleForm& store) {
    Entries out;
    // Each pair is an entry kind and the kind of the groups it is filed under. Points, for
    // example, are kind 77 in groups of kind 76. A 0 means the kind has no groups, and its path
    // stays empty.
    const std::pair<int16_t, int16_t> kinds[] = {{51, 50}, {77, 76}, {101, 0}, {60, 0}, {TGrafViewInfo::RecordKind, 0}};
    for (auto [kind, groupKind] : kinds) {
        std::vector<Reference> list;
        store.ListTables(kind, list);
        for (const Reference& r : list) {
            // ReadTable takes no key: it reads the entry that FindTable has just selected, so the
            // two calls must stay in this order.
            EXPECT_TRUE(store.FindTable(kind, r.key, r.name));
            MyMemoryStream s;
            store.ReadTable(s);
            const QString path = groupKind ? store.GetGroupPath(groupKind, r.key, QStringLiteral("\\")) : QString();
            out[{kind, path, r.name}] = s.Data();
        }
    }
    return out;
}

// Keeps a store together with the data and options loaded from it. The export and import take all
// three, since data and options are passed as objects in memory beside the store.
struct OpenStore {
    std::unique_ptr<TDataModuleForm> store;
    TProjektData data;
    TProjektOptions options{false};
};

OpenStore Open(const QString& folder, const QString& name, bool create) {
    OpenStore o;
    o.store = std::make_unique<TDataModuleForm>(folder + QLatin1Char('/'), name, create, WriteNewProjectRecords);
    // These are EXPECT checks because a fatal ASSERT returns without a value, which does not
    // compile in a function that returns an OpenStore.
    EXPECT_TRUE(o.data.LoadFromProject(o.store.get()));
    EXPECT_TRUE(o.options.LoadFromProject(o.store.get()));
    return o;
}

class ProjectXml : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The tests add entries to the sample, so they work on a copy in the temporary folder and
        // the shipped file stays unchanged.
        ASSERT_TRUE(QFile::copy(SourceDir() + QStringLiteral("/examples/Minta.kvo"), dir.filePath("Minta.kvo")));
        // QFile::copy carries the permissions over. If the source tree is read-only, the copy
        // would be too, and the store could not write to it.
        QFile::setPermissions(dir.filePath("Minta.kvo"), QFile::ReadOwner | QFile::WriteOwner);
    }
    QTemporaryDir dir;
    ScriptedMessageBoxes boxes;
};
}  // namespace

// Stores a graph view with labels and changed settings in the top group, as the view list creates one.
void AddGraphView(TDataModuleForm& store, const QString& name) {
    // The fields get a spread of distinct values, among them a negative coordinate, backslashes
    // and characters outside ASCII, so that one lost or altered on the way through the XML shows
    // up in the record bytes.
    TGrafViewInfo view;
    view.MetafileName = QStringLiteral("C:\\rajz\\alaprajz.emf");
    view.SetEnlargementIndex(3);
    view.FontSize = 14;
    view.WithFrame = 1;
    view.GetViewOptions(1).Enabled = 0;
    view.GetViewOptions(0).Color = 0x0000FF;
    TPictItem section;
    section.ID = QString::fromUtf8("S1 # P1\u2014P2");
    section.x = 120;
    section.y = -4;
    section.Angle = 90;
    section.Options = 2;
    view.AddLabel(section);
    // Only the type and ID are set here, so this label also carries default values through the
    // export.
    TPictItem point;
    point.Type = 1;
    point.ID = QStringLiteral("P1");
    view.AddLabel(point);
    // Creating, finding and saving belong together: SaveToProject is given no name and writes to
    // the entry that FindTable selected.
    store.CreateTableItem(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, name);
    ASSERT_TRUE(store.FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, name));
    ASSERT_TRUE(view.SaveToProject(&store));
}

TEST_F(ProjectXml, TheSampleComesBackEntryByEntryAndASecondImportReplaces) {
    OpenStore sample = Open(dir.path(), QStringLiteral("Minta.kvo"), false);
    AddGraphView(*sample.store, QString::fromUtf8("Földszint"));
    // A second view keeps the defaults.
    sample.store->CreateTableItem(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QStringLiteral("Empty"));
    ASSERT_TRUE(sample.store->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QStringLiteral("Empty")));
    ASSERT_TRUE(TGrafViewInfo().SaveToProject(sample.store.get()));
    // Taken after both views are stored, so that they belong to what the copy must reproduce.
    const Entries expected = EntriesOf(*sample.store);
    ASSERT_EQ(std::count_if(expected.begin(), expected.end(),
                            [](const auto& e) { return std::get<0>(e.first) == TGrafViewInfo::RecordKind; }),
              2);
    // Guards the comparison below: two nearly empty snapshots would also be equal and prove
    // nothing.
    ASSERT_GT(expected.size(), 20u);
    const QByteArray xml = ProjectXmlBytes(*sample.store, sample.data, sample.options);
    EXPECT_TRUE(xml.contains("<Vistrel32Project>"));
    // The space after the name limits the count to opening tags with attributes, so closing tags
    // are not counted. The view with default settings must be written as well, which makes two.
    EXPECT_EQ(xml.count("<GrafViewInfo "), 2);

    OpenStore copy = Open(dir.path(), QStringLiteral("Copy.kvo"), true);
    // Measured after the project is opened, so that only steps added by the import count.
    const size_t undoBefore = copy.store->UndoList().size();
    TProjectXmlImport result = ImportProjectXml(xml, *copy.store, copy.data, copy.options);
    EXPECT_TRUE(result.failed.isEmpty()) << result.failed.join('\n').toStdString();
    EXPECT_FALSE(copy.store->IsStepOpen());
    EXPECT_EQ(copy.store->UndoList().size(), undoBefore + 1);  // one step

    EXPECT_EQ(EntriesOf(*copy.store), expected);
    EXPECT_EQ(copy.data, sample.data);
    EXPECT_EQ(copy.options.SaveToRecord(), sample.options.SaveToRecord());
    // The project data and options are in the store, not only in memory.
    TProjektData storedData;
    TProjektOptions storedOptions(false);
    ASSERT_TRUE(storedData.LoadFromProject(copy.store.get()));
    ASSERT_TRUE(storedOptions.LoadFromProject(copy.store.get()));
    EXPECT_EQ(storedData, sample.data);
    EXPECT_EQ(storedOptions.SaveToRecord(), sample.options.SaveToRecord());

    // A second import replaces every item and option instead of adding to them.
    result = ImportProjectXml(xml, *copy.store, copy.data, copy.options);
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(EntriesOf(*copy.store), expected);
    EXPECT_EQ(copy.options.SaveToRecord(), sample.options.SaveToRecord());
}

TEST_F(ProjectXml, TheOptionsTravelWholeWhileTheSettingsFileStaysAsItWas) {
    TProjektOptions options(false);
    options.pOut = 98.5f;
    options.tOut = -12.5f;
    options.tTunnel = 7;
    TOperatingMode mode;
    mode.Name = QStringLiteral("Winter");
    mode.ID = 3;
    // A temperature that belongs to the mode, under a standard name. It must travel in the project
    // XML but stay out of the settings file checked at the end.
    mode.AddTemperature(TTemperatureSymbol(TProjektOptions::StandardTemperatureModeName(0), -18));
    options.OperatingModes.push_back(mode);
    options.TemperatureSymbols.emplace_back(QStringLiteral("Attic"), 4.5f);

    QTemporaryDir folder;
    OpenStore target = Open(folder.path(), QStringLiteral("T.kvo"), true);
    // The local options are exported, not those of the target. The target can therefore only get
    // these values through the import.
    const QByteArray xml = ProjectXmlBytes(*target.store, target.data, options);
    ImportProjectXml(xml, *target.store, target.data, target.options);
    EXPECT_EQ(target.options.SaveToRecord(), options.SaveToRecord());

    // The settings file keeps its form: no pressure, no standard temperatures, no mode temperatures.
    const QByteArray settings = options.SettingsFileBytes();
    EXPECT_FALSE(settings.contains("pOut"));
    EXPECT_FALSE(settings.contains("tTunnel"));
    // The count covers every occurrence of the word, in closing tags too. The single one is the
    // user's own "Attic"; the -18 degrees of the mode would add another.
    EXPECT_EQ(settings.count("TemperatureSymbol"), 1);
}

TEST_F(ProjectXml, AnyDocumentElementUnknownElementsSkippedFailuresNamedInOneList) {
    QTemporaryDir folder;
    OpenStore target = Open(folder.path(), QStringLiteral("T.kvo"), true);
    // Too long for the store to accept as a name, so the import has to report it.
    const QString longName(70, QLatin1Char('x'));
    const QByteArray xml = QStringLiteral(
        "<Other>"
        "<Point x=\"1\" y=\"2\"><ItemHeader><ItemName>P1</ItemName><ItemPath>A\\B\\</ItemPath></ItemHeader></Point>"
        "<point x=\"1\" y=\"2\"><ItemHeader><ItemName>lower</ItemName><ItemPath></ItemPath></ItemHeader></point>"
        "<Point><ItemHeader><ItemName></ItemName><ItemPath></ItemPath></ItemHeader></Point>"
        "<Point><ItemHeader><ItemName>%1</ItemName><ItemPath></ItemPath></ItemHeader></Point>"
        "<HydraulicMakro><ItemHeader><ItemName></ItemName><ItemPath></ItemPath></ItemHeader></HydraulicMakro>"
        "<Network PressureOrigin1=\"12.5\"/>"
        "<GrafViewInfo FontSize=\"12\"><ViewName>Good</ViewName><PictItem ID=\"P1\"/></GrafViewInfo>"
        "<GrafViewInfo FontSize=\"big\"><ViewName>Damaged</ViewName></GrafViewInfo>"
        "<GrafViewInfo/>"
        "</Other>").arg(longName).toUtf8();
    // Of the nine elements, three are stored and five fail: the nameless point, the point with the
    // long name, the nameless makro, the damaged view and the empty view. The lower-case "point"
    // is in neither count, because an unknown element is skipped without a report.
    const TProjectXmlImport result = ImportProjectXml(xml, *target.store, target.data, target.options);
    EXPECT_EQ(result.stored, 3);  // the point, the network and the good view
    // Fatal, because the checks below index into the list. The failures come in document order, so
    // index 1 is the long name and index 3 the damaged view.
    ASSERT_EQ(result.failed.size(), 5) << result.failed.join('\n').toStdString();
    EXPECT_TRUE(result.failed[1].contains(longName));
    EXPECT_TRUE(result.failed[3].startsWith(QStringLiteral("GrafViewInfo \"Damaged\": ")))
        << result.failed[3].toStdString();
    EXPECT_TRUE(result.failed[4].startsWith(QStringLiteral("GrafViewInfo")));
    EXPECT_FALSE(target.store->IsStepOpen());

    // Asking for the path again yields the key of its innermost group, B. Finding P1 under that
    // key shows that the import filed the point in the groups its ItemPath names.
    const int32_t b = target.store->CreateGroupPath(76, QStringLiteral("A\\B\\"), QLatin1Char('\\'));
    EXPECT_TRUE(target.store->FindTable(77, b, QStringLiteral("P1")));
    std::vector<Reference> points;
    target.store->ListTables(77, points);
    EXPECT_EQ(points.size(), 1u);  // "point" is not "Point"
    TNetwork network;
    network.LoadFromProject(target.store.get());
    EXPECT_FLOAT_EQ(network.PressureOrigin1, 12.5f);
    std::vector<Reference> views;
    target.store->ListTables(TGrafViewInfo::RecordKind, views);
    ASSERT_EQ(views.size(), 1u);  // the damaged and the nameless view are not stored
    ASSERT_TRUE(target.store->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QStringLiteral("Good")));
    TGrafViewInfo good;
    ASSERT_TRUE(good.LoadFromProject(target.store.get()));
    EXPECT_EQ(good.FontSize, 12);
    // Fatal, so that label 0 is only read when it exists.
    ASSERT_EQ(good.LabelCount(), 1);
    EXPECT_EQ(good.GetLabel(0)->ID, QStringLiteral("P1"));
}

TEST_F(ProjectXml, AMalformedDocumentChangesNothingAndOpensNoStep) {
    QTemporaryDir folder;
    OpenStore target = Open(folder.path(), QStringLiteral("T.kvo"), true);
    const size_t undoBefore = target.store->UndoList().size();
    // A QByteArray is taken as the document itself, while the QString passed further down is the
    // path of a file to read. Both forms must throw without touching the undo list.
    EXPECT_THROW(ImportProjectXml(QByteArray("<Vistrel32Project><Point>"), *target.store, target.data,
                                  target.options),
                 Exception);
    EXPECT_FALSE(target.store->IsStepOpen());
    EXPECT_EQ(target.store->UndoList().size(), undoBefore);
    EXPECT_THROW(ImportProjectXml(folder.filePath("missing.xml"), *target.store, target.data, target.options),
                 Exception);
    // Broken, and nested deeper than any export: each refused naming the file, before a step opens.
    const QByteArray deep = "<Vistrel32Project>" + QByteArray("<Point>").repeated(20000) + "</Vistrel32Project>";
    const std::pair<QByteArray, const char*> bad[] = {{"<Vistrel32Project>\n<Point></Vistrel32Project>", "(2:"},
                                                      {deep, "more than 256 levels"}};
    for (const auto& [bytes, detail] : bad) {
        const QString file = folder.filePath("bad.xml");
        SafeWriteFile(file, bytes);
        // A plain try block instead of EXPECT_THROW, because the message has to be examined too.
        // Getting past the import without an exception is itself a failure.
        try {
            ImportProjectXml(file, *target.store, target.data, target.options);
            ADD_FAILURE() << detail;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String(detail))) << e.Message().toStdString();
        }
        EXPECT_EQ(target.store->UndoList().size(), undoBefore);
    }
}

TEST_F(ProjectXml, WithoutAStoredNetworkTheDefaultsAreExported) {
    QTemporaryDir folder;
    OpenStore target = Open(folder.path(), QStringLiteral("T.kvo"), true);
    const QByteArray xml = ProjectXmlBytes(*target.store, target.data, target.options);
    // The trailing space asks for a Network element with attributes, so the default values have to
    // be written out, not just an empty tag.
    EXPECT_TRUE(xml.contains("<Network "));
    EXPECT_TRUE(xml.contains("<ProjektData"));
}

TEST_F(ProjectXml, NonFiniteAndLargeValuesComeBackAndAnUnreadableItemIsNamed) {
    QTemporaryDir folder;
    OpenStore source = Open(folder.path(), QStringLiteral("S.kvo"), true);
    // A diverged calculation leaves such results on a section: NaN, infinities, a mass flow beyond float.
    struct Case {
        const char* name;
        double volume;
        float loss;
    };
    // 1e40 is beyond the float range, which ends near 3.4028e38, so it only survives if the volume
    // stays a double all the way. The loss of 3.4e38 lies just inside that range.
    const Case cases[] = {
        {"nan", std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()},
        {"inf", std::numeric_limits<double>::infinity(), -std::numeric_limits<float>::infinity()},
        {"large", 1e40, 3.4e38f},
    };
    for (const Case& c : cases) {
        TNormalSection section;
        // The new entry's id goes into the section before it is saved, so the record and the entry
        // agree.
        const int32_t id = source.store->CreateTableItem(TDataModuleForm::KindSection, 0, c.name);
        section.SetNameAndId(c.name, id);
        section.Hydraulic.Volume = c.volume;
        section.Hydraulic.TotalPressureLoss = c.loss;
        ASSERT_TRUE(section.SaveToProject(*source.store));
    }
    source.options.tTunnel = std::numeric_limits<float>::infinity();
    // Taken before the damaged entry is added, since that one must not arrive in the copy.
    const Entries expected = EntriesOf(*source.store);

    // A record that cannot be read is left out and named.
    source.store->CreateTableItem(TDataModuleForm::KindSection, 0, QStringLiteral("damaged"));
    ASSERT_TRUE(source.store->FindTable(TDataModuleForm::KindSection, 0, QStringLiteral("damaged")));
    // These bytes do not form a readable section record. They are written directly to the entry
    // just found, because SaveToProject would only produce a valid one.
    source.store->WriteTable(MyMemoryStream(QByteArray::fromHex("0d000100ff7f")));
    source.store->Post();
    QStringList skipped;
    const QByteArray xml = ProjectXmlBytes(*source.store, source.data, source.options, &skipped);
    // The export goes on past the unreadable entry and reports it by element type and name,
    // leaving the other sections in the document.
    EXPECT_EQ(skipped, QStringList{QStringLiteral("NormalSection \"damaged\"")});
    EXPECT_TRUE(xml.contains("\"NAN\"")) << xml.toStdString();

    OpenStore copy = Open(folder.path(), QStringLiteral("C.kvo"), true);
    const TProjectXmlImport result = ImportProjectXml(xml, *copy.store, copy.data, copy.options);
    EXPECT_TRUE(result.failed.isEmpty()) << result.failed.join('\n').toStdString();
    Entries imported = EntriesOf(*copy.store);
    // The source never stored a network, but the export writes the defaults and the import stores
    // them. The copy thus has one entry of kind 60 more than the source, which is removed before
    // comparing.
    std::erase_if(imported, [](const auto& e) { return std::get<0>(e.first) == 60; });  // the default network
    // Compares record bytes, not numbers: NaN is unequal even to itself, so comparing the values
    // would fail on a correct copy.
    EXPECT_EQ(imported, expected);
    EXPECT_EQ(copy.options.SaveToRecord(), source.options.SaveToRecord());
}
