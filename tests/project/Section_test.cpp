// The section item: its record (golden bytes, the older versions, clipboard data), XML form, operating-mode
// states, list cells, the element's texts and RTF block, the pressure loss and the clipboard copy and paste.
#include "Itemstestsupport.h"
#include "foundation/Clipboardstream.h"
#include "foundation/Listheaderformat.h"
#include "platform/Exception.h"
#include "project/Hydraulicdialog.h"
#include "project/Hydraulictext.h"
#include "project/Projecthost.h"
#include "project/Section.h"
#include "project/Stringgrid.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

class SectionTest : public ItemsTest {};

QByteArray Zeros(int n) { return QByteArray(n, '\0'); }

// The element record of a new section's element, by hand from its layout: chunk 101 (two empty point
// names, Volume 8 bytes, four floats, three shorts, a float), chunk 103 (type, empty name, floats and
// shorts, temperature symbol "tk", the rest zero), end chunk 100.
QByteArray DefaultElementRecord() {
    return Hex("6500 2800 010000 010000") + Zeros(8 + 16 + 6 + 4) +
           Hex("6700 4800 0000 010000") + Zeros(4 + 4 + 2 + 4 + 4) + Hex("0300 746B00") + Zeros(16 + 28) +
           Hex("6400 0000");
}

// A section record of the given version with comment bytes (an item string's bytes without the count).
QByteArray SectionRecord(int16_t version, const QByteArray& comment, const QByteArray& modes = QByteArray()) {
    QByteArray r;
    r += char(version & 0xFF);
    r += char((version >> 8) & 0xFF);
    r += Hex("0100 0A00 0700") + Hex("0000C03F") + Hex("00002040");  // Flags 7, 1.5 m, 2.5 m
    r += Hex("0200 0000") + DefaultElementRecord();
    r += modes;
    const int n = comment.size() + 1;
    r += Hex("0400");
    r += char(n + 2);
    r += '\0';
    r += char(n);
    r += '\0';
    r += comment + '\0';
    r += Hex("0000");
    return r;
}

QByteArray Xml(const TNormalSection& s, const QString& path) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    s.WriteXML(w, path);
    return out;
}

TListHeaderFormat Format(std::initializer_list<short> ids) {
    TListHeaderFormat f;
    for (short id : ids) {
        TListHeaderFormatCol c;
        c.ID = id;
        c.FloatFormat = 2;
        c.Precision = 7;
        c.Digits = 1;
        f.Order.append(short(f.Columns.size()));
        f.Columns.append(c);
    }
    f.ColumnCount = short(f.Columns.size());
    return f;
}

TNormalSection Window(int16_t closed, int16_t opened) {
    TNormalSection s;
    s.Hydraulic.Type = THydraulic::Opening;
    s.Hydraulic.Closed = closed;
    s.Hydraulic.IsOpened = opened;
    return s;
}

}  // namespace

TEST_F(SectionTest, NewSectionRecordIsByteExactAndReadsBack) {
    TNormalSection s;
    const QByteArray expected = Hex("3700 0100 0A00 0000 00000000 00000000 0200 0000") + DefaultElementRecord() +
                                Hex("0400 0300 010000 0000");
    EXPECT_EQ(RecordOf(s), expected);

    TNormalSection back;
    ASSERT_TRUE(ReadRecord(back, expected));
    EXPECT_TRUE(back.OperatingModes.empty());
    EXPECT_EQ(back.Comment, "");
    EXPECT_EQ(back.Hydraulic.Kind, 2);
    EXPECT_EQ(back.Hydraulic.TemperatureSymbol, "tk");

    s.Flags = 7;
    s.LevelHeight1 = 1.5f;
    s.LevelHeight2 = 2.5f;
    s.Comment = "megjegyzés";
    s.OperatingModes = {{3, 1, 0}, {5, 0, 1}};
    s.Hydraulic.Points[0].SetName("A");
    s.Hydraulic.Points[1].SetName("B$P");
    s.Hydraulic.Volume = 12.5;
    const QByteArray full = RecordOf(s);
    // The mode states are chunks 3 of six bytes each, after the element and before the comment.
    EXPECT_TRUE(full.contains(Hex("0300 0600 0300 0100 0000 0300 0600 0500 0000 0100 0400")));
    TNormalSection copy;
    ASSERT_TRUE(ReadRecord(copy, full));
    EXPECT_EQ(RecordOf(copy), full);
    EXPECT_EQ(copy.Hydraulic.Points[1].GetName(), "B$P");

    // Clipboard data: the record without the version word, read as version 0.
    MyMemoryStream clip(ClipboardRecordOf(s));
    TNormalSection fromClip;
    ASSERT_TRUE(fromClip.LoadFromStream(clip, 0));
    EXPECT_EQ(RecordOf(fromClip), full);
}

TEST_F(SectionTest, OlderVersionsAndTheirCodePage) {
    struct Case {
        int16_t version;
        QByteArray comment;
        const char* expected;
    };
    const Case cases[] = {
        {52, Hex("F5"), "ő"},    // element in its version 102, code page 1250
        {53, Hex("F5"), "ő"},    // element in 103, still code page 1250
        {54, Hex("C591"), "ő"},  // UTF-8 from 54 on
        {55, Hex("C591"), "ő"},
    };
    for (const Case& c : cases) {
        TNormalSection s;
        ASSERT_TRUE(ReadRecord(s, SectionRecord(c.version, c.comment))) << c.version;
        EXPECT_EQ(s.Comment, QString::fromUtf8(c.expected)) << c.version;
        EXPECT_EQ(s.Flags, 7);
        EXPECT_FLOAT_EQ(s.LevelHeight2, 2.5f);
        EXPECT_EQ(s.Hydraulic.TemperatureSymbol, "tk");
    }
    EXPECT_TRUE(boxes.Messages().empty());

    for (int16_t v : {int16_t(51), int16_t(56)}) {
        TNormalSection s;
        s.Comment = "kept";
        EXPECT_FALSE(ReadRecord(s, SectionRecord(v, "x")));
        EXPECT_EQ(s.Comment, "kept");
    }
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[1].text, "version 56");
}

TEST_F(SectionTest, LoadingIntoAUsedSectionKeepsNothingOfItsOldState) {
    const QByteArray rec = SectionRecord(55, "c", Hex("0300 0600 0200 0100 0000"));
    TNormalSection s;
    ASSERT_TRUE(ReadRecord(s, rec));
    ASSERT_TRUE(ReadRecord(s, rec));
    ASSERT_EQ(s.OperatingModes.size(), 1u);
    EXPECT_EQ(s.OperatingModes[0], (TSectionOperatingMode{2, 1, 0}));

    // A damaged record changes nothing.
    QByteArray cut = rec.left(rec.size() - 6);
    s.Comment = "before";
    EXPECT_THROW(ReadRecord(s, cut), Exception);
    EXPECT_EQ(s.Comment, "before");
    EXPECT_EQ(s.OperatingModes.size(), 1u);
}

TEST_F(SectionTest, ARecordCutInsideItsElementLeavesTheElementAsItWas) {
    TNormalSection written;
    written.Hydraulic.Points[0].SetName("A");
    written.Hydraulic.Points[1].SetName("B");
    written.Hydraulic.Name = "Door";
    const QByteArray rec = RecordOf(written);
    // The element record begins after the version, chunk 1 (14 bytes) and the empty chunk 2 (4 bytes).
    const int elementBegin = 2 + 14 + 4;
    for (int cut = elementBegin + 1; cut < rec.size() - 12; ++cut) {
        TNormalSection s;
        s.Hydraulic.Points[0].SetName("old0");
        s.Hydraulic.Name = "old";
        bool read = false;
        try {
            read = ReadRecord(s, rec.left(cut));
        } catch (const Exception&) {
        }
        EXPECT_FALSE(read) << cut;
        EXPECT_EQ(s.Hydraulic.Points[0].GetName(), "old0") << cut;
        EXPECT_EQ(s.Hydraulic.Points[1].GetName(), "") << cut;
        EXPECT_EQ(s.Hydraulic.Name, "old") << cut;
    }
}

TEST_F(SectionTest, ANewSectionReadsItsRecordInPlaceAndARefusedOneStaysNew) {
    TNormalSection written;
    written.Hydraulic.Points[0].SetName("A");
    written.Hydraulic.Points[1].SetName("B");
    written.Hydraulic.Name = "Door";
    written.Hydraulic.SubElements.resize(1);
    written.Comment = "note";
    written.OperatingModes = {{1, 1, 0}};
    const QByteArray rec = RecordOf(written);
    auto readNew = [](TNormalSection& s, const QByteArray& bytes) {
        MyMemoryStream stream(bytes);
        int16_t version = 0;
        ReadShort(stream, version);
        return s.LoadNewFromStream(stream, version);
    };
    TNormalSection whole;
    ASSERT_TRUE(readNew(whole, rec));
    EXPECT_EQ(RecordOf(whole), rec);
    // Cut anywhere after the version, even after the whole element, or of a version no reader takes: the
    // record is refused and the section holds what a new one holds.
    const QByteArray fresh = RecordOf(TNormalSection());
    QByteArray refused = rec;
    refused[0] = 60;
    std::vector<QByteArray> bad = {refused};
    for (int cut = 2; cut < rec.size(); ++cut) bad.push_back(rec.left(cut));
    for (const QByteArray& bytes : bad) {
        TNormalSection s;
        bool read = false;
        try {
            read = readNew(s, bytes);
        } catch (const Exception&) {
        }
        EXPECT_FALSE(read) << bytes.size();
        EXPECT_EQ(RecordOf(s), fresh) << bytes.size();
    }
}

TEST_F(SectionTest, XmlFormRoundTrips) {
    TNormalSection s;
    s.SetName("S1");
    s.Flags = 3;
    s.LevelHeight1 = 0.25f;
    s.OperatingModes = {{1, 1, 0}, {2, 0, 1}};
    s.Hydraulic.Points[0].SetName("A");
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(Xml(s, "G1\nG2")));
    QDomElement e = doc.documentElement();
    EXPECT_EQ(e.tagName(), "NormalSection");
    EXPECT_EQ(e.attribute("Flags"), "3");
    EXPECT_EQ(e.attribute("LevelHeight1"), "0.25");
    EXPECT_TRUE(e.firstChildElement("Comment").isNull());
    EXPECT_FALSE(e.firstChildElement("Hydraulic").isNull());
    QDomElement m = e.lastChildElement("OperatingMode");
    EXPECT_EQ(m.attribute("ID"), "2");
    EXPECT_EQ(m.attribute("OpenedWindow"), "1");

    s.Comment = "a\\b\nc";
    ASSERT_TRUE(doc.setContent(Xml(s, "G1\nG2")));
    TNormalSection back;
    back.OperatingModes = {{9, 1, 1}};  // a used section: its states and pieces are replaced, not added to
    back.Hydraulic.SubElements.resize(2);
    QString path;
    ASSERT_TRUE(back.ReadXML(doc.documentElement(), path));
    EXPECT_EQ(path, "G1\nG2");
    EXPECT_EQ(back.GetName(), "S1");
    EXPECT_EQ(back.Comment, "a\\b\nc");
    EXPECT_EQ(RecordOf(back), RecordOf(s));

    // Reading the same element twice gives its pieces once.
    s.Hydraulic.Type = THydraulic::Chimney;
    s.Hydraulic.SubElements.resize(1);
    s.Hydraulic.SubElements[0].SizeName = "D200";
    ASSERT_TRUE(doc.setContent(Xml(s, "")));
    back.ReadXML(doc.documentElement(), path);
    back.ReadXML(doc.documentElement(), path);
    ASSERT_EQ(back.Hydraulic.SubElements.size(), 1u);
    EXPECT_EQ(back.Hydraulic.SubElements[0].SizeName, "D200");
}

TEST_F(SectionTest, ModeStatesCopySetDelete) {
    // From the present state: a closed window with its opening open gives Closed 1, OpenedWindow 1.
    TNormalSection w = Window(1, 1);
    EXPECT_TRUE(w.CopyOperatingMode(0, 4));
    ASSERT_EQ(w.OperatingModes.size(), 1u);
    EXPECT_EQ(w.OperatingModes[0], (TSectionOperatingMode{4, 1, 1}));
    // A fan never has an open window, whatever IsOpened holds.
    TNormalSection fan;
    fan.Hydraulic.Type = THydraulic::Fan;
    fan.Hydraulic.IsOpened = 1;
    EXPECT_TRUE(fan.CopyOperatingMode(-1, 4));
    EXPECT_EQ(fan.OperatingModes[0], (TSectionOperatingMode{4, 0, 0}));

    // From a mode: a copy of its state; a source without a state changes nothing.
    EXPECT_TRUE(w.CopyOperatingMode(4, 6));
    EXPECT_EQ(w.OperatingModes[1], (TSectionOperatingMode{6, 1, 1}));
    EXPECT_FALSE(w.CopyOperatingMode(8, 9));
    EXPECT_EQ(w.OperatingModes.size(), 2u);
    // A stale state of the new id is dropped: the new mode starts from the copied state alone.
    w.OperatingModes.push_back({7, 0, 0});
    EXPECT_TRUE(w.CopyOperatingMode(4, 7));
    EXPECT_EQ(std::count_if(w.OperatingModes.begin(), w.OperatingModes.end(), [](auto& m) { return m.ID == 7; }), 1);
    EXPECT_EQ(w.FindOperatingMode(7)->Closed, 1);

    // Set: a window takes Closed and IsOpened; a fan Closed only.
    w.OperatingModes.push_back({10, 0, 0});
    EXPECT_TRUE(w.SetOperatingMode(10));
    EXPECT_EQ(w.Hydraulic.Closed, 0);
    EXPECT_EQ(w.Hydraulic.IsOpened, 0);
    fan.OperatingModes = {{2, 1, 1}};
    EXPECT_TRUE(fan.SetOperatingMode(2));
    EXPECT_EQ(fan.Hydraulic.Closed, 1);
    EXPECT_EQ(fan.Hydraulic.IsOpened, 1);
    EXPECT_FALSE(fan.SetOperatingMode(3));

    // Delete removes every state of the id.
    w.OperatingModes.push_back({6, 0, 0});
    EXPECT_TRUE(w.DeleteOperatingMode(6));
    EXPECT_EQ(w.FindOperatingMode(6), nullptr);
    EXPECT_FALSE(w.DeleteOperatingMode(6));
}

TEST_F(SectionTest, ModeGridRows) {
    TNormalSection w = Window(0, 1);
    w.SetName("W");
    w.SetGroup("G", 5);
    TStringGrid grid(4, 3);
    w.ShowOperatingModeRow(1, grid, 1);  // no state: from the element
    EXPECT_EQ(grid.Cell(0, 1), "G");
    EXPECT_EQ(grid.Cell(1, 1), "W");
    EXPECT_EQ(grid.Cell(2, 1), "");
    EXPECT_EQ(grid.Cell(3, 1), "1");

    // "0" counts as not set, any other text as set.
    grid.SetCell(2, 1, "0");
    grid.SetCell(3, 1, "x");
    w.ReadOperatingModeRow(1, grid, 1);
    EXPECT_EQ(w.OperatingModes.back(), (TSectionOperatingMode{1, 0, 1}));
    grid.SetCell(2, 1, "1");
    grid.SetCell(3, 1, "");
    w.ReadOperatingModeRow(1, grid, 1);
    ASSERT_EQ(w.OperatingModes.size(), 1u);
    EXPECT_EQ(w.OperatingModes[0], (TSectionOperatingMode{1, 1, 0}));

    TNormalSection fan;
    fan.Hydraulic.Type = THydraulic::Fan;
    grid.SetCell(3, 2, "1");
    fan.ReadOperatingModeRow(2, grid, 2);
    EXPECT_EQ(fan.OperatingModes[0].OpenedWindow, 0);
}

TEST_F(SectionTest, ListCellsAndElementTexts) {
    TNormalSection s;
    s.SetName("S");
    s.Comment = "note";
    s.Hydraulic.Points[0].SetName("A");
    s.Hydraulic.Points[1].SetName("B");
    s.Hydraulic.Volume = 240;
    s.Hydraulic.Closed = 1;
    s.Hydraulic.Type = THydraulic::Fan;
    s.Hydraulic.TotalPressureLoss = 12.25f;
    EXPECT_EQ(GetEndPointsText(s.Hydraulic), QString::fromUtf8("A—B"));

    TListHeaderFormat f = Format({0, 22, 2, 29, 26, 32, 28, 30, 11, 77});
    TListRow row;
    s.FillListItem(row, &f);
    EXPECT_EQ(row.Caption, "S");
    EXPECT_EQ(row.SubItems, QStringList({QString::fromUtf8("A—B"), "240.0", "200.0", "x", "-", "Fan", "note", "12.3",
                                         ""}));

    EXPECT_EQ(GetValueText(s.Hydraulic, 1, true), "240.0 kg/h");
    EXPECT_EQ(GetValueText(s.Hydraulic, 4, false), "200.0");
    EXPECT_EQ(GetValueText(s.Hydraulic, 9, true), "");

    s.Hydraulic.CalcErrors = 6;
    EXPECT_EQ(GetErrorText(s.Hydraulic), "error 1");
    s.Hydraulic.CalcErrors = 0;
    EXPECT_EQ(GetErrorText(s.Hydraulic), "");

    // The left-out column marks a sealed opening as it marks a closed element; one that passes air is not.
    const TListHeaderFormat leftOut = Format({0, 26});
    s.Hydraulic.Closed = 0;
    s.Hydraulic.Type = THydraulic::Opening;
    s.Hydraulic.a12 = 0;
    s.Hydraulic.Openeda12 = 25;
    s.Hydraulic.l = 2;
    for (const auto& [opened, mark] : {std::pair<int16_t, const char*>{0, "x"}, {1, "-"}}) {
        s.Hydraulic.IsOpened = opened;
        TListRow sealedRow;
        s.FillListItem(sealedRow, &leftOut);
        EXPECT_EQ(sealedRow.SubItems, QStringList({mark})) << opened;
    }

    // Path macros reach the end points through the element's macro values.
    s.Hydraulic.Points[1].SetName("$P-1");
    s.SetPathMacros("HouseA", "House");
    EXPECT_EQ(GetEndPointsText(s.Hydraulic), QString::fromUtf8("A—HouseA-1"));
}

TEST_F(SectionTest, PressureLossOfTheElementAtItsFlow) {
    // An opening with a12 2 m³/h per m and 1.5 m of gap: k = 3; at 24 m³/h (28.8 kg/h at 1.2 kg/m³) the
    // loss is (24 / 3)^1.5 Pa.
    TNormalSection s = Window(0, 0);
    s.Hydraulic.a12 = 2;
    s.Hydraulic.l = 1.5f;
    s.Hydraulic.Volume = 28.8;
    EXPECT_TRUE(s.CalcPressureLoss());
    EXPECT_NEAR(s.Hydraulic.TotalPressureLoss, std::pow(8.0, 1.5), 1e-4);
    s.ClearFlow();
    EXPECT_EQ(s.Hydraulic.Volume, 0);
    EXPECT_EQ(s.Hydraulic.Power, 0);
}

TEST_F(SectionTest, RtfTitleAndElementBlock) {
    TNormalSection s;
    s.SetName("S{1}\\");
    TPrintfStringStream title;
    s.WriteEscapedRtfTitle(title);
    EXPECT_TRUE(title.Data().contains("{\\b S\\{1\\}\\\\}\\par ")) << title.Data().constData();

    struct Case {
        std::vector<float> c;
        int entries;
    };
    const Case cases[] = {{{3, 2, 0, 0, 0, 0, 0}, 2}, {{0, 0, 0, 0, 0, 0, 0}, 1}, {{1, 0, 0, 0, 0, 0, 5}, 7}};
    for (const Case& k : cases) {
        THydraulic fan;
        fan.Type = THydraulic::Fan;
        for (int i = 0; i < 7; ++i) fan.c[i] = k.c[size_t(i)];
        TPrintfStringStream rtf;
        WriteRtfDetails(fan, rtf);
        EXPECT_EQ(rtf.Data().count("c0="), 1);
        EXPECT_EQ(rtf.Data().count("; c"), k.entries - 1) << rtf.Data().constData();
    }
    // The starting flow is a volume flow, as the section editor takes it.
    THydraulic window;
    window.InitialVolumeFlow = 24;
    TPrintfStringStream rtf;
    WriteRtfDetails(window, rtf);
    EXPECT_TRUE(rtf.Data().contains(":\\tab 24\\tab m{\\up 3}/h\\par")) << rtf.Data().constData();
}

TEST_F(SectionTest, ClipboardCopyAndPaste) {
    TNormalSection a, b;
    a.SetName("A");
    a.Comment = "first";
    b.SetName("B");
    b.OperatingModes = {{1, 1, 0}};
    TClipboardStream clip(false);
    EXPECT_TRUE(a.CopyToClipboard(clip, nullptr));
    EXPECT_TRUE(b.CopyToClipboard(clip, nullptr));
    // Two consecutive rows of cells below the title rows, each starting with the section's name.
    QStringList names;
    int16_t firstRow = -1;
    for (const TClipboardExcelCell& c : clip.Cells)
        if (c.Column == 0 && (c.Text == "A" || c.Text == "B")) {
            names << c.Text;
            if (firstRow < 0) firstRow = c.Row;
            else EXPECT_EQ(c.Row, firstRow + 1);
        }
    EXPECT_EQ(names, QStringList({"A", "B"}));
    EXPECT_FALSE(clip.Rtf.Data().isEmpty());

    clip.PrivateData.Seek(0);
    TNormalSection pa, pb;
    ASSERT_TRUE(pa.PasteFromClipboard(clip));
    ASSERT_TRUE(pb.PasteFromClipboard(clip));
    EXPECT_EQ(pa.GetName(), "A");
    EXPECT_EQ(pa.Comment, "first");
    EXPECT_EQ(pb.OperatingModes, b.OperatingModes);

    // A garbled payload is no success, and the section keeps what it had.
    TClipboardStream bad(false);
    bad.PrivateData.Write(Hex("0200 4100 0100 0400"));
    bad.PrivateData.Seek(0);
    EXPECT_FALSE(pb.PasteFromClipboard(bad));
    EXPECT_EQ(pb.GetName(), "B");
}

TEST_F(SectionTest, CopyWithoutTheAirMediumKeepsTheHeldValuesAndLeavesTheVolumeFlowEmpty) {
    // Options whose density lookup fails as it does when the device database lacks the air medium.
    class NoAirOptions : public TProjektOptions {
    public:
        NoAirOptions() : TProjektOptions(false) {}
        double AirDensity(double) const override { throw Exception(QStringLiteral("no air")); }
    } noAir;
    CurrentProjektOptions = &noAir;
    TNormalSection s;
    s.SetName("W1");
    s.Hydraulic.Type = THydraulic::Opening;
    s.Hydraulic.Volume = 32.8;
    s.Hydraulic.TotalPressureLoss = 4.5f;
    TClipboardStream clip(false);
    EXPECT_TRUE(s.CopyToClipboard(clip, nullptr));
    const QByteArray rtf = clip.Rtf.Data();
    EXPECT_TRUE(rtf.contains(":\\tab 32.8\\tab kg/h")) << rtf.constData();
    EXPECT_TRUE(rtf.contains(":\\tab \\tab m{\\up 3}/h}")) << rtf.constData();
    EXPECT_TRUE(rtf.contains(":\\tab 4.5\\tab Pa")) << rtf.constData();
    EXPECT_FALSE(clip.PrivateData.Data().isEmpty());
    CurrentProjektOptions = &options;
}

namespace {
class TestDialog : public TSectionDialogControls {
public:
    QMap<int, QString> texts;
    QMap<int, bool> enabled;
    bool HasControl(int) const override { return true; }
    QString ControlText(int tag) const override { return texts.value(tag); }
    void SetControlText(int tag, const QString& text) override { texts[tag] = text; }
    void SetControlEnabled(int tag, bool on) override { enabled[tag] = on; }
    double VolumeUnitFactor() const override { return 1.0 / 3600; }
};

class NetworkModeHost : public TProjectHost {
public:
    bool IsNetworkMode() const override { return true; }
    void SetSaveEnabled(bool) override {}
    void ResetChildWindows() override {}
    void RefreshChildWindows() override {}
};
}  // namespace

TEST_F(SectionTest, DialogBindingShowsAndTakesTheConnectionNames) {
    TNormalSection s = Window(0, 0);
    s.Hydraulic.a12 = 2;
    s.Hydraulic.l = 1.5f;
    s.Hydraulic.Volume = 28.8;
    s.Hydraulic.Points[0].SetName("$P-A");
    s.SetPathMacros("H", "");
    TestDialog dialog;
    THydraulicDialogBinding binding;
    binding.AttachDialog(s.Hydraulic, dialog);
    EXPECT_EQ(dialog.texts[SectionDialogTag::Point0Edit], "$P-A");
    EXPECT_EQ(dialog.texts[SectionDialogTag::Point0Name], "H-A");
    EXPECT_EQ(dialog.texts[SectionDialogTag::Flow], "0.008");
    EXPECT_TRUE(dialog.enabled.isEmpty());
    EXPECT_TRUE(s.Hydraulic.DialogReady);

    dialog.texts[SectionDialogTag::Point1Edit] = "B";
    binding.ConnectionEdited();
    EXPECT_EQ(s.Hydraulic.Points[1].GetName(), "B");
    EXPECT_EQ(dialog.texts[SectionDialogTag::Point1Name], "B");
    EXPECT_EQ(dialog.texts[SectionDialogTag::PressureLoss], "23");  // (24 / 3)^1.5 Pa

    // In network mode the edits are disabled and the names are not taken from them.
    NetworkModeHost network;
    TProjectHost* previous = SetProjectHost(&network);
    TestDialog locked;
    binding.AttachDialog(s.Hydraulic, locked);
    EXPECT_FALSE(locked.enabled.value(SectionDialogTag::Point0Edit, true));
    locked.texts[SectionDialogTag::Point0Edit] = "changed";
    binding.ConnectionEdited();
    EXPECT_EQ(s.Hydraulic.Points[0].GetName(), "$P-A");
    SetProjectHost(previous);
}
