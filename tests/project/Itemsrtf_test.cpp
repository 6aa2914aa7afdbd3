// The clipboard RTF of items and tables is one document in every shipped language: it starts from the RTF
// header resources, whose language texts are escaped (characters outside code page 1250 as \uN?).
#include "Itemstestsupport.h"
#include "Rtftestsupport.h"
#include "foundation/Clipboardstream.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Rtftext.h"
#include "foundation/Vqlanguages.h"
#include "project/Hydraulictext.h"
#include "project/Point.h"
#include "project/Section.h"
#include "testsupport.h"

#include <QDomDocument>
#include <gtest/gtest.h>

namespace {
// Searches the payloads of index 0 for the RTF format and drops the last byte. With no such
// payload the result is empty, and the count of "{\rtf1" in the test then fails with 0.
QByteArray RtfPayload(TClipboardStream& clip) {
    for (const TClipboardStream::Payload& p : clip.Payloads(0))
        if (p.Format == RtfClipboardFormat()) return p.Bytes.chopped(1);  // the placement's NUL
    return QByteArray();
}

class ItemsRtf : public ItemsTest {};
}  // namespace

TEST_F(ItemsRtf, ClipboardRtfOfItemsAndTablesIsOneDocumentInEveryLanguage) {
    TVQLanguages languages;
    languages.PackedOnlyForInterface = false;
    QDomDocument doc;
    languages.LoadLanguages(doc, SourceDir() + "/languages/*.xm?");
    for (const char* language : {"Magyar", "English"}) {
        // Both languages are set to the same one, and the assert stops the test if the second was
        // not taken over, since the title below is looked up through it.
        languages.SetLanguage(language);
        languages.SetSecondLanguage(language);
        ASSERT_EQ(languages.GetSecondLanguage(), language);

        TClipboardStream sections(false);
        TNormalSection a, b;
        a.SetName("A{1}");
        a.Comment = QString::fromUtf8("Δ comment");
        b.SetName(QString::fromUtf8("Ő\\B"));
        // Two items go into one stream, so a header written per item would show up as a second
        // "{\rtf1".
        a.CopyToClipboard(sections, nullptr);
        b.CopyToClipboard(sections, nullptr);

        TClipboardStream points(false);
        TPointName p, q;
        p.SetName("P1");
        q.SetName(QString::fromUtf8("Pő"));
        p.CopyToClipboard(points, nullptr);
        q.CopyToClipboard(points, nullptr);

        const struct {
            const char* what;
            TClipboardStream* clip;
            const char* title;  // the header's title in the report language
        } cases[] = {{"sections", &sections, "ID_RTFSECTIONSTITLE"},
                     {"points", &points, "ID_RTFPOINTSTITLE"}};
        for (const auto& c : cases) {
            QString title;
            {
                // The guard's scope covers just this lookup, so the checks below run after it has
                // ended.
                SecondLanguageGuard second;
                title = languages.GetText(c.title);
            }
            // An empty title would reduce the last check to a search for "{\b }".
            ASSERT_FALSE(title.isEmpty()) << language << " " << c.what;
            const QByteArray rtf = RtfPayload(*c.clip);
            QString why;
            EXPECT_TRUE(IsOneRtfDocument(rtf, &why)) << language << " " << c.what << ": " << why.toStdString() << "\n"
                                                     << rtf.constData();
            EXPECT_EQ(rtf.count("{\\rtf1"), 1) << c.what;
            // The title is escaped before the search because the document holds its escaped form.
            EXPECT_TRUE(rtf.contains("{\\b " + RtfEscapedText(title) + "}")) << language << " " << c.what;
        }
    }
}
