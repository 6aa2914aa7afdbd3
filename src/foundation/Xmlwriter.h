// TXMLWriter: writes an XML document sequentially, without a document tree, into a file or into memory.
//
// Output form (CR LF line ends):
//   <?xml version="1.0" encoding="utf-8" ?>          (or encoding="ISO-8859-2" for the 8-bit form)
//   <Root attributes>
//   ... elements as the caller lays them out with WriteElement / WriteEndTag / NewLineIndent / Indent ...
//   (empty line)
//   </Root>
// Element content and attribute texts are escaped: "&" -> "&amp;" (in attribute texts not when it starts the
// reference "&#34", so a value can carry a double quote), "<" -> "&lt;", ">" -> "&gt;", and the control
// characters 1..31 except LF and CR are removed. Quotes and apostrophes are left alone: the attribute text is
// the caller's complete attribute list (name="value" ...). Root and element names are written as given.
// The UTF-8 form encodes every character as UTF-8. The 8-bit form really is ISO-8859-2, as it declares:
// characters outside that code page (and the C1 range) are written as decimal character references (&#N;).
//
// A file is written through a temporary file in the same folder that replaces the target only when
// CloseDocument has completed; a writer destroyed before that leaves any old file as it was.
#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

class QSaveFile;

class TXMLWriter {
public:
    // An empty file name writes into memory (Data()). Raises Exception when the file cannot be created.
    TXMLWriter(const QString& fileName, const QString& rootName, const QString& rootAttributes, bool utf8);
    ~TXMLWriter();
    TXMLWriter(const TXMLWriter&) = delete;
    TXMLWriter& operator=(const TXMLWriter&) = delete;

    void WriteElement(const QString& name, const QString& attributes, const QString& content, bool close,
                      bool quote);
    void WriteEndTag(const QString& name);
    void NewLineIndent(int n);
    void Indent(int n);
    // Writes the root end tag; a file is then completed (raises Exception when that fails).
    void CloseDocument();

    // The bytes written so far (memory output; for a file, what went to it).
    const QByteArray& Data() const { return data_; }
    bool Utf8() const { return utf8_; }

    enum class EscapeMode { Content, Attribute };
    static QString Escape(const QString& text, EscapeMode mode);
    // The text in the writer's output encoding (no escaping).
    QByteArray Encode(const QString& text) const;

private:
    void Put(const QByteArray& bytes);

    QString root_;
    QString fileName_;
    bool utf8_;
    QByteArray data_;
    std::unique_ptr<QSaveFile> file_;
};

// ISO-8859-2 bytes of text; characters outside the code page become decimal character references.
QByteArray ToIso88592WithReferences(const QString& text);
