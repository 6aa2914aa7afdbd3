// The XML pull parser: parts in order, empty-element tags, content names, attributes, errors.
#include "foundation/Qzkxmlparser.h"
#include "platform/Exception.h"
#include "Columnstestsupport.h"

#include <gtest/gtest.h>

namespace {
QString Parts(TQZKXmlParser& p) {
    QString out;
    while (p.Next()) {
        switch (p.Kind()) {
            case TQZKXmlParser::StartTag: out += "<" + p.Name() + ">"; break;
            case TQZKXmlParser::EmptyElementTag: out += "<" + p.Name() + "/>"; break;
            case TQZKXmlParser::EndTag: out += "</" + p.Name() + ">"; break;
            case TQZKXmlParser::Content: out += "[" + p.Name() + ":" + p.ContentText() + "]"; break;
            default: out += "?"; break;
        }
    }
    return out;
}
}  // namespace

TEST(QzkXmlParser, PartsInDocumentOrder) {
    struct Case {
        const char* xml;
        bool normalize;
        const char* parts;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?>\n<a>\n <b x=\"1\"/>\n <c>t<!-- c -->u</c><d></d></a>", true,
         "<a><b/><c>[c:tu]</c><d></d></a>"},
        {"<a> <b/> </a>", false, "<a>[a: ]<b/>[a: ]</a>"},
        {"<a>x&amp;y<![CDATA[<z>]]></a>", true, "<a>[a:x&y<z>]</a>"},
        {"<Row/><Row MeasurementID=\"Flow\"/>", true, "<Row/>"},  // a second root is an error, see below
    };
    for (int i = 0; i < 3; ++i) {
        TQZKXmlParser p(cases[i].xml, cases[i].normalize);
        EXPECT_EQ(Parts(p), QString::fromUtf8(cases[i].parts)) << cases[i].xml;
    }
    TQZKXmlParser p(cases[3].xml);
    ASSERT_TRUE(p.Next());
    EXPECT_TRUE(p.IsEmptyElementTag());
    EXPECT_THROW(p.Next(), Exception);
}

TEST(QzkXmlParser, AttributesDepthAndEncoding) {
    TQZKXmlParser p(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><T Rows=\"2\"><C ID=\"\xF5\"/></T>"));
    ASSERT_TRUE(p.Next());
    EXPECT_TRUE(p.IsStartTag(QStringLiteral("T")));
    EXPECT_EQ(p.Attribute("Rows"), "2");
    EXPECT_EQ(p.Attribute("Missing"), "");
    EXPECT_FALSE(p.HasAttribute("Missing"));
    EXPECT_EQ(p.Depth(), 1);
    EXPECT_EQ(p.Encoding(), "ISO-8859-2");
    ASSERT_TRUE(p.Next());
    EXPECT_TRUE(p.IsEmptyElementTag());
    EXPECT_EQ(p.Attribute("ID"), QString(QChar(0x151)));  // ő in ISO-8859-2
    EXPECT_EQ(p.Depth(), 2);
    ASSERT_TRUE(p.Next());
    EXPECT_TRUE(p.IsEndTag(QStringLiteral("T")));
    EXPECT_EQ(p.Attribute("Rows"), "");  // attributes belong to start tags only
    EXPECT_FALSE(p.Next());
    EXPECT_FALSE(p.Next());

    TQZKXmlParser utf(QByteArray("\xEF\xBB\xBF<M>x</M>"));
    ASSERT_TRUE(utf.Next());
    EXPECT_EQ(utf.Encoding(), "UTF-8");
}

TEST(QzkXmlParser, SkipElementAndMalformedInput) {
    TQZKXmlParser p("<a><b><c>1</c><b/></b><d/></a>");
    ASSERT_TRUE(p.Next());
    ASSERT_TRUE(p.Next());
    ASSERT_TRUE(p.IsStartTag(QStringLiteral("b")));
    EXPECT_TRUE(p.SkipElement());
    EXPECT_TRUE(p.IsEndTag(QStringLiteral("b")));
    ASSERT_TRUE(p.Next());
    EXPECT_TRUE(p.IsEmptyElementTag());
    EXPECT_EQ(p.Name(), "d");

    for (const char* bad : {"<a><b></a>", "<a>", "", "<a x=1/>", "<a>&bogus;</a>"}) {
        TQZKXmlParser q(bad);
        EXPECT_THROW(
            {
                while (q.Next()) {
                }
            },
            Exception)
            << bad;
    }
}
