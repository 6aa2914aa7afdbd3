// Bounded reading of outside files: only regular files within their cap, the header looked at first; and the
// sizes and system reasons of its messages.
#include "platform/Exception.h"
#include "platform/Safefile.h"
#include "platform/Systemtext.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Returns the message of the refusal, or an empty string when the read succeeds; the bytes read
// are discarded. Other exception types pass through and fail the test.
QString ReadError(const QString& name, qint64 cap) {
    try {
        ReadWholeFile(name, cap);
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}
}  // namespace

TEST(BoundedRead, SpecialAndOversizedFilesAreRefusedByName) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.xml"), zero = dir.filePath("zero.xml"), sparse = dir.filePath("sparse.xml");
    // Opening a pipe for reading normally waits for a writer, so a reader that did not check the
    // file type would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The link is followed, so the device behind it decides, but the message names the link the
    // caller gave. The device would never reach an end of file.
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zero).constData()), 0);
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize((256ll << 20) + 1));  // one byte over the cap, no disk space used
    }
    // 256 MB is 268435456 bytes. One byte more would also round to 256 MB, so that message gives
    // exact bytes; against the 100 MB cap the rounded sizes already differ.
    const struct {
        QString name;
        qint64 cap;
        QString expected;
    } cases[] = {
        {fifo, 1 << 20, fifo + " is not a regular file; it is not read."},
        {zero, 1 << 20, zero + " is not a regular file; it is not read."},
        {sparse, 256ll << 20, "The file " + sparse + " is too large (268435457 bytes; at most 268435456 bytes can be read)."},
        {sparse, 100ll << 20, "The file " + sparse + " is too large (256 MB; at most 100 MB can be read)."},
        {dir.filePath("missing.xml"), 1 << 20, "The file " + dir.filePath("missing.xml") + " cannot be opened: No such file or directory"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadError(c.name, c.cap), c.expected);
}

TEST(BoundedRead, AFileOfAnotherKindCostsOnlyItsHeader) {
    QTemporaryDir dir;
    const QString name = dir.filePath("f.bin");
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("MAGIC-and-the-rest");
    }
    // The comparison holds only if the check receives exactly the 5 bytes asked for, not the whole
    // file.
    const auto magic = [](const QByteArray& head) { return head == "MAGIC"; };
    EXPECT_EQ(ReadWholeFile(name, 100, 5, magic), QByteArray("MAGIC-and-the-rest"));
    // A rejected header is no error: the caller gets the header alone and must recognise from it
    // that the rest was not read.
    EXPECT_EQ(ReadWholeFile(name, 100, 5, [](const QByteArray&) { return false; }), QByteArray("MAGIC"));
    // The file has 18 bytes, so the cap is inclusive: 18 reads it whole and 17 refuses it.
    EXPECT_EQ(ReadWholeFile(name, 18), QByteArray("MAGIC-and-the-rest"));
    EXPECT_FALSE(ReadError(name, 17).isEmpty());
}

TEST(BoundedRead, SizesAndReasonsForPeople) {
    // Units step by 1024, and a decimal appears only when needed: 1536 / 1024 is 1.5 KB, while
    // 268435456 is a plain 256 MB.
    const std::pair<qint64, const char*> sizes[] = {{100, "100 bytes"}, {1536, "1.5 KB"}, {268435456, "256 MB"},
                                                    {(3ll << 30) / 2, "1.5 GB"}};
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(SizeText(bytes), QString::fromLatin1(text));
    // A language that knows the reason gives its own words; without one the system's text stands.
    EXPECT_EQ(SystemErrorText(ENOSPC), QStringLiteral("No space left on device"));
    // The key ends in the errno value, 28 for ENOSPC on Linux. An empty string means no
    // translation, which is why EACCES below still gets the system's text.
    SetPlatformTextFormatter([](const QString& key, const QStringList&) {
        return key == QLatin1String("IDS_SYSERROR+28") ? QStringLiteral("nincs több hely az eszközön") : QString();
    });
    EXPECT_EQ(SystemErrorText(ENOSPC), QStringLiteral("nincs több hely az eszközön"));
    EXPECT_EQ(SystemErrorText(EACCES), QStringLiteral("Permission denied"));
    // The formatter is shared by the whole process, so it is removed before other tests build
    // messages.
    SetPlatformTextFormatter({});
}
