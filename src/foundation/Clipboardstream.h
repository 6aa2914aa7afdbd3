// TClipboardStream: one clipboard transfer in several forms at once (private item data, text, RTF, an XML
// document, spreadsheet cells as tab-separated Unicode text and as SpreadsheetML), and reading private data
// and multi-item export records back. While a clipboard stream exists, text lookups answer from the second
// (report) language; the period is saved and restored, so it nests inside the printing window's.
//
// Payloads, in the order of placement; every one is the bytes plus one NUL byte, an empty one is left out:
//   private data      under the registered format given to PutToClipboard
//   CF_TEXT           the text stream (code page 1250)
//   "Rich Text Format" the rtf stream closed with "}"
//   XML format name   the XML document (document element Termaxo32Project), when it has children
//   CF_UNICODETEXT    the cells as UTF-16LE: each cell followed by TAB, rows separated by CR LF, a TAB per gap
//                     cell, then a NUL code unit (so the payload ends in three zero bytes)
//   "XML Spreadsheet" <?xml version="1.0"?><Workbook xmlns=... xmlns:o=... xmlns:x=... xmlns:ss=...
//                     xmlns:html=...><Worksheet ss:Name="Export"><Table><Row><Cell><Data ss:Type="String">..
//                     with <Sub>/<Sup> in a cell text kept as real elements.
// On this system the clipboard carries MIME data: a registered format named N travels as
// application/x-qt-windows-mime;value="N" (bytes with the NUL), RTF as text/rtf, HTML as text/html and text
// as text/plain (the cells' Unicode text when there are cells, else the text stream).
//
// Multi-item records of exports (little-endian, item strings as in Mymemorystream.h):
//   group path: item string (groups joined by LF) | name: item string | end: int32 | data ...
//   end is the absolute offset of the first byte after the record; the list ends with two empty item strings
//   and end = -1. A reader checks data position <= end <= size and refuses anything else with a clear message.
#pragma once
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>
#include <cstdint>

class QMimeData;
class QXmlStreamWriter;

// Clipboard format numbers: the standard ones and those registered by name (0xC000 and above; the same name,
// in any letter case, always gets the same number during a run).
inline constexpr uint32_t CF_TEXT = 1;
inline constexpr uint32_t CF_UNICODETEXT = 13;
uint32_t RegisterClipboardFormat(const QString& name);
// The registered formats of RTF ("Rich Text Format", string-table entry 480) and of SpreadsheetML.
uint32_t RtfClipboardFormat();
uint32_t SpreadsheetClipboardFormat();
// "HTML Format": an HTML table of cells, placed as text/html (UTF-8, without the NUL).
uint32_t HtmlClipboardFormat();
// The name a format was registered with; "" for standard or unknown numbers.
QString ClipboardFormatName(uint32_t format);
// The MIME type a format travels as.
QString ClipboardMimeType(uint32_t format);

// The system clipboard as the core sees it; the user interface installs the real one (foundation/ui).
class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    // Replaces the clipboard's content (takes ownership; null empties it).
    virtual void SetMimeData(QMimeData* data) = 0;
    virtual const QMimeData* MimeData() const = 0;
};
void SetClipboardAccess(ClipboardAccess* access);
ClipboardAccess* CurrentClipboardAccess();

// A text sink of 8-bit characters in code page 1250 (the text and RTF streams, report RTF).
class TPrintfStringStream : public MemoryStream {
public:
    explicit TPrintfStringStream(const QByteArray& initial = QByteArray()) : MemoryStream(initial) { Seek(Size()); }
    void WriteString(const QString& text);
    void WriteBytes(const QByteArray& bytes) { Write(bytes); }
    QString DataString() const;
};

struct TClipboardExcelCell {
    int16_t Row = 0;
    int16_t Column = 0;
    int16_t Type = 0;  // 0 String, 1 Number
    QString Text;
    bool operator<(const TClipboardExcelCell& o) const { return Row < o.Row || (Row == o.Row && Column < o.Column); }
};

// One record header read back by an import.
struct TClipboardRecord {
    QString GroupPath;
    QString Name;
    int32_t DataPosition = 0;
    int32_t End = 0;
};

// The process-wide printing-or-copying flag: set while a print dialog or a clipboard transfer exists (the graph
// view leaves its handle boxes out then). Guards nest.
bool PrintingOrCopying();
class PrintingOrCopyingGuard {
public:
    PrintingOrCopyingGuard();
    ~PrintingOrCopyingGuard();
    PrintingOrCopyingGuard(const PrintingOrCopyingGuard&) = delete;
    PrintingOrCopyingGuard& operator=(const PrintingOrCopyingGuard&) = delete;
};

class TClipboardStream {
    SecondLanguageGuard secondLanguage_;  // first members: in force for the whole lifetime
    PrintingOrCopyingGuard printing_;

public:
    explicit TClipboardStream(bool exportFlag);
    ~TClipboardStream();
    TClipboardStream(const TClipboardStream&) = delete;
    TClipboardStream& operator=(const TClipboardStream&) = delete;

    bool ExportFlag;
    MyMemoryStream PrivateData;
    TPrintfStringStream Text;
    TPrintfStringStream Rtf;  // RTF without its closing brace
    QDomDocument XmlDocument;
    QDomElement XmlNode;      // writers add their elements under it
    QString XmlFormatName = QStringLiteral("XML");
    QList<TClipboardExcelCell> Cells;
    int32_t RecordStart = 0;
    bool RtfHeaderPending = true;
    int16_t CurrentRow = 0;
    int16_t CurrentColumn = 0;

    // Export records.
    void WriteRecordHeader(const QString& groupPath, const QString& name);  // the two item strings
    void BeginRecord();
    void EndRecord();
    void WriteEndMarker();
    void SeekRecord(int32_t position);
    // Reads the next record header; -1 at the end of the data or at the end marker. Raises Exception with a
    // clear message for a damaged or foreign payload.
    int32_t ReadRecordHeader(QString& groupPath, QString& name, int32_t& dataPosition);
    // Every record header from the start of the private data (an import's first pass).
    QList<TClipboardRecord> ReadRecordHeaders();

    // Spreadsheet cells.
    void ClearCells() { Cells.clear(); }
    void AddTextCell(const QString& text);
    void AddNumberCell(float value);
    void NextRow();
    void SetRow(int16_t row) { CurrentRow = row; }
    void NextColumn() { ++CurrentColumn; }
    void SetColumn(int16_t column) { CurrentColumn = column; }

    // RTF.
    void WriteRtfHeader(const QString& resourceName);
    void WriteRtfCell(const QString& text);  // escaped
    void WriteRtfRowEnd();

    struct Payload {
        uint32_t Format;
        QByteArray Bytes;
    };
    // The payloads PutToClipboard places, in order (closes the rtf stream: call once).
    QList<Payload> Payloads(uint32_t privateFormat);
    QMimeData* BuildMimeData(uint32_t privateFormat);
    // Empties the clipboard and places every non-empty form (privateFormat 0: no private data).
    void PutToClipboard(uint32_t privateFormat);
    // Reads the format into the private data; true when it is not empty afterwards.
    bool GetFromClipboard(uint32_t format);
    bool GetFormatFromClipboard(uint32_t format, MemoryStream& stream);
    // The payload of format in data (with its trailing NUL) written at the stream's position; false when absent.
    static bool ReadFromMimeData(const QMimeData* data, uint32_t format, MemoryStream& stream);

    // The two spreadsheet payloads of the cells.
    QByteArray UnicodeCellText() const;
    QByteArray SpreadsheetXml() const;
};

// The MIME data of payloads in placement order (text/plain from the Unicode text when there is one, else
// from CF_TEXT; text/rtf without the NUL; registered formats with it).
QMimeData* MimeDataFromPayloads(const QList<TClipboardStream::Payload>& payloads);
// Places mime on the program's clipboard (takes ownership); raises Exception when there is no clipboard.
void PutMimeDataToClipboard(QMimeData* mime);

// The namespace of the W3C HTML 4.0 Recommendation, which SpreadsheetML declares for rich cell texts.
inline constexpr char SpreadsheetHtmlNamespace[] = "http://www.w3.org/TR/REC-html40";
// Starts a SpreadsheetML document: Workbook with its five namespace attributes, Worksheet "Export", Table.
void WriteSpreadsheetTableStart(QXmlStreamWriter& writer);

// Free RTF helpers; each writes into sink. Texts are plain text: they are escaped here (do not pass them
// escaped already); WriteRtfRaw takes RTF as it stands.
void WriteRtfHeaderResource(TPrintfStringStream& sink, const QString& resourceName);
void WriteResourceText(TPrintfStringStream& sink, int id);
void WriteResourceTextIf(TPrintfStringStream& sink, int id, bool condition);
// The string-table template id with its placeholder ("%s") filled by argument (RTF as it stands).
void WriteResourceFormat(TPrintfStringStream& sink, int id, const QByteArray& argument);
void WriteResourceFormatRtf(TPrintfStringStream& sink, int id, const QString& text);
void WriteRtfText(TPrintfStringStream& sink, const QString& text);
void WriteRtfRaw(TPrintfStringStream& sink, const QByteArray& rtf);
void WriteTextIf(TPrintfStringStream& sink, bool condition, const QByteArray& text);
void WriteRtfAlignment(TPrintfStringStream& sink, int alignment);
