// The update check and news against a small HTTP server on 127.0.0.1 inside the test: the first-run
// question, the requests and their fields, the once-a-day rule, versions and dates compared as such, and the
// time-out and size cap.
#include "app/Onlinecheck.h"

#include "app/Apptest.h"
#include "app/Programoptions.h"
#include "platform/Messagebox.h"
#include "platform/Registry.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QListWidget>
#include <gtest/gtest.h>

#include <map>

namespace {
// Answers POST requests by path; remembers each request's path and body. With silent set it reads and never
// answers.
class TinyHttpServer {
public:
    // Port 0 lets the system pick a free port; Address() then asks the server which one it got.
    TinyHttpServer() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // emptied each time.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // A request can arrive in pieces, so each connection collects its bytes here
                // across readyRead calls. The disconnected handler frees the buffer together with
                // the socket.
                auto* buffer = new QByteArray;
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                    delete buffer;
                    socket->deleteLater();
                });
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0) return;
                    const QByteArray head = buffer->left(end);
                    qsizetype length = 0;
                    // Splitting at the line feed leaves a carriage return on the line, which
                    // trimmed() takes off before the number is read. 15 is the length of
                    // "content-length:"; without such a header the body counts as empty.
                    for (const QByteArray& line : head.split('\n'))
                        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
                    // The 4 is the blank-line separator: with 200 bytes of headers and a length of
                    // 50, the request is complete at 254 bytes.
                    if (buffer->size() < end + 4 + length) return;
                    const QByteArray path = head.split(' ').value(1);
                    // Recorded before the silent check, so a request that gets no answer is still
                    // counted.
                    requests.push_back({QString::fromLatin1(path), head + "\r\n\r\n" + buffer->mid(end + 4, length)});
                    buffer->clear();
                    if (silent) return;
                    // A path without an entry in answers gets status 200 with an empty body.
                    const QByteArray body = answers[QString::fromLatin1(path)];
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // The socket closes only after the answer has been written out, and that in
                    // turn runs the disconnected handler.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString Address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

    QTcpServer server;
    std::map<QString, QByteArray> answers;
    std::vector<std::pair<QString, QByteArray>> requests;
    bool silent = false;
};

// RunOnlineCheck is not passed the options, so the fixture publishes them through
// TheProgramOptions. A test changes the options, scripts the boxes, calls Run and then looks at
// http.requests, boxes and the registry.
class OnlineCheck : public ::testing::Test {
protected:
    // The registry is cleared before the options are built, because their constructor reads it.
    void SetUp() override {
        ClearRegistry();
        options = std::make_unique<TProgramOptions>();
        TheProgramOptions = options.get();
        // One value per line: program name, newest version, and the lowest version that can still
        // be updated. The news answer alternates a date line and a text line.
        http.answers["/vercheck.php"] = "Pelmarindax\r\n2.10\r\n1.00\r\n";
        http.answers["/readnews.php"] = "2026-12-20\r\nold item\r\n2026-12-26\r\nSzép új hír\r\n";
    }
    // The global pointer is reset here, while the options still exist; the unique_ptr frees them
    // only when the fixture is destroyed.
    void TearDown() override {
        TheProgramOptions = nullptr;
        ClearRegistry();
    }
    void Run(const QDate& today = QDate(2026, 12, 26), TOnlineLimits limits = {}) {
        RunOnlineCheck({nullptr, QStringLiteral("2.09"), today, limits});
    }
    // Reads through a Registry of its own, so it sees what was stored and not what the options
    // hold in memory. "?" means the key could not be opened, "<missing>" that the value is not
    // there.
    static QString Stored(const char* name) {
        Registry reg;
        if (!OpenProgramKey(reg) || !reg.OpenKey(QStringLiteral("ProgramOptions"), true)) return QStringLiteral("?");
        return reg.ReadStringOr(QLatin1String(name), QStringLiteral("<missing>"));
    }
    TinyHttpServer http;
    std::unique_ptr<TProgramOptions> options;
    ScriptedMessageBoxes boxes;
};
}  // namespace

TEST(OnlineAnswers, VersionsAreComparedAsNumbersPartByPart) {
    // 2.9 is below 2.10 because 9 < 10, though as text or as a decimal it would be above. Absent
    // parts count as 0, spaces around are ignored, and "x" compares equal to 0.
    const struct {
        const char *a, *b;
        int sign;
    } cases[] = {{"2.9", "2.10", -1}, {"2.100", "2.10", 1}, {"2.10", "2.10", 0}, {"3", "2.99", 1},
                 {"2.10.1", "2.10", 1}, {"2.10", "2.10.0", 0}, {" 2.11 ", "2.10", 1}, {"x", "0", 0}};
    for (const auto& c : cases) {
        const int r = CompareVersions(QLatin1String(c.a), QLatin1String(c.b));
        // Only the sign of the result matters, so it is reduced to -1, 0 or 1 first.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    const QStringList answer = {"Pelmarindax", "2.10", "2.05"};
    EXPECT_EQ(AdviceFor(answer, QStringLiteral("2.00")), VersionAdvice::Install);  // below the update minimum
    EXPECT_EQ(AdviceFor(answer, QStringLiteral("2.09")), VersionAdvice::Update);
    EXPECT_EQ(AdviceFor(answer, QStringLiteral("2.05")), VersionAdvice::Update);
    EXPECT_EQ(AdviceFor(answer, QStringLiteral("2.10")), VersionAdvice::None);
    // A foreign program name or an answer with fewer than three lines gives no advice, however
    // high its version is.
    EXPECT_EQ(AdviceFor({"Other", "9.00", "9.00"}, QStringLiteral("2.09")), VersionAdvice::None);
    EXPECT_EQ(AdviceFor({"Pelmarindax", "9.00"}, QStringLiteral("2.09")), VersionAdvice::None);
}

TEST(OnlineAnswers, NewsFromTheLastCheckDayOnByDate) {
    // Lines go in pairs of date and text. "garbage" is no date, and the last date has no text
    // after it.
    const QStringList lines = {"2026-12-01", "old", "2026-12-26", "same day", "2027-01-02", "new", "garbage", "x",
                               "2027-02-01"};
    EXPECT_EQ(NewsItemsSince(lines, QDate(2026, 12, 26)),
              QStringList({"2026-12-26\tsame day", "2027-01-02\tnew"}));
    // The four are the three dated pairs and also "garbage" with "x": without a last check day no
    // date is compared. The unpaired ninth line is still left out.
    EXPECT_EQ(NewsItemsSince(lines, QDate()).size(), 4);  // never checked: every whole pair
}

TEST_F(OnlineCheck, FirstStartAsksNoStopsEverythingAndHoldsInMemory) {
    options->ServerAddress = http.Address();
    options->AskForUpdateCheck = true;
    boxes.Answer(MessageBoxResult::No);
    Run();
    EXPECT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(http.requests.empty());
    EXPECT_FALSE(options->CheckUpdate);
    EXPECT_FALSE(options->AskForUpdateCheck);
    EXPECT_EQ(Stored("CheckUpdate"), QStringLiteral("0"));
    // The date is one day on, so the once-a-day rule cannot be what holds the requests back.
    Run(QDate(2026, 12, 27));  // and later starts ask nothing and post nothing
    EXPECT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(http.requests.empty());
}

TEST_F(OnlineCheck, YesPostsBothFormsShowsAdviceAndNewsOnceADay) {
    // The closing slash must not be doubled: the path expected below is still "/vercheck.php".
    options->ServerAddress = http.Address() + QStringLiteral("/");
    options->AskForUpdateCheck = true;
    boxes.Answer(MessageBoxResult::Yes);
    QStringList shownNews;
    // Set up before Run, since the news window is modal and Run would not return until something
    // closes it.
    WhenModal([&](QWidget* w) {
        if (auto* list = w->findChild<QListWidget*>(QStringLiteral("NewsList")))
            for (int i = 0; i < list->count(); ++i) shownNews << list->item(i)->text();
        w->close();
    });
    Registry reg;
    ASSERT_TRUE(OpenProgramKey(reg) && reg.OpenKey(QStringLiteral("ProgramOptions"), true));
    reg.WriteString(QStringLiteral("LastUpdateCheck"), QStringLiteral("2026-12-26"));
    reg.Flush();
    Run(QDate(2026, 12, 26));
    EXPECT_TRUE(http.requests.empty());  // already checked today

    Run(QDate(2026, 12, 27));  // news of the last check day (the 26th) is shown again, older news is not
    // ASSERT rather than EXPECT, because the lines below index both entries.
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(http.requests[0].first, QStringLiteral("/vercheck.php"));
    const QByteArray& version = http.requests[0].second;
    EXPECT_TRUE(version.contains("multipart/form-data"));
    EXPECT_TRUE(version.contains("name=\"ProgramName\"\r\n\r\nPelmarindax"));
    EXPECT_TRUE(version.contains("ProgramName;Version;UpdateMinVersion"));
    EXPECT_TRUE(version.contains("Accept: text/html, */*"));
    EXPECT_EQ(http.requests[1].first, QStringLiteral("/readnews.php"));
    // The two forms name different programs: Pelmarindax for the version, Vistrel for the news.
    EXPECT_TRUE(http.requests[1].second.contains("name=\"ProgramName\"\r\n\r\nVistrel"));
    ASSERT_EQ(boxes.Messages().size(), 2u);  // the question, then the advice: 2.10 is newer than 2.09
    EXPECT_EQ(boxes.Messages()[1].flags, MessageBoxFlags::IconWarning);
    EXPECT_EQ(shownNews, QStringList({"2026-12-26   Szép új hír"}));
    EXPECT_EQ(Stored("LastUpdateCheck"), QStringLiteral("2026-12-27"));

    Run(QDate(2026, 12, 27));
    EXPECT_EQ(http.requests.size(), 2u);
}

TEST_F(OnlineCheck, NoServerNoRequestAndNoQuestion) {
    // ServerAddress keeps its default here, so even a pending question is not asked.
    options->AskForUpdateCheck = true;
    Run();
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_TRUE(http.requests.empty());
    QByteArray answer;
    // Called directly with a file address: PostForm returns false instead of handing back the
    // file's content.
    EXPECT_FALSE(PostForm(QStringLiteral("file:///etc/passwd"), {}, {}, answer));
}

TEST_F(OnlineCheck, TimeOutAndSizeCapFailSilentlyAndTheCheckIsTriedAgain) {
    options->ServerAddress = http.Address();
    // With the news off, the version request is the only one, which makes the count below exactly
    // 1.
    options->ReadNews = false;
    options->AskForUpdateCheck = false;
    http.silent = true;
    Run(QDate(2026, 12, 26), {300, 64 * 1024});
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_TRUE(boxes.Messages().empty());
    // The day is not stored after a failure; otherwise the next start on the same day would skip
    // the check.
    EXPECT_EQ(Stored("LastUpdateCheck"), QStringLiteral("<missing>"));

    http.silent = false;
    // The answer is 4025 bytes: 13 + 6 + 6 for the three lines and 4000 of filling. It fails under
    // a cap of 1000, leaving nothing partial in answer, and passes under 8000.
    http.answers["/vercheck.php"] = "Pelmarindax\r\n9.99\r\n9.99\r\n" + QByteArray(4000, 'x');
    QByteArray answer;
    EXPECT_FALSE(PostForm(http.Address() + QStringLiteral("/vercheck.php"), {}, {5000, 1000}, answer));
    EXPECT_TRUE(answer.isEmpty());
    EXPECT_TRUE(PostForm(http.Address() + QStringLiteral("/vercheck.php"), {}, {5000, 8000}, answer));
}
