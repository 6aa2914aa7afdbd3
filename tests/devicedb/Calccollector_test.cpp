// Cost-estimate codes: which codes are collected and how they are appended to the connection file.
#include "devicedb/Calccollector.h"
#include "platform/Codepage.h"
#include "platform/Exception.h"
#include "platform/Safefile.h"
#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// Writes a small cost file, lets a collector read its codes, offers it new ones and compares the
// file's bytes after saving. The existing lines must come through untouched, with the new ones
// behind them.
void Write(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

TEST(CalcCollector, CollectsOnlyUnknownCodesAndAppendsThem) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/costs.ocs";
    Write(file, "K-100;\tPipe\r\n;no code here\r\nab-7;\tValve\r\n");
    TCalcCollector c(file);
    // The order ignores case, or K-100 would come first. The line without a code is left out.
    EXPECT_EQ(c.KnownCodes(), (QStringList{"ab-7", "K-100"}));
    c.AddCode("", "empty");
    c.AddCode("@list", "piece list");
    c.AddCode("k-100", "known in other case");
    c.AddCode("N1", "first");
    // The first name given for a code wins.
    c.AddCode("N1", "second");
    c.AddCode("N2", QString::fromUtf8("Szelep ő"));
    EXPECT_EQ(c.NewCodes(), (QStringList{"N1", "N2"}));
    EXPECT_EQ(c.NewNames().first(), "first");
    c.SaveNewCodes();
    EXPECT_EQ(ReadWholeFile(file), "K-100;\tPipe\r\n;no code here\r\nab-7;\tValve\r\nN1;\tfirst\r\nN2;\tSzelep \xC5\x91\r\n");

    // A file in code page 1250 stays in it.
    Write(file, "A;\t\xF5\n");
    TCalcCollector old(file);
    old.AddCode("B", QString::fromUtf8("ő"));
    old.SaveNewCodes();
    // The added line takes over the file's bare line feed as well as its encoding.
    EXPECT_EQ(ReadWholeFile(file), "A;\t\xF5\nB;\t\xF5\n");

    EXPECT_THROW(TCalcCollector(dir.path() + "/missing.ocs"), Exception);
}
