// TQZKXmlParser: the program's XML pull parser over QXmlStreamReader.
//
// The document is read part by part with Next(): a start tag, an empty-element tag (<Row/>), an end tag or a
// text content. An empty-element tag is one part of its own, never followed by an end tag: it is told from a
// start tag by QXmlStreamReader reporting the same characterOffset() for the element's start and its end.
// Adjacent text (character data, CDATA, resolved entities, also across comments) is one content part; with the normalising option,
// content made only of white space is not reported. Comments, processing instructions and the document type
// are passed over.
//
// Name() is the element's name for tags and, for content, the name of the element that contains it.
// Attribute() answers for the current start or empty-element tag (empty when absent).
// Malformed XML raises Exception with the reader's message and the line; Next() returns false at the end of
// the document.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <optional>

class TQZKXmlParser {
public:
    enum PartKind { None, StartTag, EmptyElementTag, EndTag, Content };

    explicit TQZKXmlParser(const QByteArray& document, bool normalize = true);
    TQZKXmlParser(const TQZKXmlParser&) = delete;
    TQZKXmlParser& operator=(const TQZKXmlParser&) = delete;

    // Scans to the next part; false at the end of the document (the current part is then None).
    bool Next();

    PartKind Kind() const { return kind_; }
    bool IsStartTag() const { return kind_ == StartTag; }
    bool IsEmptyElementTag() const { return kind_ == EmptyElementTag; }
    bool IsEndTag() const { return kind_ == EndTag; }
    bool IsContent() const { return kind_ == Content; }
    // The start tag (or empty-element tag) named name.
    bool IsStartTag(const QString& name) const { return kind_ == StartTag && name_ == name; }
    bool IsEndTag(const QString& name) const { return kind_ == EndTag && name_ == name; }

    const QString& Name() const { return name_; }
    const QString& ContentText() const { return text_; }
    // The value of a named attribute of the current start or empty-element tag; "" when absent.
    QString Attribute(const QString& name) const;
    bool HasAttribute(const QString& name) const;
    // Depth of the current part: 1 for the document element's tags and its direct content.
    int Depth() const { return depth_; }
    // The document's declared encoding, "UTF-8" when it declares none.
    QString Encoding() const;
    qint64 LineNumber() const { return reader_.lineNumber(); }
    // True once the document was found malformed: every further Next() raises the same error again.
    bool HasError() const { return reader_.hasError(); }

    // Skips to the end tag that closes the element whose start tag is current (nothing for other parts);
    // false when the document ends first.
    bool SkipElement();

private:
    struct Token {
        QXmlStreamReader::TokenType type = QXmlStreamReader::NoToken;
        QString name;
        QString text;
        QXmlStreamAttributes attributes;
        qint64 offset = 0;
        bool whitespace = false;
    };
    Token ReadToken();
    [[noreturn]] void RaiseError();

    QXmlStreamReader reader_;
    bool normalize_;
    std::optional<Token> pending_;
    QStringList stack_;
    PartKind kind_ = None;
    QString name_;
    QString text_;
    QXmlStreamAttributes attributes_;
    int depth_ = 0;
    QString encoding_;
};
