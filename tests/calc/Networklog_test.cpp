// The calculation log: every line of a two-sub-network calculation, byte for byte, with each log flag.
#include "Networktestsupport.h"

#include "platform/Codepage.h"

#include <QFile>

namespace {
// Loop R-A (S1, S2), a path A-M-C through a point on no loop (S3, S4), loop C-D (S5, S6). With a density
// of 1 kg/m³ every flow and loss of this network is a whole number. The closing sections S1 and S6 start
// from the user's 100 kg/h, so that the first update has a way to go.
class LogTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        options.rho = 1.0;
        THydraulic s1 = Linear(0, 1), s6 = Linear(20, 1);
        s1.InitialVolumeFlow = s6.InitialVolumeFlow = 100;
        Add("S1", "R", "A", s1);
        Add("S2", "R", "A", Linear(10, 1));
        Add("S3", "A", "M", Linear(7, 1));
        Add("S4", "M", "C", Linear(-3, 1, THydraulic::Other));
        Add("S5", "C", "D", Linear(0, 3));
        Add("S6", "C", "D", s6);
    }
    QByteArray LogBytes() const {
        QFile f(store->GetFileName() + QStringLiteral(".log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no log>");
    }
    void RunWithFlags(const QStringList& on) {
        asked.clear();
        SetDebugFlagLookup([this, on](const QString& name) {
            asked << name;
            return on.contains(name);
        });
        TNetwork& net = Net(QStringLiteral("R"), 100);
        ASSERT_TRUE(Run(net));
    }
    QStringList asked;
};

const char* const LoopSearchHead =
    "k calc\r\n"
    "FLoopNodes 1\r\nV1\t0\r\nV0\t0\r\nV4\t0\r\nV3\t0\r\nFLoopNodes end\r\n"
    "FLoopNodes 2\r\nV1\t0\r\nV0\t0\r\nV4\t0\r\nV3\t0\r\nFLoopNodes end\r\n";
const char* const StartValues =
    "R—A\tK=0.011\tV=100\t1—0\tS2\r\n"
    "C—D\tK=0.012\tV=100\t3—2\tS6\r\n"
    "R—A\tK=0.01\tV=100\t1—0\tS1\r\n"
    "C—D\tK=0.03\tV=100\t3—2\tS5\r\n";
const char* const LoopEdges =
    "FLoopEdges\r\n"
    "V0\t100\tC—D\tS6\r\n"
    "V1\t100\tC—D\tS5\r\n"
    "V2\t5\tR—A\tS1\r\n"
    "V3\t-5\tR—A\tS2\r\n"
    "FLoopEdges end\r\n";
const char* const PressurePass =
    "R - A\tV=5\tdp=5\r\n"
    "A - M\tV=0\tdp=7\r\n"
    "M - C\tV=0\tdp=-3\r\n"
    "C - D\tV=5\tdp=15\r\n";

QString Join(std::initializer_list<const char*> parts) {
    QString s;
    for (const char* p : parts) s += QString::fromUtf8(p);
    return s;
}
}  // namespace

TEST_F(LogTest, EveryFlagWritesEveryLineInCalculationOrder) {
    RunWithFlags({"Sections", "Iteration", "LoopVolumes", "Matrix", "Build", "Volumes"});
    EXPECT_EQ(asked, QStringList({"Sections", "Iteration", "LoopVolumes", "Matrix", "Build", "Volumes"}));
    const QString expected = Join({
        LoopSearchHead, StartValues,
        // The first sub-network: S1 closes the loop R-A, S2 is its tree edge; both are taken from A, their
        // end 1. The first update reaches the answer, the second moves no flow and ends the iteration.
        "LoopNoodInfo\r\nR-A false\r\nR-A false\r\n",
        "R - A\tS1\tV=100\tdp=100\r\n", "R - A\tS2\tV=-100\tdp=-90\r\n", "Round dpSum\r\n0:  190.000\n\r\n",
        "Matrix\r\n2.000000e+00\t\r\n", "Inv. Matrix\r\n5.000000e-01\t\r\n",
        "R - A\tS1\tV=5\tdp=5\r\n", "R - A\tS2\tV=-5\tdp=5\r\n", "Round dpSum\r\n0:    0.000\n\r\n",
        // The slopes come from the unrounded losses: a straight law has the same slope at every flow.
        "Matrix\r\n2.000000e+00\t\r\n", "Inv. Matrix\r\n5.000000e-01\t\r\n",
        "R - A\tS1\tV=5\tdp=5\r\n", "R - A\tS2\tV=-5\tdp=5\r\n", "Round dpSum\r\n0:    0.000\n\r\n",
        LoopEdges,
        // The last sub-network: S6 closes the loop C-D, S5 is its tree edge; both are taken from C, their end 0.
        "LoopNoodInfo\r\nC-D true\r\nC-D true\r\n",
        "C - D\tS6\tV=100\tdp=120\r\n", "C - D\tS5\tV=-100\tdp=-300\r\n", "Round dpSum\r\n0:  420.000\n\r\n",
        "Matrix\r\n4.000000e+00\t\r\n", "Inv. Matrix\r\n2.500000e-01\t\r\n",
        "C - D\tS6\tV=-5\tdp=15\r\n", "C - D\tS5\tV=5\tdp=15\r\n", "Round dpSum\r\n0:    0.000\n\r\n",
        "Matrix\r\n4.000000e+00\t\r\n", "Inv. Matrix\r\n2.500000e-01\t\r\n",
        "C - D\tS6\tV=-5\tdp=15\r\n", "C - D\tS5\tV=5\tdp=15\r\n", "Round dpSum\r\n0:    0.000\n\r\n",
        PressurePass,
    });
    EXPECT_EQ(LogBytes(), ToCp1250(expected));
    // The em dash is the one byte 0x97 of code page 1250.
    EXPECT_TRUE(LogBytes().contains("R\x97" "A"));
}

TEST_F(LogTest, EachFlagWritesOnlyItsLines) {
    struct Case {
        QString flag;
        QString expected;
    };
    const Case cases[] = {
        {"Sections", Join({StartValues, "R - A\tS1\tV=100\tdp=100\r\n", "R - A\tS2\tV=-100\tdp=-90\r\n",
                           "R - A\tS1\tV=5\tdp=5\r\n", "R - A\tS2\tV=-5\tdp=5\r\n",
                           "R - A\tS1\tV=5\tdp=5\r\n", "R - A\tS2\tV=-5\tdp=5\r\n",
                           "C - D\tS6\tV=100\tdp=120\r\n", "C - D\tS5\tV=-100\tdp=-300\r\n",
                           "C - D\tS6\tV=-5\tdp=15\r\n", "C - D\tS5\tV=5\tdp=15\r\n",
                           "C - D\tS6\tV=-5\tdp=15\r\n", "C - D\tS5\tV=5\tdp=15\r\n", PressurePass})},
        {"Iteration", Join({"LoopNoodInfo\r\nR-A false\r\nR-A false\r\n", "Round dpSum\r\n0:  190.000\n\r\n",
                            "Round dpSum\r\n0:    0.000\n\r\n", "Round dpSum\r\n0:    0.000\n\r\n",
                            "LoopNoodInfo\r\nC-D true\r\nC-D true\r\n", "Round dpSum\r\n0:  420.000\n\r\n",
                            "Round dpSum\r\n0:    0.000\n\r\n", "Round dpSum\r\n0:    0.000\n\r\n"})},
        {"LoopVolumes", Join({LoopSearchHead, LoopEdges})},
        {"Matrix", Join({"Matrix\r\n2.000000e+00\t\r\n", "Inv. Matrix\r\n5.000000e-01\t\r\n",
                         "Matrix\r\n2.000000e+00\t\r\n", "Inv. Matrix\r\n5.000000e-01\t\r\n",
                         "Matrix\r\n4.000000e+00\t\r\n", "Inv. Matrix\r\n2.500000e-01\t\r\n",
                         "Matrix\r\n4.000000e+00\t\r\n", "Inv. Matrix\r\n2.500000e-01\t\r\n"})},
        {"Build", QString()},
        {"Volumes", QString()},
    };
    for (const Case& c : cases) {
        RunWithFlags({c.flag});
        EXPECT_EQ(LogBytes(), ToCp1250(c.expected)) << c.flag.toStdString();
    }
}

TEST_F(LogTest, NoFlagWritesNoLogAndAnExistingLogIsReplacedByTheNextOne) {
    RunWithFlags({});
    EXPECT_FALSE(QFile::exists(store->GetFileName() + QStringLiteral(".log")));
    RunWithFlags({"Matrix"});
    RunWithFlags({"Build"});
    EXPECT_EQ(LogBytes(), QByteArray());
    // Outside a calculation the log is closed and every flag is off.
    EXPECT_EQ(CalcLogFlags(), 0);
}

TEST_F(LogTest, ALogThatCannotBeCreatedWarnsAndTheCalculationRuns) {
    // A folder of the log's name cannot be opened as a file.
    ASSERT_TRUE(QDir().mkpath(store->GetFileName() + QStringLiteral(".log")));
    RunWithFlags({"Sections"});
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(boxes.Messages()[0].text.startsWith(QStringLiteral("no log ")));
    EXPECT_EQ(boxes.Messages()[0].flags, MessageBoxFlags::IconWarning);
    EXPECT_DOUBLE_EQ(Stored("S1").Hydraulic.Volume, 5);
    EXPECT_FLOAT_EQ(PressureOf("D"), 76);
}

TEST(CalcLogFormats, CFormsAreLocaleFreeAndRoundLikePrintf) {
    struct Case {
        double v;
        const char* e6;
        const char* f83;
    };
    const Case cases[] = {
        {0, "0.000000e+00", "   0.000"},         {2, "2.000000e+00", "   2.000"},
        {-0.5, "-5.000000e-01", "  -0.500"},      {1234.5678, "1.234568e+03", "1234.568"},
        {1e-300, "1.000000e-300", "   0.000"},    {-98765.4321, "-9.876543e+04", "-98765.432"},
        {0.0005, "5.000000e-04", "   0.001"},     {2.0005, "2.000500e+00", "   2.001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CFormatE6(c.v), QString::fromLatin1(c.e6)) << c.v;
        EXPECT_EQ(CFormatF83(c.v), QString::fromLatin1(c.f83)) << c.v;
    }
}

TEST_F(NetworkTest, TheMatrixLogShowsTheSymmetricMatrixOfTheStep) {
    // Three parallel sections R-A: two loops that share one section. Each loop's element is the sum of
    // the slopes of its sections, the shared element the shared section's slope with the sign of the two
    // directions, the same above and below the diagonal.
    options.rho = 1.0;
    Add("S1", "R", "A", Linear(0, 1));
    Add("S2", "R", "A", Linear(10, 2));
    Add("S3", "R", "A", Linear(5, 4));
    SetDebugFlagLookup([](const QString& name) { return name == QStringLiteral("Matrix"); });
    TNetwork& net = Net(QStringLiteral("R"), 100);
    ASSERT_TRUE(Run(net));
    QFile f(store->GetFileName() + QStringLiteral(".log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    ASSERT_EQ(lines[0], QStringLiteral("Matrix"));
    const QStringList row0 = lines[1].split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    const QStringList row1 = lines[2].split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    ASSERT_EQ(row0.size(), 2);
    ASSERT_EQ(row1.size(), 2);
    EXPECT_EQ(row0[1], row1[0]);
    // The slopes are 1, 2 and 4 Pa per kg/h; whichever section the tree keeps, the diagonal holds the
    // sums of a closing slope and the shared one, and the shared one stands off it.
    const double d0 = row0[0].toDouble(), d1 = row1[1].toDouble(), shared = std::fabs(row0[1].toDouble());
    EXPECT_NEAR(d0 + d1 - 2 * shared, 7 - shared, 1e-4);
    EXPECT_TRUE(std::fabs(shared - 1) < 1e-4 || std::fabs(shared - 2) < 1e-4 || std::fabs(shared - 4) < 1e-4) << shared;
}
