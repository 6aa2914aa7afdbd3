// The import of device XML sources: the frame elements (reset, includes), the counts of the report, and the
// faults it must survive: include cycles, malformed files, items that fail to read or to store.
#include "Devicedbfixture.h"

#include "devicedb/Devicedbimport.h"
#include "devicedb/Mediumitem.h"

#include <QDir>
#include <QFile>

namespace {

// A medium element with the given name (and an optional security code).
QByteArray Medium(const QString& name, const QString& extra = {}) {
    return QStringLiteral("<TermaxoDBMedium Type=\"air\"><ItemHeader><Date><Year>2024</Year><Month>1</Month><Day>15</Day></Date>"
                          "<ItemPath>Media</ItemPath>"
                          "<ItemName>%1</ItemName>%2</ItemHeader><TempMin>-30</TempMin><TempMax>80</TempMax>"
                          "</TermaxoDBMedium>")
        .arg(name, extra)
        .toUtf8();
}

class DeviceImport : public DeviceStoreFixture {
protected:
    QString Write(const QString& name, const QByteArray& body) {
        const QString file = dir.filePath(QStringLiteral("src/") + name);
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TermaxoDB>\n" + body + "\n</TermaxoDB>\n");
        return file;
    }
    bool Live(const QString& name) { return store->FindTable(kMediumType, name); }
    TDeviceImportReport Import(const QStringList& files, DeviceOverwriteQuestion ask = {}) {
        TDeviceImport import(*store, std::move(ask));
        for (const QString& f : files) import.AddFile(f);
        files_ = (import.Run(), import.Files());
        return import.Report();
    }
    QStringList files_;
};

TEST_F(DeviceImport, ResetAndIncludesFollowTheFileOrder) {
    // An item of an earlier load goes with the reset; the include (written with a backslash) is read after
    // the chosen files, relative to the including file's folder.
    ASSERT_EQ(Import({Write("old.xml", Medium("Old"))}).Stored, 1);
    const QString main = Write("main.xml", "<DBReset/>" + Medium("A") + "<DBReset></DBReset>" + Medium("B") +
                                               "<DBInclude>sub\\more.xml</DBInclude>");
    Write("sub/more.xml", Medium("C"));
    const QString second = Write("second.xml", Medium("D"));
    const TDeviceImportReport r = Import({main, second});
    EXPECT_EQ(files_, (QStringList{main, second, dir.filePath("src/sub/more.xml")}));
    EXPECT_EQ(r.Read, 4);
    EXPECT_EQ(r.Stored, 4);
    EXPECT_EQ(r.Failed, 0);
    EXPECT_EQ(r.Files, 3);
    EXPECT_TRUE(r.Problems.isEmpty()) << r.Problems.join("\n").toStdString();
    // The self-closing reset did nothing, the full one dropped A and the earlier load's item.
    EXPECT_FALSE(Live("Old"));
    EXPECT_FALSE(Live("A"));
    EXPECT_TRUE(Live("B") && Live("C") && Live("D"));
}

TEST_F(DeviceImport, IncludeCyclesAreReportedAndNeverLooped) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> files;  // the first is chosen
        int reads;                                          // files read
    };
    const Case cases[] = {
        {"itself", {{"a.xml", Medium("A") + "<DBInclude>a.xml</DBInclude>"}}, 1},
        {"through another", {{"a.xml", Medium("A") + "<DBInclude>b.xml</DBInclude>"},
                             {"b.xml", Medium("B") + "<DBInclude>./a.xml</DBInclude>"}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList written;
        for (const auto& [name, body] : c.files) written << Write(name, body);
        const TDeviceImportReport r = Import({written.first()});
        EXPECT_EQ(r.Files, c.reads);
        ASSERT_EQ(r.Problems.size(), 1);
        EXPECT_TRUE(r.Problems[0].contains(QStringLiteral("a.xml"))) << r.Problems[0].toStdString();
        EXPECT_EQ(r.Stored, c.reads);
    }
    // The same file included by two files is no cycle: it is read twice.
    const QString shared = Write("shared.xml", Medium("S"));
    Write("x.xml", "<DBInclude>shared.xml</DBInclude>");
    const TDeviceImportReport r = Import({dir.filePath("src/x.xml"), shared});
    EXPECT_TRUE(r.Problems.isEmpty());
    EXPECT_EQ(r.Files, 3);
}

TEST_F(DeviceImport, MalformedFilesAndBadItemsAreReportedWithTheirPlace) {
    // A bad item (no name) is reported with its line and the scan goes on; a malformed document keeps the
    // items before its fault, names its line, and the next file is still read.
    const QString bad = Write("bad.xml", Medium("First") + "\n" + Medium("") + "\n" + Medium("Second") +
                                             "\n<Broken></Wrong>\n" + Medium("Never"));
    const QString next = Write("next.xml", Medium("Next") + "<DBInclude>/dev/zero</DBInclude>");
    const TDeviceImportReport r = Import({bad, next, dir.filePath("src/missing.xml")});
    EXPECT_EQ(r.Stored, 3);
    EXPECT_EQ(r.Failed, 1);
    // An include that names a device is refused unread.
    ASSERT_EQ(r.Problems.size(), 4) << r.Problems.join("\n").toStdString();
    EXPECT_TRUE(r.Problems[3].endsWith(QStringLiteral("/dev/zero")));
    EXPECT_TRUE(r.Problems[0].contains(QStringLiteral("bad.xml (4)"))) << r.Problems[0].toStdString();
    EXPECT_TRUE(r.Problems[1].contains(QStringLiteral("bad.xml")) && r.Problems[1].contains(QStringLiteral("(6:")))
        << r.Problems[1].toStdString();
    EXPECT_TRUE(r.Problems[2].endsWith(QStringLiteral("missing.xml")));
    EXPECT_TRUE(Live("First") && Live("Second") && Live("Next"));
    EXPECT_FALSE(Live("Never"));
}

TEST_F(DeviceImport, AFailedStoreLeavesNoLiveEntryAndOverwritesAreAsked) {
    DeviceDBUseChecksum = true;
    const TDeviceImportReport r = Import({Write("code.xml", Medium("Coded", "<SecurityCode>1</SecurityCode>"))});
    EXPECT_EQ(r.Failed, 1);
    EXPECT_EQ(r.Stored, 0);
    EXPECT_FALSE(Live("Coded"));
    EXPECT_TRUE(store->Directory().empty() || store->Directory().front().IsDeleted());
    DeviceDBUseChecksum = false;

    const QString file = Write("m.xml", Medium("M"));
    ASSERT_EQ(Import({file}).Stored, 1);
    std::vector<QString> asked;
    const TDeviceImportReport again = Import({file}, [&](const QString& path, const QString& name) {
        asked.push_back(path + "|" + name);
        return false;
    });
    EXPECT_EQ(asked, (std::vector<QString>{"Media|M"}));
    EXPECT_EQ(again.Read, 1);
    EXPECT_EQ(again.Skipped, 1);
    EXPECT_TRUE(Live("M"));
}

}  // namespace
