// TQZKXmlParser: parts of an XML document over QXmlStreamReader (see the header).
#include "foundation/Qzkxmlparser.h"

#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"

// Turns the token stream of QXmlStreamReader into parts, one for each successful Next(). ReadToken
// copies a token out of the reader, since Next often has to read one token too far; that token
// waits in pending_ and is used first by the following call. stack_ holds the names of the open
// elements, from which depth and the name of a content part are taken. The query methods answer
// from the fields that the last Next() left.
TQZKXmlParser::TQZKXmlParser(const QByteArray& document, bool normalize) : reader_(document), normalize_(normalize) {}

TQZKXmlParser::Token TQZKXmlParser::ReadToken() {
    Token t;
    t.type = reader_.readNext();
    if (t.type == QXmlStreamReader::Invalid) RaiseError();
    t.offset = reader_.characterOffset();
    switch (t.type) {
        case QXmlStreamReader::StartElement:
            t.name = reader_.name().toString();
            t.attributes = reader_.attributes();
            break;
        case QXmlStreamReader::EndElement:
            t.name = reader_.name().toString();
            break;
        case QXmlStreamReader::Characters:
            t.text = reader_.text().toString();
            t.whitespace = reader_.isWhitespace();
            break;
        // encoding_ is filled only when the first Next() reads this token; until then Encoding()
        // answers "UTF-8" whatever the document declares.
        case QXmlStreamReader::StartDocument:
            encoding_ = reader_.documentEncoding().toString();
            break;
        default:
            break;
    }
    return t;
}

void TQZKXmlParser::RaiseError() {
    QString text = LangText(QStringLiteral("IDS_XMLFORMATERROR"));
    if (text.isEmpty()) text = QStringLiteral("XML error");
    // Line and column are those of the reader, which may be one token ahead of the current part.
    throw Exception(text + QStringLiteral(" (%1:%2) ").arg(reader_.lineNumber()).arg(reader_.columnNumber()) +
                    reader_.errorString());
}

bool TQZKXmlParser::Next() {
    for (;;) {
        Token t;
        if (pending_) {
            t = std::move(*pending_);
            pending_.reset();
        } else {
            // Tested only without a pending token, as the reader may be further on than the parts
            // handed out. After the end, repeated calls stop here and do not read again.
            if (reader_.atEnd() && reader_.tokenType() == QXmlStreamReader::EndDocument) break;
            t = ReadToken();
        }
        switch (t.type) {
            case QXmlStreamReader::StartElement: {
                // Only the token after a start tag shows whether the element was written as
                // <Row/>: its end then has the same offset, while in <Row></Row> the end lies
                // further on.
                Token after = ReadToken();
                name_ = t.name;
                attributes_ = t.attributes;
                text_.clear();
                if (after.type == QXmlStreamReader::EndElement && after.offset == t.offset) {
                    kind_ = EmptyElementTag;
                    // An empty element is never pushed, so its own level is added: <Row/> directly
                    // inside the document element gets 1 + 1 = 2, the same as <Row> would.
                    depth_ = int(stack_.size()) + 1;
                } else {
                    pending_ = std::move(after);
                    stack_.append(t.name);
                    kind_ = StartTag;
                    depth_ = int(stack_.size());
                }
                return true;
            }
            case QXmlStreamReader::EndElement:
                kind_ = EndTag;
                name_ = t.name;
                attributes_.clear();
                text_.clear();
                // Taken before the name is removed, so that an end tag has the depth of its start
                // tag; SkipElement relies on this.
                depth_ = int(stack_.size());
                if (!stack_.isEmpty()) stack_.removeLast();
                return true;
            case QXmlStreamReader::Characters: {
                QString text = t.text;
                bool whitespace = t.whitespace;
                for (;;) {
                    Token more = ReadToken();
                    if (more.type == QXmlStreamReader::Comment ||
                        more.type == QXmlStreamReader::ProcessingInstruction)
                        continue;  // "a<!-- -->b" is one content "ab"
                    if (more.type != QXmlStreamReader::Characters) {
                        pending_ = std::move(more);
                        break;
                    }
                    text += more.text;
                    whitespace = whitespace && more.whitespace;
                }
                // Goes on with the outer loop, where the token that ended the text is already
                // pending. The text counts as white space only if each of its pieces is.
                if (normalize_ && whitespace) continue;
                kind_ = Content;
                name_ = stack_.isEmpty() ? QString() : stack_.last();
                attributes_.clear();
                text_ = text;
                depth_ = int(stack_.size());
                return true;
            }
            case QXmlStreamReader::EndDocument:
                if (reader_.hasError()) RaiseError();
                kind_ = None;
                name_.clear();
                text_.clear();
                attributes_.clear();
                depth_ = 0;
                return false;
            default:
                continue;  // declaration, comments, processing instructions, document type
        }
    }
    kind_ = None;
    return false;
}

QString TQZKXmlParser::Attribute(const QString& name) const {
    if (kind_ != StartTag && kind_ != EmptyElementTag) return QString();
    return attributes_.value(name).toString();
}

bool TQZKXmlParser::HasAttribute(const QString& name) const {
    if (kind_ != StartTag && kind_ != EmptyElementTag) return false;
    return attributes_.hasAttribute(name);
}

QString TQZKXmlParser::Encoding() const {
    return encoding_.isEmpty() ? QStringLiteral("UTF-8") : encoding_;
}

bool TQZKXmlParser::SkipElement() {
    if (kind_ != StartTag) return true;
    // Depth, not the name, finds the matching end: in <a><a></a></a> the inner end tag has depth 2
    // and is passed over, the outer one has depth 1. That end tag stays the current part, so the
    // following Next() gives what comes after the element.
    const int depth = depth_;
    while (Next()) {
        if (kind_ == EndTag && depth_ == depth) return true;
    }
    return false;
}
