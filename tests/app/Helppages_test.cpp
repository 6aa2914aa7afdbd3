// The shipped help pages: both languages hold the same pages, every link leads to a page that exists, and
// every help context that a window of the program names has its page.
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {
QSet<QString> Pages(const QString& folder) {
    // Bare file names without their folder, so that the sets of the two languages can be compared
    // directly. Subfolders are not searched.
    const QStringList list = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files);
    return QSet<QString>(list.begin(), list.end());
}

QString Read(const QString& file) {
    QFile f(file);
    // A file that cannot be opened reads as empty text; for a help page the language check below
    // then fails.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

// Checks the help folder first and then the sources. Most checks are EXPECT, so one run lists
// every bad link with its page.
TEST(HelpPages, BothLanguagesWholeAndEveryLinkLeadsToAPage) {
    const QString help = SourceDir() + QStringLiteral("/help");
    const QSet<QString> hu = Pages(help + QStringLiteral("/hu"));
    const QSet<QString> en = Pages(help + QStringLiteral("/en"));
    EXPECT_TRUE(hu.contains(QStringLiteral("index.html")));
    EXPECT_EQ(hu, en);
    // The captured target is looked up as a file in the page's own language folder, so a web
    // address in an href would be reported as a broken link.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)\""));
    for (const QString& language : {QStringLiteral("hu"), QStringLiteral("en")}) {
        for (const QString& page : Pages(help + QLatin1Char('/') + language)) {
            const QString text = Read(help + QLatin1Char('/') + language + QLatin1Char('/') + page);
            // The closing quote is left out of the search, so a longer tag such as "hu-HU" passes
            // too.
            EXPECT_TRUE(text.contains(QStringLiteral("<html lang=\"") + language)) << page.toStdString();
            for (auto m = link.globalMatch(text); m.hasNext();) {
                const QString target = m.next().captured(1);
                EXPECT_TRUE(QFileInfo(help + QLatin1Char('/') + language + QLatin1Char('/') + target).isFile())
                    << language.toStdString() << "/" << page.toStdString() << " -> "
                                                 << target.toStdString();
            }
        }
    }

    // The help contexts named in the program's windows.
    const QRegularExpression context(QStringLiteral("(?:HelpContext\\s*=\\s*|\"HelpContext\",\\s*)(\\d+)"));
    // Counts the contexts that were checked. Without it a wrong source folder or a pattern that
    // matches nothing would let the test pass.
    int found = 0;
    for (QDirIterator it(SourceDir() + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                         QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString file = it.next();
        for (auto m = context.globalMatch(Read(file)); m.hasNext();) {
            const QString number = m.next().captured(1);
            if (number == QLatin1String("0")) continue;  // the contents
            const QString page = number + QStringLiteral(".html");
            ++found;
            // Looking in the Hungarian set is enough, because the two sets were compared above.
            EXPECT_TRUE(hu.contains(page)) << file.toStdString() << " names " << page.toStdString();
        }
    }
    EXPECT_GT(found, 2);
}
