// The language manager: loading the folder in its three forms, lookup, selection, placeholders and the
// second-language period.
#include "foundation/Compressing.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Qzkmemstream.h"
#include "foundation/Stringtable.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/Systemtext.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// Attributes and body are inserted as they are, without escaping, so callers can also produce
// invalid values. All three are replaced in one arg call, which keeps a percent sign in the body
// from being taken for a place marker.
QByteArray LanguageXml(const QString& id, const QString& attrs = {}, const QString& body = {}) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language id=\"%1\" %2>%3</Language>\n")
        .arg(id, attrs, body)
        .toUtf8();
}

// A temporary language folder that is removed together with this object, so it has to live until
// the load is over.
class LanguageFolder {
public:
    void Add(const QString& name, const QByteArray& bytes) {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The question mark stands for exactly one character, so one mask covers .xml, .xmc, .xmd and
    // .xm4.
    QString Mask() const { return dir_.path() + QStringLiteral("/*.xm?"); }
    QString Path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// Keeps the order of the manager's list, which the tests rely on to check the order of loading.
QStringList Ids(const TVQLanguages& m) {
    QStringList ids;
    for (const TLanguage& l : m.Languages) ids << l.Id;
    return ids;
}

QByteArray Compiled(const TLanguage& l) {
    QZKMemoryStream s;
    l.SaveCompiled(s);
    return s.Data();
}

// The document serves only the loading; the languages stay usable after it is gone.
void Load(TVQLanguages& m, const LanguageFolder& folder) {
    QDomDocument doc;
    m.LoadLanguages(doc, folder.Mask());
}

// Mixes valid parts with ones that must be dropped: an item without a type, a form without a name,
// a title with a non-numeric id and an unknown element. Each dropped part has valid neighbours, so
// the test can tell a dropped part from a dropped file. Key "A" occurs twice on purpose.
const char* kRichBody =
    "<strings><item id=\"A\" value=\"x\"/><item id=\"B\" value=\"y#z\"/><item id=\"A\" value=\"x2\"/></strings>"
    "<form name=\"EditForm\"><property id=\"Caption\" value=\"Szerkesztés\"/>"
    "  <formitem name=\"OkButton\" type=\"TButton\"><property id=\"Caption\" value=\"Rendben\"/></formitem>"
    "  <formitem name=\"Broken\"><property id=\"Caption\" value=\"lost\"/></formitem>"
    "  <formitem name=\"Combo\" type=\"TComboBox\"><property id=\"Items.Strings\" value=\"a\"/>"
    "    <property id=\"Items.Strings\" value=\"b\"/></formitem>"
    "</form>"
    "<form><property id=\"Caption\" value=\"no name: dropped\"/></form>"
    "<title name=\"Points\"><columnitem id=\"3\" row=\"2\">Név</columnitem>"
    "  <columnitem id=\"1\" row=\"1\">X</columnitem></title>"
    "<title name=\"Bad\"><columnitem id=\"x\" row=\"1\">?</columnitem></title>"
    "<unknown/>";
}  // namespace

TEST(Languages, ReadsTheXmlFormElementByElement) {
    LanguageFolder folder;
    folder.Add("Magyar.xml", LanguageXml("Magyar", "idNumber=\"1038\" dbid=\"7\" default=\"Yes\" UserInterface=\"YES\" "
                                                   "Charset=\"238\"",
                                         kRichBody));
    TVQLanguages m;
    // Without this, a language from a plain .xml file would not be offered for the interface and
    // the UserInterface check below would fail.
    m.PackedOnlyForInterface = false;
    Load(m, folder);
    ASSERT_EQ(m.Languages.size(), 1u);
    const TLanguage& l = m.Languages.front();
    EXPECT_EQ(l.Id, "Magyar");
    EXPECT_EQ(l.IdNumber, "1038");
    EXPECT_EQ(l.DbId, "7");
    EXPECT_EQ(l.Charset, 238);
    // The file says "Yes" here and "YES" for the next flag: case does not matter.
    EXPECT_TRUE(l.IsDefault);
    EXPECT_TRUE(l.UserInterface);
    EXPECT_EQ(l.GetString("A"), "x2");  // a later item replaces the earlier one
    EXPECT_EQ(l.GetString("missing"), "");
    ASSERT_EQ(l.Forms.size(), 1);  // the form without a name is dropped
    const TLanguageForm& f = l.Forms[0];
    EXPECT_EQ(f.PropertyIds, QStringList{"Caption"});
    EXPECT_EQ(f.PropertyValues, QStringList{QString::fromUtf8("Szerkesztés")});
    ASSERT_EQ(f.Items.size(), 2);  // the item without a type is dropped, the rest of the form stays
    EXPECT_EQ(f.Items[0].Name, "OkButton");
    EXPECT_EQ(f.Items[1].PropertyValues, QStringList({"a", "b"}));
    ASSERT_EQ(l.Titles.size(), 1);  // the title with a non-integer id is dropped
    // A code holds the row, counted from 0, in the high byte and the column id in the low byte: id
    // 3 in row 2 gives (2 - 1) * 256 + 3 = 0x0103, and id 1 in row 1 gives 0x0001. Codes and Texts
    // run in parallel.
    EXPECT_EQ(l.Titles[0].Codes, QList<uint16_t>({0x0103, 0x0001}));
    EXPECT_EQ(l.Titles[0].Texts, QStringList({QString::fromUtf8("Név"), "X"}));
    // Dropped parts do not count as load problems; those are kept for files that could not be
    // used.
    EXPECT_TRUE(m.LoadProblems().isEmpty());
}

TEST(Languages, FlagsAndCharsetDefaults) {
    struct Case {
        const char* attrs;
        bool isDefault, ui;
        int charset;
    };
    // Only "yes" sets a flag, so "1" leaves it off. A missing charset is -1, which keeps it apart
    // from the valid value 0.
    const Case cases[] = {
        {"", false, false, -1},
        {"default=\"no\" UserInterface=\"1\"", false, false, -1},
        {"default=\"yes\" UserInterface=\"yes\" Charset=\"0\"", true, true, 0},
    };
    for (const Case& c : cases) {
        LanguageFolder folder;
        folder.Add("L.xml", LanguageXml("L", c.attrs));
        TVQLanguages m;
        m.PackedOnlyForInterface = false;
        Load(m, folder);
        ASSERT_EQ(m.Languages.size(), 1u) << c.attrs;
        EXPECT_EQ(m.Languages[0].IsDefault, c.isDefault) << c.attrs;
        EXPECT_EQ(m.Languages[0].UserInterface, c.ui) << c.attrs;
        EXPECT_EQ(m.Languages[0].Charset, c.charset) << c.attrs;
    }
}

// One folder holds a damaged file of every kind between two good ones. A broken file must cost
// only itself, and the user is told about all of them in one message.
TEST(Languages, DamagedFilesAreSkippedAndReportedOnce) {
    LanguageFolder folder;
    folder.Add("a.xml", LanguageXml("A"));
    folder.Add("b.xml", "<Language id=\"B\"><strings></Language>");                      // not well-formed
    folder.Add("c.xml", LanguageXml("C", "", "<strings><item id=\"K\"/></strings>"));  // item without value
    folder.Add("d.xml", LanguageXml("D", "Charset=\"big\""));
    folder.Add("e.xml", "<Language idNumber=\"5\"/>");  // no id
    folder.Add("f.xmc", "not an LZW stream");
    folder.Add("g.xmd", Hex("1000 0500 0300"));  // header cut short
    folder.Add("h.xm4", "enciphered");          // passed over without a word: no key table
    // Nested far deeper than any language file: refused before the DOM parser sees it.
    folder.Add("i.xml", "<Language id=\"I\">" + QByteArray("<x>").repeated(5000) + QByteArray("</x>").repeated(5000) +
                            "</Language>");
    folder.Add("j.xml", LanguageXml("J"));
    // The file is one byte longer than the limit, the smallest size that must be refused.
    ASSERT_TRUE(QFile::resize(folder.Path("j.xml"), TVQLanguages::MaxLanguageFileSize + 1));  // sparse
    // Opening a pipe for reading waits until somebody writes to it, so a loader that tried would
    // hang the test here. The pipe is missing from the list of problems too.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.Path("k.xml")).constData(), 0600), 0);  // no file: never opened
    folder.Add("z.xml", LanguageXml("Z"));
    TVQLanguages m;
    Load(m, folder);
    EXPECT_EQ(Ids(m), QStringList({"A", "Z"}));  // the files after the broken ones still load
    QStringList skipped;
    for (const auto& p : m.LoadProblems()) skipped << QFileInfo(p.fileName).fileName();
    // The compiled file comes first although its name sorts later, since compiled languages are
    // loaded ahead of the others. The rest follow by name, with .xml and .xmc mixed. h.xm4 and
    // k.xml do not appear.
    EXPECT_EQ(skipped, QStringList({"g.xmd", "b.xml", "c.xml", "d.xml", "e.xml", "f.xmc", "i.xml", "j.xml"}));

    // Catches the message boxes, so the test can read them without anyone pressing a button. The
    // second report must stay silent: the problems have already been shown.
    ScriptedMessageBoxes boxes;
    m.ReportLoadProblems();
    m.ReportLoadProblems();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    const QString text = boxes.Messages()[0].text;
    EXPECT_EQ(boxes.Messages()[0].flags, MessageBoxFlags::IconWarning);
    for (const char* name : {"b.xml", "c.xml", "d.xml", "e.xml", "f.xmc", "g.xmd", "i.xml", "j.xml"})
        EXPECT_TRUE(text.contains(QLatin1String(name))) << name;
    // A missing attribute is reported by element and name, so the faulty place can be found in the
    // file.
    EXPECT_TRUE(text.contains("item/@value")) << text.toStdString();
    EXPECT_TRUE(text.contains("byte 4")) << text.toStdString();  // where the compiled header broke off
}

TEST(Languages, APackedFileBeyondTheSizeLimitIsPassedOverWithTheReadError) {
    // A valid language padded with blanks past the limit: a small file that would unpack to over 32 MiB.
    QByteArray xml = LanguageXml("BIG");
    // Blanks after the root element are legal XML, so the size is the only reason to refuse this
    // file. The padding alone equals the limit, and the language text in front of it carries the
    // total over.
    xml.append(QByteArray(TVQLanguages::MaxPackedLanguageSize, ' '));
    LanguageFolder folder;
    folder.Add("big.xmc", Compressing::Pack(xml));
    folder.Add("ok.xmc", Compressing::Pack(LanguageXml("OK")));
    TVQLanguages m;
    Load(m, folder);
    EXPECT_EQ(Ids(m), QStringList({"OK"}));
    ASSERT_EQ(m.LoadProblems().size(), 1);
    EXPECT_EQ(m.LoadProblems()[0].kind, LanguageLoadProblem::PackedDamaged);
    // The expected wording comes from raising the same error here, so the comparison does not
    // depend on a text written into the test.
    try {
        RaiseDataReadError();
    } catch (const Exception& e) {
        EXPECT_EQ(m.LoadProblems()[0].detail, e.Message());
    }
}

TEST(Languages, PlainFilesAreOfferedForTheInterfaceOnlyWhenAllowed) {
    const QByteArray xml = LanguageXml("RU", "UserInterface=\"yes\"");
    LanguageFolder folder;
    // Both files carry the same XML and differ only in their form, so a difference in the flag can
    // only come from the ending.
    folder.Add("RU.xml", xml);
    folder.Add("RU.xmc", Compressing::Pack(xml));
    folder.Add("ru2.XMC", Compressing::Pack(LanguageXml("RU2", "UserInterface=\"yes\"")));
    TVQLanguages m;
    Load(m, folder);
    // Two languages with the same id are both kept; loading does not merge them.
    ASSERT_EQ(Ids(m), QStringList({"RU", "RU", "RU2"}));  // endings compare without regard to case
    EXPECT_TRUE(m.Languages[0].UserInterface);   // RU.xmc
    EXPECT_FALSE(m.Languages[1].UserInterface);  // RU.xml: plain while PackedOnlyForInterface
    EXPECT_TRUE(m.Languages[2].UserInterface);
}

// Takes the plain XML reading of each shipped language as the reference and compares the packed
// and the compiled form with it, field by field.
TEST(Languages, PackedAndCompiledFormsRoundTripTheShippedFiles) {
    for (const char* shipped : {"Magyar.xml", "English.xml"}) {
        const QString path = SourceDir() + "/languages/" + shipped;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << shipped;
        const QByteArray xml = f.readAll();

        LanguageFolder plainFolder;
        plainFolder.Add("L.xml", xml);
        TVQLanguages plain;
        plain.PackedOnlyForInterface = false;
        Load(plain, plainFolder);
        ASSERT_EQ(plain.Languages.size(), 1u) << shipped;
        const TLanguage& original = plain.Languages[0];

        LanguageFolder folder;
        folder.Add("L.xmc", Compressing::Pack(xml));
        // The compiled file is written from the language parsed above and not from the XML, so
        // this covers SaveCompiled and LoadCompiled as a pair.
        folder.Add("L.xmd", Compiled(original));
        TVQLanguages m;
        // PackedOnlyForInterface keeps its default here. The UserInterface flags must agree with
        // the reference even so, because the restriction concerns plain files only.
        Load(m, folder);
        ASSERT_EQ(m.Languages.size(), 2u) << shipped;
        EXPECT_TRUE(m.LoadProblems().isEmpty());
        for (const TLanguage& l : m.Languages) {
            EXPECT_EQ(l.Id, original.Id);
            EXPECT_EQ(l.IdNumber, original.IdNumber);
            EXPECT_EQ(l.Charset, original.Charset);
            EXPECT_EQ(l.IsDefault, original.IsDefault);
            EXPECT_EQ(l.UserInterface, original.UserInterface);
            EXPECT_EQ(l.Strings, original.Strings);
            // The sizes are asserted before the loops index both lists, since a shorter reference
            // list would otherwise be read past its end.
            ASSERT_EQ(l.Forms.size(), original.Forms.size());
            for (qsizetype i = 0; i < l.Forms.size(); ++i) {
                EXPECT_EQ(l.Forms[i].Name, original.Forms[i].Name);
                EXPECT_EQ(l.Forms[i].PropertyValues, original.Forms[i].PropertyValues);
                ASSERT_EQ(l.Forms[i].Items.size(), original.Forms[i].Items.size());
                for (qsizetype j = 0; j < l.Forms[i].Items.size(); ++j) {
                    EXPECT_EQ(l.Forms[i].Items[j].Type, original.Forms[i].Items[j].Type);
                    EXPECT_EQ(l.Forms[i].Items[j].PropertyIds, original.Forms[i].Items[j].PropertyIds);
                    EXPECT_EQ(l.Forms[i].Items[j].PropertyValues, original.Forms[i].Items[j].PropertyValues);
                }
            }
            ASSERT_EQ(l.Titles.size(), original.Titles.size());
            for (qsizetype i = 0; i < l.Titles.size(); ++i) {
                EXPECT_EQ(l.Titles[i].Codes, original.Titles[i].Codes);
                EXPECT_EQ(l.Titles[i].Texts, original.Titles[i].Texts);
            }
        }
    }
}

// The plain file sorts first by name, yet the compiled one must stand first in the list. Both
// answer to "Magyar" and both may be used for the interface, so the text "compiled" shows that the
// first match is taken.
TEST(Languages, CompiledLanguageStandsFirstAndAnswersItsName) {
    TLanguage compiled;
    compiled.Id = "Magyar";
    compiled.UserInterface = true;
    compiled.Strings.insert("K", "compiled");
    LanguageFolder folder;
    folder.Add("a.xml", LanguageXml("Magyar", "UserInterface=\"yes\"", "<strings><item id=\"K\" value=\"xml\"/></strings>"));
    folder.Add("b.xmd", Compiled(compiled));
    TVQLanguages m;
    m.PackedOnlyForInterface = false;
    Load(m, folder);
    ASSERT_EQ(m.Languages.size(), 2u);
    m.SetLanguage("Magyar");
    EXPECT_EQ(m.GetText("K"), "compiled");
}

TEST(Languages, CompiledRecordsByteByByte) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool ok;
    };
    // Shared by the cases that are meant to succeed, so the same id and flags can be checked for
    // all of them.
    const QByteArray header = Hex("1000 1100  0200 4100  0100 00  0000  FFFFFFFF 0100 0000");
    // A record starts with its tag and its length, low byte first: 0500 covers the five bytes
    // after it, and an unknown tag is skipped by that length. A length or count that reaches past
    // the data, a negative count or a missing end tag refuses the whole file, also when the damage
    // lies inside a form.
    const Case cases[] = {
        {"header and end", header + Hex("1F00"), true},
        {"no end tag", header, false},
        {"unknown tag skipped", Hex("7700 0500 0102030405") + header + Hex("1F00"), true},
        {"unknown tag longer than the file", Hex("7700 0900 0102") + Hex("1F00"), false},
        {"negative text count", Hex("1200 0400 FFFF 0000") + Hex("1F00"), false},
        {"text count past the end", Hex("1200 0400 0900 41") , false},
        {"form without its end tag", Hex("1100 0000 3000 0300 0200 4600"), false},
        {"nested damage refuses the file", Hex("1100 0000 3000 0300 0080 46") + Hex("3F00 1F00"), false},
    };
    for (const Case& c : cases) {
        QZKMemoryStream s(c.bytes);
        TLanguage l;
        EXPECT_EQ(l.LoadCompiled(s), c.ok) << c.name;
        // After a refused load the test makes no claim about what the language contains.
        if (c.ok) {
            EXPECT_EQ(l.Id, "A") << c.name;
            EXPECT_TRUE(l.UserInterface) << c.name;
            EXPECT_FALSE(l.IsDefault) << c.name;
        }
    }
    // Without a header: empty id, charset -1, both flags no. Two strings of one key: the second wins.
    // The empty text of count 1 and a text with a 0 before its end.
    QZKMemoryStream s(Hex("1200 0000 0200 4B00 0200 3100  1200 0000 0200 4B00 0100 00"
                          "1200 0000 0200 4C00 0400 4D00 4E00  1300 0000 5100 0000 0302 0200 5400 5F00 1F00"));
    TLanguage l;
    ASSERT_TRUE(l.LoadCompiled(s));
    EXPECT_EQ(l.Id, "");
    EXPECT_EQ(l.Charset, -1);
    EXPECT_FALSE(l.UserInterface);
    // The later string replaces the earlier one even though it is empty; the first value does not
    // come back.
    EXPECT_EQ(l.GetString("K"), "");
    // A text ends at its first zero character, so the letter after it is lost.
    EXPECT_EQ(l.GetString("L"), "M");
    ASSERT_EQ(l.Titles.size(), 1);
    EXPECT_EQ(l.Titles[0].Codes, QList<uint16_t>{0x0203});
    EXPECT_EQ(l.Titles[0].Texts, QStringList{"T"});
}

// While a report is made, ordinary texts come from the second language, but error messages are
// read by the user at the screen and must stay in the interface language. The guard switches only
// the former.
TEST(Languages, ReasonsForTheUserStayInTheInterfaceLanguageWhileAReportIsMade) {
    TVQLanguages m;
    for (const char* id : {"English", "Magyar"}) {
        TLanguage l;
        l.Id = id;
        l.UserInterface = true;
        // The string_view makes this a comparison of characters; two plain char pointers would be
        // compared by address.
        l.Strings.insert("IDS_DATAREADERROR", id == std::string_view("Magyar") ? "Adatolvasási hiba." : "Data read error.");
        m.Languages.push_back(l);
    }
    m.SetLanguage("Magyar");
    m.SetSecondLanguage("English");
    // Returns the message of the exception, or an empty text if nothing was thrown, which then
    // fails the comparison below.
    const auto reason = [] {
        try {
            RaiseDataReadError();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    };
    SecondLanguageGuard report;  // a print dialog or a clipboard transfer
    EXPECT_EQ(LangText("IDS_DATAREADERROR"), QStringLiteral("Data read error."));
    EXPECT_EQ(reason(), QStringLiteral("Adatolvasási hiba."));
    EXPECT_EQ(SizeText(100), QStringLiteral("100 bytes"));  // no interface text: the program's own
}

TEST(Languages, SelectionOfTheTwoLanguages) {
    TVQLanguages m;
    // A manager with no language loaded answers with empty texts instead of failing.
    EXPECT_EQ(m.GetLanguage(), "");
    EXPECT_EQ(m.GetText("K"), "");
    // Every language stores its own id under "K", so GetText("K") tells which language answered.
    auto add = [&](const char* id, const char* number, bool ui, bool isDefault) {
        TLanguage l;
        l.Id = id;
        l.IdNumber = number;
        l.UserInterface = ui;
        l.IsDefault = isDefault;
        l.Strings.insert("K", id);
        m.Languages.push_back(l);
    };
    // Marked as default but not offered for the interface, and first in the list: a fallback that
    // looked at the default flag alone would stop here.
    add("Deutsch", "1031", false, true);
    add("English", "1033", true, false);
    add("Magyar", "1038", true, true);
    // Has neither id nor number, so asking for "" finds an exact match and does not fall back to
    // the default.
    add("", "", true, false);
    struct Case {
        const char* wanted;
        const char* chosen;
    };
    // A language can be asked for by id or by number. "1031" does find Deutsch, but it is not
    // offered for the interface, so the choice falls to the default that is: Magyar. The unknown
    // "Suomi" ends there too.
    const Case cases[] = {
        {"English", "English"}, {"1033", "English"}, {"Deutsch", "Magyar"}, {"1031", "Magyar"},
        {"Suomi", "Magyar"},    {"", ""},
    };
    for (const Case& c : cases) {
        m.SetLanguage(c.wanted);
        ASSERT_NE(m.Language, nullptr) << c.wanted;
        EXPECT_EQ(m.GetLanguage(), c.chosen) << c.wanted;
    }
    // With true only the languages offered for the interface are listed, with false all of them,
    // in the order of loading.
    EXPECT_EQ(m.GetLanguageList(true), QStringList({"English", "Magyar", ""}));
    EXPECT_EQ(m.GetLanguageList(false), QStringList({"Deutsch", "English", "Magyar", ""}));

    m.SetLanguage("English");
    // An unknown second language falls back to the current interface language. English is no
    // default here, so the result cannot come from the default flag.
    m.SetSecondLanguage("Suomi");
    EXPECT_EQ(m.GetSecondLanguage(), "English");
    m.SetSecondLanguage("1031");  // not offered for the interface, but fine for printing
    EXPECT_EQ(m.GetSecondLanguage(), "Deutsch");
    EXPECT_EQ(m.GetText("K"), "English");
    {
        SecondLanguageGuard printing;
        EXPECT_EQ(m.GetText("K"), "Deutsch");
        {
            // Periods may be nested: the inner guard must leave the second language active when it
            // ends, because the outer one is still running.
            SecondLanguageGuard clipboard;
            EXPECT_EQ(LangText("K"), "Deutsch");
        }
        EXPECT_EQ(LangText("K"), "Deutsch");  // the nested period did not end the outer one
    }
    EXPECT_EQ(m.GetText("K"), "English");
    // Cleared directly, which leaves a second-language period with no language to read from.
    m.SecondLanguage = nullptr;
    SecondLanguageGuard noSecond;
    EXPECT_EQ(m.GetText("K"), "");  // no fall-back to the interface language
}

TEST(Languages, QtLocaleFromTheCodeNumberElseFromTheName) {
    struct Case {
        const char* id;
        const char* number;
        const char* locale;  // QLocale::name(); "C" for none
    };
    // The number decides when it is known. An empty, zero or non-numeric one leaves the choice to
    // the name, compared without regard to case: "magyar" with "x" gives hu_HU. If neither is
    // known, the result is the "C" locale.
    const Case cases[] = {
        {"Magyar", "1038", "hu_HU"},   {"English", "1033", "en_US"}, {"English (UK)", "2057", "en_GB"},
        {"Österreich", "3079", "de_DE"},  // no entry of its own: the primary language's
        {"Deutsch", "", "de_DE"},         {"magyar", "x", "hu_HU"},  {"Polish", "0", "pl_PL"},
        {"Klingon", "9999", "C"},
    };
    for (const Case& c : cases) {
        TLanguage l;
        l.Id = QString::fromUtf8(c.id);
        l.IdNumber = QString::fromLatin1(c.number);
        EXPECT_EQ(l.QtLocale().name(), QString::fromLatin1(c.locale)) << c.id;
    }
}

TEST(Languages, PlaceholdersAndNumberedKeys) {
    TVQLanguages m;
    m.SetTextForTest("A", "x");
    // The value contains a "#" itself, to show that inserted texts are not expanded again.
    m.SetTextForTest("B", "y#z");
    // The number is simply appended to the key, so the lookup of "IDS_UNIT+" with 2 reads this
    // text.
    m.SetTextForTest("IDS_UNIT+2", "Pa");
    struct Case {
        const char* in;
        const char* out;
    };
    // In these literals "\\#" is a backslash and a "#", and it yields a plain "#". An unknown or
    // empty key gives nothing, and a "#" without a partner is dropped. So "\\#A#" becomes "#",
    // then "A", and its last "#" disappears.
    const Case cases[] = {
        {"#A#-#B#", "x-y#z"}, {"50\\#", "50#"}, {"a#b", "ab"}, {"#XYZ#", ""},
        {"##", ""},           {"\\#A#", "#A"},  {"plain", "plain"}, {"#A##A#", "xx"},
    };
    for (const Case& c : cases) EXPECT_EQ(m.ExpandText(c.in), c.out) << c.in;
    EXPECT_EQ(m.GetText("IDS_UNIT+", 2), "Pa");
    EXPECT_EQ(LangText("IDS_UNIT+", 2), "Pa");
    EXPECT_EQ(LangText("IDS_UNIT+", 3), "");

    SetResourceStringForTest(990001, "#A# = \\#1");
    EXPECT_EQ(m.GetResourceText(990001), "x = #1");
    TVQLanguages none;
    // Without a language nothing is expanded: the place markers and the backslash stay as they
    // are.
    EXPECT_EQ(none.GetResourceText(990001), "#A# = \\#1");
    EXPECT_EQ(none.ExpandText("#A#"), "#A#");
}

TEST(Languages, FillTextNeverTreatsTheTextAsAFormat) {
    struct Case {
        const char* text;
        QStringList args;
        const char* out;
    };
    // "%d" and "%s" take the next argument, while "%1" and "%2" pick one by position. "%%" becomes
    // a single percent sign. A marker that is unknown or has no argument is left in the text, as
    // is a percent sign at the very end.
    const Case cases[] = {
        {"Verzió: %d", {"7"}, "Verzió: 7"},
        {"%2 / %1", {"a", "b"}, "b / a"},
        {"%s and %s", {"%s", "%1"}, "%s and %1"},  // inserted texts are not scanned again
        {"100%% %n %s %9", {}, "100% %n %s %9"},
        {"end %", {"x"}, "end %"},
    };
    for (const Case& c : cases) EXPECT_EQ(FillText(QString::fromUtf8(c.text), c.args), QString::fromUtf8(c.out)) << c.text;
}

TEST(Languages, TitlesGoToEveryMatchingColumnWithinTheRows) {
    // Id 3 occurs twice, so one title line must reach both columns. Id 259 is 0x0103, whose low
    // byte is also 3: that column must stay untouched, which fails if ids are cut to one byte
    // before they are compared.
    struct Format : ColumnTitleTarget {
        QList<int> ids{3, 1, 3, 259};
        int rows = 2;
        // Keyed by column index and line, both counted from 0; only lines that were really set
        // appear.
        QMap<QPair<int, int>, QString> lines;
        int TitleColumnCount() const override { return int(ids.size()); }
        int TitleRowCount() const override { return rows; }
        int TitleColumnId(int c) const override { return ids[c]; }
        void SetTitleLine(int c, int l, const QString& t) override { lines[{c, l}] = t; }
    };
    TVQLanguages m;
    m.SetTextForTest("K", "k");
    TLanguageTitle title;
    title.Name = "Points";
    title.Codes = {0x0103, 0x0001, 0x0501};
    title.Texts = {"second line", "first", "beyond"};
    m.Language->Titles.append(title);
    Format two;
    m.TranslateTitle(two, "Points");
    EXPECT_EQ(two.lines, (QMap<QPair<int, int>, QString>{{{0, 1}, "second line"}, {{2, 1}, "second line"},
                                                          {{1, 0}, "first"}}));
    Format one;
    one.rows = 1;
    m.TranslateTitle(one, "Points");
    EXPECT_EQ(one.lines.size(), 1);
    // No title has the name "Sections", so the target is not touched.
    Format other;
    m.TranslateTitle(other, "Sections");
    EXPECT_TRUE(other.lines.isEmpty());
}

// Loads the real language folder next to the program, so it fails if the files were not put there
// or one of them is damaged.
TEST(Languages, TheShippedFolderBesideTheProgramLoadsAndSelectsHungarian) {
    EXPECT_TRUE(TVQLanguages::DefaultLanguageMask().startsWith(QCoreApplication::applicationDirPath()));
    TVQLanguages m;
    // Needed for the language list below if the folder holds plain .xml files, which are otherwise
    // kept out of the interface.
    m.PackedOnlyForInterface = false;
    QDomDocument doc;
    m.LoadLanguages(doc, TVQLanguages::DefaultLanguageMask());
    EXPECT_TRUE(m.LoadProblems().isEmpty());
    EXPECT_EQ(m.GetLanguageList(true), QStringList({"English", "Magyar"}));
    m.SetLanguage("not installed");
    EXPECT_EQ(m.GetLanguage(), "Magyar");  // the default
    m.SetSecondLanguage("English");
    // Switches the lookup to English, while Magyar remains the interface language.
    SecondLanguageGuard printing;
    EXPECT_EQ(m.GetText("IDS_LANGFILEUNREADABLE"), "cannot be read");
}
