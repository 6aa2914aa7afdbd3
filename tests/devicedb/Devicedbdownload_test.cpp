// The archive download: the in-memory zip reader and its checks, the HTTP fetch against a server on
// 127.0.0.1 with its failures, and the loading of chosen entries into the device database.
#include "Devicedbfixture.h"
#include "Localhttpserver.h"
#include "Zipbuilder.h"

#include "devicedb/Devicedbdownload.h"
#include "devicedb/Ziparchive.h"
#include "platform/Exception.h"

namespace {
// Builds a device XML source holding one item. Both texts go in unescaped, so a caller can pass a
// faulty element as the body, and the default body gives two valid temperatures. The two-argument
// arg() fills both places in one pass, so a percent sign in the name is not taken for a
// placeholder.
QByteArray Medium(const QString& name, const QString& body = QStringLiteral("<TempMin>-30</TempMin><TempMax>80</TempMax>")) {
    return QStringLiteral("<TermaxoDB><TermaxoDBMedium Type=\"air\"><ItemHeader><Date><Year>2024</Year><Month>1</Month>"
                          "<Day>15</Day></Date><ItemPath>Media</ItemPath><ItemName>%1</ItemName></ItemHeader>%2"
                          "</TermaxoDBMedium></TermaxoDB>")
        .arg(name, body)
        .toUtf8();
}

// The message of the exception the call raises ("" when it raises none).
template <typename F>
QString Raised(F&& f) {
    // Only Exception is caught. Any other type leaves the helper and fails the test, and an
    // Exception with an empty message would look like no exception at all.
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}
}  // namespace

TEST(ZipArchive, ListsAndExtractsStoredAndDeflatedEntries) {
    const QByteArray big(5000, 'x');
    // The seconds are even because zip times count in steps of two seconds; 59 would not come back
    // unchanged.
    const QByteArray zip = MakeZip({{"a/", {}, {}, false}, {"a/b.xml", "<b/>"}, {"c (1).xml", big, QDateTime(QDate(2020, 2, 29), QTime(23, 59, 58)), false},
                                    {"ű.xml", "<u/>"}});
    TZipArchive archive(zip);
    ASSERT_EQ(archive.Count(), 4);
    EXPECT_TRUE(archive.EntryAt(0).IsFolder);
    EXPECT_EQ(archive.EntryAt(1).Name, "a/b.xml");
    EXPECT_EQ(archive.EntryAt(2).Modified, QDateTime(QDate(2020, 2, 29), QTime(23, 59, 58)));
    EXPECT_EQ(archive.EntryAt(3).Name, QStringLiteral("ű.xml"));
    EXPECT_EQ(archive.Extract(1), "<b/>");
    EXPECT_EQ(archive.Extract(2), big);
    EXPECT_EQ(archive.Extract(3), "<u/>");
    EXPECT_FALSE(Raised([&] { archive.Extract(0); }).isEmpty());  // a folder has no data
}

TEST(ZipArchive, DamagedOrOversizedDataIsRefusedWithAMessage) {
    struct Case {
        const char* what;
        ZipEntrySpec entry;
    } cases[] = {
        {"wrong CRC, deflated", {"x.xml", QByteArray(300, 'a'), {}, true, 1}},
        {"wrong CRC, stored", {"x.xml", QByteArray(300, 'a'), {}, false, 1}},
        {"inflates to more than stated", {"x.xml", QByteArray(300, 'a'), {}, true, 0, 100}},
        {"inflates to less than stated", {"x.xml", QByteArray(300, 'a'), {}, true, 0, 400}},
        {"larger than an entry may be", {"x.xml", QByteArray(2000, 'a')}},
    };
    TZipArchive::Limits limits;
    // The 300-byte entries, and the false sizes of 100 and 400, stay below this limit, so only the
    // 2000-byte entry can fail because of it.
    limits.MaxEntrySize = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened outside Raised: these archives must open without complaint, and the fault must
        // show only when the entry is extracted.
        TZipArchive archive(MakeZip({c.entry}), limits);
        EXPECT_TRUE(Raised([&] { archive.Extract(0); }).contains("x.xml"));
    }
    // Not an archive, a truncated one, and one with more entries than allowed are refused at opening.
    const QByteArray good = MakeZip({{"a.xml", "<a/>"}, {"b.xml", "<b/>"}});
    // The first has a local header signature with nothing valid behind it, the second has lost its
    // last 10 bytes, where a zip keeps its end record, and the third is empty.
    for (const QByteArray& bad : {QByteArray("PK\3\4 not really"), good.left(good.size() - 10), QByteArray()})
        EXPECT_FALSE(Raised([&] { TZipArchive archive(bad); }).isEmpty());
    // The archive holds two entries, and the message has to state that count.
    limits.MaxEntries = 1;
    EXPECT_TRUE(Raised([&] { TZipArchive archive(good, limits); }).contains("2"));
}

TEST(DatabaseArchiveUrl, OnlyHttpBasesAndPlainArchiveNames) {
    // The slash that ends the base is not doubled when the database folder is added.
    EXPECT_EQ(DatabaseArchiveUrl("https://example.org/vistrel/", "pelmarindax.zip").toString(),
              "https://example.org/vistrel/database/pelmarindax.zip");
    EXPECT_EQ(DatabaseArchiveUrl(" http://127.0.0.1:8080 ", "a.zip").toString(), "http://127.0.0.1:8080/database/a.zip");
    // A refusal is an invalid URL, not an exception. The names with a slash would point outside
    // the database folder or below it.
    for (const auto& [base, name] : std::initializer_list<std::pair<const char*, const char*>>{
             {"", "a.zip"}, {"ftp://host", "a.zip"}, {"file:///etc", "a.zip"}, {"http://host", "../secret"},
             {"http://host", "a/b.zip"}, {"http://host", ""}, {"http://host?x=1", "a.zip"}, {"host", "a.zip"}})
        EXPECT_FALSE(DatabaseArchiveUrl(base, name).isValid()) << base << " " << name;
}

TEST(DownloadArchive, FetchesTheBodyAndReportsEveryFailure) {
    LocalHttpServer server;
    server.body = MakeZip({{"a.xml", "<a/>"}});
    const QUrl url = DatabaseArchiveUrl(server.Base(), "pelmarindax.zip");
    TDownloadLimits limits;
    limits.TimeoutMs = 400;
    // Starts at -1 so that a progress callback that never runs cannot be mistaken for one that
    // reported 0 bytes.
    qint64 seen = -1;
    const std::optional<QByteArray> got = DownloadArchive(url, limits, [&](qint64 received, qint64) {
        seen = received;
        return true;
    });
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, server.body);
    EXPECT_EQ(server.requestPath, "/database/pelmarindax.zip");
    EXPECT_EQ(seen, server.body.size());

    struct Case {
        const char* what;
        int status;
        qint64 announced;
        bool answer;
        qint64 cap;
        const char* inMessage;
        bool headersOnly = false;
        int trickleMs = 0;
    } cases[] = {
        {"not found", 404, -1, true, 1 << 20, "404"},
        {"server error", 500, -1, true, 1 << 20, "500"},
        {"short read", 200, 100000, true, 1 << 20, "100000"},
        {"time-out", 200, -1, false, 1 << 20, "127.0.0.1"},
        {"announced larger than the cap", 200, 5000000, true, 1 << 20, "larger than 1 MB"},
        // Refused when the headers arrive, not when the idle time-out ends the wait for the body.
        {"announced larger, then silence", 200, 5000000, true, 1 << 20, "larger than 1 MB", true},
        {"body larger than the cap", 200, -1, true, 10, "10 bytes"},
        // Data keeps coming (never idle for the time-out), but the whole transfer has a deadline.
        {"one byte at a time", 200, -1, true, 1 << 20, "did not finish within", false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.status = c.status;
        server.announcedLength = c.announced;
        server.answer = c.answer;
        server.headersOnly = c.headersOnly;
        server.trickleMs = c.trickleMs;
        // The cap of 1 << 20 is 1048576 bytes: an announced 5000000 exceeds it, while the 100000
        // of the short read stays below and so fails for the missing data instead.
        limits.MaxArchiveSize = c.cap;
        // Works together with the 400 ms idle limit. A byte every 100 ms never trips that limit,
        // but the body is far longer than the seven or so bytes that fit into 700 ms. A silent
        // server reaches the idle limit first.
        limits.MaxTransferMs = 700;
        const QString message = Raised([&] { DownloadArchive(url, limits); });
        EXPECT_TRUE(message.contains(c.inMessage)) << message.toStdString();
    }
    // The loop leaves the settings of its last row behind, including the slow sending, so the
    // cancel case sets its own and does not depend on the order of the rows.
    server.headersOnly = false;
    server.trickleMs = 0;
    // A cancel gives nothing and no message.
    server.status = 200;
    server.announcedLength = -1;
    server.answer = true;
    limits.MaxArchiveSize = 1 << 20;
    // Holds a value beforehand, so finding it empty proves that the call returned and assigned
    // nothing.
    std::optional<QByteArray> cancelled = QByteArray("x");
    EXPECT_TRUE(Raised([&] { cancelled = DownloadArchive(url, limits, [](qint64, qint64) { return false; }); }).isEmpty());
    EXPECT_FALSE(cancelled.has_value());
}

class ZipEntryLoad : public DeviceStoreFixture {};

TEST_F(ZipEntryLoad, ChosenEntriesAreLoadedAndAFaultyOneIsPassedOver) {
    // Stored before the archive is loaded, to show that the DBReset in db/reset.xml does not clear
    // the database.
    ASSERT_EQ(ImportDeviceXml(*store, Medium("Kept")), 1);
    const QByteArray zip = MakeZip({
        {"db/one.xml", Medium("One")},
        {"db/reset.xml", "<TermaxoDB><DBReset></DBReset><DBInclude>other.xml</DBInclude></TermaxoDB>"},
        {"db/bad crc.xml", Medium("Bad"), {}, true, 1},
        {"db/notxml.xml", "this is < not xml"},
        {"db/badnumber.xml", Medium("BadNumber", "<TempMin>abc</TempMin>")},
        {"db/two.xml", Medium("Two")},
        {"db/unchosen.xml", Medium("Unchosen")},
    });
    TZipArchive archive(zip);
    TDownloadLimits limits;
    // Entry 6 is left out. The faulty entries 2 to 4 stand before entry 5, so finding "Two" shows
    // that loading goes on after a failure.
    const TDeviceImportReport r = LoadZipEntries(archive, {0, 1, 2, 3, 4, 5}, *store, limits);
    for (const char* name : {"Kept", "One", "Two"}) EXPECT_TRUE(store->FindTable(kMediumType, name)) << name;
    for (const char* name : {"Bad", "BadNumber", "Unchosen"}) EXPECT_FALSE(store->FindTable(kMediumType, name)) << name;
    // "One" and "Two"; "Kept" came in by another way and does not count.
    EXPECT_EQ(r.Stored, 2);
    const QString problems = r.Problems.join('\n');
    EXPECT_TRUE(problems.contains("db/bad crc.xml")) << problems.toStdString();
    EXPECT_TRUE(problems.contains("db/notxml.xml")) << problems.toStdString();
    EXPECT_TRUE(problems.contains("db/badnumber.xml") && problems.contains("<TempMin>")) << problems.toStdString();

    // The total of what the chosen entries inflate to is capped: the entries beyond it are not loaded.
    limits.MaxTotalSize = Medium("One").size() + 10;
    // The order of the indexes matters: entry 6 uses up the total before entry 0 is reached. "One"
    // is already stored from the first load, so the counts, not a lookup, show that it was passed
    // over this time.
    const TDeviceImportReport capped = LoadZipEntries(archive, {6, 0}, *store, limits);
    EXPECT_TRUE(store->FindTable(kMediumType, "Unchosen"));
    EXPECT_EQ(capped.Stored, 1);
    EXPECT_EQ(capped.Problems.size(), 1);
}
