// TXMLWriter: sequential XML output (see the header for the form).
#include "foundation/Xmlwriter.h"

#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"

#include <QSaveFile>

namespace {
// ISO-8859-2 characters of the bytes 0xA0..0xFF (0x00..0x9F are the same code points as the byte).
const char16_t kIso88592High[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164, 0x0179,
    0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7, 0x00B8, 0x0161,
    0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106,
    0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155,
    0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED,
    0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA,
    0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

// The position in the table gives the byte: U+0104 stands at index 1 and becomes 0xA1. The result
// is -1 for what the code page lacks, and also for 0x80 to 0x9F, which are not in the table.
int Iso88592Byte(char32_t c) {
    if (c < 0x80) return int(c);
    for (int i = 0; i < 96; ++i)
        if (kIso88592High[i] == c) return 0xA0 + i;
    return -1;
}
}  // namespace

QByteArray ToIso88592WithReferences(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    // Going through UCS-4 joins surrogate pairs, so a character beyond U+FFFF becomes one
    // reference instead of two invalid halves. The euro sign, U+20AC, is written as reference
    // number 8364.
    for (char32_t c : text.toUcs4()) {
        const int b = Iso88592Byte(c);
        if (b >= 0)
            out.append(char(b));
        else
            out.append("&#" + QByteArray::number(quint32(c)) + ';');
    }
    return out;
}

TXMLWriter::TXMLWriter(const QString& fileName, const QString& rootName, const QString& rootAttributes, bool utf8)
    : root_(rootName), fileName_(fileName), utf8_(utf8) {
    // Without a file name file_ stays null, and Put then only collects the bytes in data_.
    if (!fileName.isEmpty()) {
        file_ = std::make_unique<QSaveFile>(fileName);
        if (!file_->open(QIODevice::WriteOnly)) {
            throw Exception(LangFormat(QStringLiteral("IDS_XMLWRITEERROR"), {fileName}) + QStringLiteral(" (") +
                            file_->errorString() + QStringLiteral(")"));
        }
    }
    Put(utf8 ? QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n")
             : QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-2\" ?>\r\n"));
    Put("<" + Encode(rootName));
    // Unlike the attributes of WriteElement, these are encoded but not escaped, so the caller
    // passes them in their final XML form.
    if (!rootAttributes.isEmpty()) Put(" " + Encode(rootAttributes));
    Put(">\r\n");
}

// Defined here and not in the header, because the unique_ptr needs the complete QSaveFile type to
// delete it.
TXMLWriter::~TXMLWriter() = default;  // an uncommitted QSaveFile is discarded

// All output goes through here. data_ grows for a file as well, so the whole document stays in
// memory until the writer is destroyed.
void TXMLWriter::Put(const QByteArray& bytes) {
    data_.append(bytes);
    if (file_ && file_->write(bytes) != bytes.size()) {
        throw Exception(LangFormat(QStringLiteral("IDS_XMLWRITEERROR"), {fileName_}) + QStringLiteral(" (") +
                        file_->errorString() + QStringLiteral(")"));
    }
}

QByteArray TXMLWriter::Encode(const QString& text) const {
    return utf8_ ? text.toUtf8() : ToIso88592WithReferences(text);
}

QString TXMLWriter::Escape(const QString& text, EscapeMode mode) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (u == '&') {
            // Only the ampersand is decided here; the "#34" behind it passes through as ordinary
            // characters in the next rounds. In content the same text gets its ampersand escaped.
            if (mode == EscapeMode::Attribute && QStringView(text).mid(i, 4) == u"&#34")
                out += c;
            else
                out += QStringLiteral("&amp;");
        } else if (u == '<') {
            out += QStringLiteral("&lt;");
        } else if (u == '>') {
            out += QStringLiteral("&gt;");
        } else if (u >= 1 && u <= 31 && u != 10 && u != 13) {
            // control characters are dropped (TAB included)
        } else {
            out += c;
        }
    }
    return out;
}

// With close false the element stays open for nested output, and the caller must later call
// WriteEndTag with the same name. The writer keeps no list of open elements, so balance and order
// are up to the caller.
void TXMLWriter::WriteElement(const QString& name, const QString& attributes, const QString& content, bool close,
                              bool quote) {
    QByteArray b = "<" + Encode(name);
    // Escaping has to come before encoding: the 8-bit form adds character references, whose
    // ampersands would otherwise be escaped too.
    if (!attributes.isEmpty()) b += " " + Encode(Escape(attributes, EscapeMode::Attribute));
    b += ">";
    const QByteArray body = Encode(Escape(content, EscapeMode::Content));
    // The quotes are put around the text after escaping, as part of the element's content; empty
    // content still gives a pair of them.
    b += quote ? "\"" + body + "\"" : body;
    Put(b);
    if (close) WriteEndTag(name);
}

void TXMLWriter::WriteEndTag(const QString& name) { Put("</" + Encode(name) + ">"); }

void TXMLWriter::NewLineIndent(int n) {
    Put("\r\n");
    if (n > 0) Put(QByteArray(n, ' '));
}

void TXMLWriter::Indent(int n) {
    if (n > 0) Put(QByteArray(n, ' '));
}

// Closes only the root element, so elements left open by WriteElement must have been ended before.
void TXMLWriter::CloseDocument() {
    Put("\r\n\r\n</" + Encode(root_) + ">\r\n");
    if (file_) {
        if (!file_->commit()) {
            // The message is copied first, since reset() destroys the object that holds it.
            const QString why = file_->errorString();
            file_.reset();
            throw Exception(LangFormat(QStringLiteral("IDS_XMLWRITEERROR"), {fileName_}) + QStringLiteral(" (") + why +
                            QStringLiteral(")"));
        }
        file_.reset();
    }
}
