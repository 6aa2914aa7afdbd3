// The sequential XML writer: byte-exact output in both encodings, escaping, file output.
#include "foundation/Qzkxmlparser.h"
#include "foundation/Xmlwriter.h"
#include "platform/Exception.h"
#include "Columnstestsupport.h"
#include "testsupport.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(XmlWriter, Utf8DocumentByteExact) {
    // With an empty file name the document is only collected in memory and read through Data().
    TXMLWriter w(QString(), "TermaxoDB", "Version=\"1\"", true);
    w.NewLineIndent(2);
    // The first flag asks for the end tag; false leaves Item open for the children until
    // WriteEndTag. Content is escaped by the writer, while the tab in the attribute text is
    // dropped.
    w.WriteElement("Item", "Type=\"a\tb\"", QString::fromUtf8("a<b & c\nő€😀"), false, false);
    w.NewLineIndent(4);
    // The last flag puts the content in quotation marks, so empty content becomes a pair of them.
    w.WriteElement("Name", "", "", true, true);
    w.Indent(1);
    // Attribute text keeps its ready-made reference, but the same characters in content have their
    // ampersand escaped. Callers therefore prepare quotes in attributes themselves.
    w.WriteElement("Q", "Text=\"&#34;x&#34;\"", "&#34;x", true, false);
    w.NewLineIndent(0);
    w.WriteEndTag("Item");
    w.CloseDocument();
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<TermaxoDB Version=\"1\">\r\n\r\n"
        "  <Item Type=\"ab\">a&lt;b &amp; c\n\xC5\x91\xE2\x82\xAC\xF0\x9F\x98\x80"
        "\r\n    <Name>\"\"</Name> <Q Text=\"&#34;x&#34;\">&amp;#34;x</Q>\r\n</Item>\r\n\r\n</TermaxoDB>\r\n";
    EXPECT_EQ(w.Data().toStdString(), expected.toStdString());
    // The output is well-formed and reads back.
    TQZKXmlParser p(w.Data());
    QString content;
    while (p.Next())
        if (p.IsContent() && p.Name() == "Item") content = p.ContentText();
    EXPECT_EQ(content, QString::fromUtf8("a<b & c\nő€😀\n    "));  // the line break after it belongs to it
}

TEST(XmlWriter, EightBitFormIsRealIso88592) {
    TXMLWriter w(QString(), "R", "", false);
    // ő and ű become single bytes. The euro sign and the emoji have none in this encoding and
    // become numeric references, the emoji as one code point and not two surrogates. The control
    // character is dropped.
    w.WriteElement("E", QString::fromUtf8("N=\"őű\""), QString::fromUtf8("Árvíztűrő ä € 😀 \x01"), true, false);
    w.CloseDocument();
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-2\" ?>\r\n<R>\r\n"
        "<E N=\"\xF5\xFB\">\xC1rv\xEDzt\xFBr\xF5 \xE4 &#8364; &#128512; </E>\r\n\r\n</R>\r\n";
    EXPECT_EQ(w.Data(), expected);
    TQZKXmlParser p(w.Data());
    ASSERT_TRUE(p.Next());
    // This step must land on E, whose attribute is read next; the third step reaches its content.
    ASSERT_TRUE(p.Next());
    EXPECT_EQ(p.Attribute("N"), QString::fromUtf8("őű"));
    ASSERT_TRUE(p.Next());
    EXPECT_EQ(p.ContentText(), QString::fromUtf8("Árvíztűrő ä € 😀 "));
}

TEST(XmlWriter, Iso88592TableAgreesWithTheSystemCodec) {
    QStringDecoder dec("ISO-8859-2");
    ASSERT_TRUE(dec.isValid());
    // Starts at 0xA0 because the control characters below it are not written as bytes: U+0085
    // becomes a reference.
    for (int b = 0xA0; b <= 0xFF; ++b) {
        const QString c = dec.decode(QByteArray(1, char(b)));
        EXPECT_EQ(ToIso88592WithReferences(c), QByteArray(1, char(b))) << b;
    }
    EXPECT_EQ(ToIso88592WithReferences(QString(QChar(0x85))), "&#133;");
}

TEST(XmlWriter, FileOutputReplacesOnlyWhenClosed) {
    QTemporaryDir dir;
    const QString name = dir.filePath("out.xml");
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    {
        // No CloseDocument here, so destroying the writer must not touch the existing file.
        TXMLWriter w(name, "R", "", true);
        w.WriteElement("E", "", "x", true, false);
    }  // abandoned: the old file stays
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    f.close();
    {
        TXMLWriter w(name, "R", "", true);
        w.WriteElement("E", "", "x", true, false);
        w.CloseDocument();
        // Read while the writer still exists: the file has to be complete once CloseDocument
        // returns, not only after destruction.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), w.Data());
    }
    // A missing directory is reported by the constructor, before any element is written.
    EXPECT_THROW(TXMLWriter(dir.filePath("missing/dir/x.xml"), "R", "", true), Exception);
}
