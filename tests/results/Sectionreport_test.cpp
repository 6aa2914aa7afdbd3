// The section report on a small project: a duct-piece table longer than a page continues under repeated
// column titles (its heading once), a section without pieces has no table heading, names that are RTF
// syntax are printed and exported as text, and the RTF export adds no page breaks.
#include "devicedb/Sectionsubtype.h"
#include "foundation/Clipboardstream.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Rtftext.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"
#include "project/Projektoptions.h"
#include "project/Section.h"
#include "results/ui/Printing.h"
#include "results/ui/Report.h"
#include "results/ui/Sectionreport.h"
#include "testsupport.h"
#include "Pdftext.h"

#include <QDomDocument>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
using pdftext::PagesOf;

class FixedDensityOptions : public TProjektOptions {
public:
    FixedDensityOptions() : TProjektOptions(false) {}
    double AirDensity(double) const override { return 1.2; }
};

class SectionReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        lang.PackedOnlyForInterface = false;
        lang.LoadLanguages(languageDocument, SourceDir() + QStringLiteral("/languages/Magyar.xml"));
        lang.SetLanguage(QStringLiteral("Magyar"));
        lang.SetSecondLanguage(QStringLiteral("Magyar"));
        savedTemplates = ListHeaderXMLDocument;
        savedMask = ColumnModuleMask;
        ListHeaderXMLDocument = &templates;
        ColumnModuleMask = 2;
        savedOptions = ReportOptions();
        savedSettings = PrintSettings;
        savedBits = ReportPrintOptions;
        savedProject = CurrentProjektOptions;
        CurrentProjektOptions = &options;
        ReportOptions() = TReportOptions();
        ReportOptions().ForceNewPage = true;
        ReportPrintOptions = 0x04;
        PrintSettings = TPrintSettings();
        PrintSettings.Category = 10;
        PrintSettings.DetailMode = 1;
        PrintSettings.Title = QStringLiteral("Szakaszok");
        store = std::make_unique<TDataModuleForm>(dir.path(), QStringLiteral("p.kvo"), true, [](TDataModuleForm&) {});
        TStoreStep step(*store, QStringLiteral("sections"));
        group = store->CreateGroupPath(TNormalSection::GroupKind, QStringLiteral("Épület"), QLatin1Char('\\'));
        Add(QStringLiteral("Akna {1}\\par"), 80, QStringLiteral("Darab"));
        Add(QStringLiteral("Ablak"), 0, QString());
        Add(QStringLiteral("Kürtő"), 2, QStringLiteral("Elem"));
    }
    void TearDown() override {
        ListHeaderXMLDocument = savedTemplates;
        ColumnModuleMask = savedMask;
        CurrentProjektOptions = savedProject;
        ReportOptions() = savedOptions;
        PrintSettings = savedSettings;
        ReportPrintOptions = savedBits;
    }
    void Add(const QString& name, int pieces, const QString& pieceName) {
        TNormalSection s;
        s.Hydraulic.Type = pieces ? THydraulic::Chimney : THydraulic::Opening;
        s.Hydraulic.h = 3;
        s.Hydraulic.Points[0].SetName(QStringLiteral("A"));
        s.Hydraulic.Points[1].SetName(QStringLiteral("B"));
        for (int i = 1; i <= pieces; ++i) {
            SectionSubType piece;
            piece.FullName = pieceName + QString::number(i);
            piece.CrossType = SectionSubType::Circle;
            piece.d = 0.2f;
            piece.Length = 1;
            s.Hydraulic.SubElements.push_back(piece);
        }
        const int32_t id = store->CreateTableItem(TNormalSection::ItemKind, group, name);
        s.SetNameAndId(name, id);
        s.SetGroup(QStringLiteral("Épület"), group);
        ASSERT_TRUE(s.SaveToProject(*store));
        refs.emplace_back(TNormalSection::ItemKind, name, group, id);
    }
    QString Print(const char* name) {
        const QString file = dir.filePath(QLatin1String(name));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(file);
        TSectionReport report(refs, store.get(), ReportOptions().Margins(), &printer);
        report.Print(nullptr);
        return file;
    }

    TVQLanguages lang;
    QDomDocument languageDocument, templates;
    QDomDocument* savedTemplates = nullptr;
    int32_t savedMask = 0;
    ScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    FixedDensityOptions options;
    std::unique_ptr<TDataModuleForm> store;
    int32_t group = 0;
    std::vector<Reference> refs;
    TReportOptions savedOptions;
    TPrintSettings savedSettings;
    unsigned savedBits = 0;
    TProjektOptions* savedProject = nullptr;
};
}  // namespace

TEST_F(SectionReportTest, DetailBlocksWithPieceTablesAcrossPages) {
    const QString pdf = Print("detail.pdf");
    const std::vector<pdftext::Word> words = pdftext::Words(pdf);
    // The 80 pieces need two pages; each further section starts a page of its own.
    const std::vector<int> heading = PagesOf(words, QStringLiteral("Csőszakaszok:"));
    ASSERT_EQ(heading.size(), 2u);  // the long table and the two-piece table, not the opening
    EXPECT_EQ(heading[0], 1);
    const std::vector<int> titles = PagesOf(words, QStringLiteral("megnevezés"));
    EXPECT_EQ(titles, (std::vector<int>{1, 2, 4}));
    for (int i = 1; i <= 80; ++i)
        EXPECT_EQ(PagesOf(words, QStringLiteral("Darab%1").arg(i)).size(), 1u) << i;
    EXPECT_EQ(PagesOf(words, QStringLiteral("Darab80")), std::vector<int>{2});
    EXPECT_EQ(PagesOf(words, QStringLiteral("Ablak")), std::vector<int>{3});
    EXPECT_EQ(PagesOf(words, QStringLiteral("Kürtő")), std::vector<int>{4});
    EXPECT_EQ(pdftext::Pages(pdf), 4);
    // The name that is RTF syntax is printed as it is.
    EXPECT_EQ(PagesOf(words, QStringLiteral("{1}\\par")), std::vector<int>{1});
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(SectionReportTest, AHeadingStaysWithItsBlockAtThePageFoot) {
    ReportOptions().ForceNewPage = false;
    refs.clear();
    for (int i = 1; i <= 30; ++i) Add(QStringLiteral("Blokk%1").arg(i), 0, QString());
    // Pages of several heights, so that a page ends at each place of a block.
    for (const int bottom : {20, 26, 32, 38, 44}) {
        ReportOptions().BottomMargin = bottom;
        const QString pdf = Print("together.pdf");
        const std::vector<pdftext::Word> words = pdftext::Words(pdf);
        ASSERT_GT(pdftext::Pages(pdf), 1);
        // Each heading has the first line of its block right below it, on its own page.
        for (int i = 1; i <= 30; ++i) {
            const pdftext::Word* heading = pdftext::Find(words, QStringLiteral("Blokk%1").arg(i));
            ASSERT_NE(heading, nullptr) << i;
            const bool followed = std::any_of(words.begin(), words.end(), [heading](const pdftext::Word& w) {
                return w.page == heading->page && w.text == QStringLiteral("Csatlakozási") && w.y > heading->y &&
                       w.y - heading->y < 30;
            });
            EXPECT_TRUE(followed) << "Blokk" << i << " on page " << heading->page << ", bottom margin " << bottom;
        }
    }
}

TEST_F(SectionReportTest, RtfExportEscapesNamesAndAddsNoPageBreaks) {
    TSectionReport report(refs, store.get(), ReportOptions().Margins());
    const QByteArray rtf = report.ExportRtf(nullptr);
    EXPECT_TRUE(rtf.contains(RtfEscapedText(QStringLiteral("Akna {1}\\par"))));
    EXPECT_FALSE(rtf.contains("Akna {1}"));
    EXPECT_FALSE(rtf.contains("\\page"));
    EXPECT_EQ(rtf.count("Darab"), 80);
    EXPECT_EQ(rtf.count("Elem"), 2);
    EXPECT_EQ(rtf.count("szakaszok:"), 2);

    // In list form one table row each, names escaped too.
    PrintSettings.DetailMode = 0;
    TSectionReport list(refs, store.get(), ReportOptions().Margins());
    const QByteArray rows = list.ExportRtf(nullptr);
    EXPECT_EQ(rows.count("\\row"), 3 + 2);  // two title rows
    EXPECT_TRUE(rows.contains(RtfEscapedText(QStringLiteral("Akna {1}\\par"))));

    // The dialog's group-name choice puts the group path before the name; without it the name stands alone.
    TPrintingForm dialog(nullptr, store.get(), 10);
    for (const bool withGroups : {true, false}) {
        PrintSettings.WithGroupNames = withGroups;
        TSectionReport named(refs, store.get(), ReportOptions().Margins());
        const QByteArray cells = named.ExportRtf(&dialog);
        EXPECT_EQ(cells.contains(RtfEscapedText(QStringLiteral("Épület - Akna {1}\\par"))), withGroups);
        EXPECT_EQ(cells.contains(RtfEscapedText(QStringLiteral("Épület - "))), withGroups);
        EXPECT_TRUE(cells.contains(RtfEscapedText(QStringLiteral("Akna {1}\\par"))));
    }
}

TEST_F(SectionReportTest, OnlyASectionWithAStoredFlowPrintsFlowAndLoss) {
    // Two open doors, one left by a calculation with its flow and loss, one never calculated.
    refs.clear();
    for (const auto& [name, flow] : {std::pair{QStringLiteral("Ajtó"), 0.0}, std::pair{QStringLiteral("Kiszámolt"), 60.0}}) {
        TNormalSection s;
        s.Hydraulic.Type = THydraulic::Opening;
        s.Hydraulic.a12 = 2;
        s.Hydraulic.l = 3;
        s.Hydraulic.Volume = flow;
        const int32_t id = store->CreateTableItem(TNormalSection::ItemKind, group, name);
        s.SetNameAndId(name, id);
        s.SetGroup(QStringLiteral("Épület"), group);
        ASSERT_TRUE(s.SaveToProject(*store));
        refs.emplace_back(TNormalSection::ItemKind, name, group, id);
    }
    // The detail blocks: the flow and loss lines keep their titles; only the calculated door has values.
    const QString pdf = Print("results.pdf");
    const std::vector<pdftext::Word> words = pdftext::Words(pdf);
    const auto after = [&](int page, const QString& title) {
        const pdftext::Word* label = nullptr;
        for (const pdftext::Word& w : words)
            if (w.page == page && w.text == title) label = &w;
        const pdftext::Word* next = nullptr;
        for (const pdftext::Word& w : words)
            if (label && w.page == page && std::abs(w.y - label->y) < 3 && w.x > label->x && (!next || w.x < next->x))
                next = &w;
        return next ? next->text : QString();
    };
    ASSERT_EQ(PagesOf(words, QStringLiteral("Ajtó")), std::vector<int>{1});
    EXPECT_EQ(after(1, QStringLiteral("Tömegáram:")), QStringLiteral("kg/h"));
    EXPECT_TRUE(after(1, QStringLiteral("Térfogatáram:")).startsWith(QLatin1Char('m')));  // the unit, no value
    EXPECT_EQ(after(1, QStringLiteral("Nyomásveszteség:")), QStringLiteral("Pa"));
    EXPECT_EQ(after(2, QStringLiteral("Tömegáram:")), QStringLiteral("60.0"));
    EXPECT_EQ(after(2, QStringLiteral("Térfogatáram:")), QStringLiteral("50.0"));
    bool ok = false;
    EXPECT_GT(after(2, QStringLiteral("Nyomásveszteség:")).toDouble(&ok), 0);
    EXPECT_TRUE(ok);

    // The list rows, as written: no flow and no loss without a stored flow (none is made up for the row),
    // and the loss at the stored flow with one.
    PrintSettings.DetailMode = 0;
    TSectionReport list(refs, store.get(), ReportOptions().Margins());
    TClipboardStream stream(true);
    for (const double flow : {0.0, 60.0}) {
        ASSERT_TRUE(list.NextItem());
        list.ExportPart(PartRow, &stream);
        for (const int column : {29, 2, 11}) {
            QString text;
            list.CellText(column, text);
            if (flow == 0) EXPECT_EQ(text, QString()) << column;
            else EXPECT_GT(text.toDouble(), 0) << column << " " << text.toStdString();
        }
    }
}

TEST_F(SectionReportTest, SectionsWhoseValuesCannotBeComputedArePrintedWithWhatTheyHave) {
    // Without project options there is no air density: each block says why and the report goes on.
    CurrentProjektOptions = nullptr;
    TSectionReport report(refs, store.get(), ReportOptions().Margins());
    const QByteArray rtf = report.ExportRtf(nullptr);
    for (const Reference& r : refs) EXPECT_TRUE(rtf.contains(RtfEscapedText(r.name))) << r.name.toStdString();
    EXPECT_EQ(rtf.count("Darab"), 80);
    EXPECT_EQ(rtf.count(RtfEscapedText(LangText(QStringLiteral("IDS_NOPROJEKTOPTIONS")))), 3);
    const QString pdf = Print("nodensity.pdf");
    EXPECT_EQ(pdftext::Pages(pdf), 4);
    EXPECT_TRUE(boxes.Messages().empty());
}
