// TClipboardStream: the clipboard container, export records, spreadsheet payloads and the RTF helpers.
#include "foundation/Clipboardstream.h"

#include "foundation/Programresource.h"
#include "foundation/Rtftext.h"
#include "foundation/Stringtable.h"
#include "platform/Codepage.h"
#include "platform/Exception.h"
#include "platform/Numberformat.h"

#include <QMap>
#include <QMimeData>
#include <QXmlStreamWriter>
#include <algorithm>

namespace {
// Collects one copy or export operation in several forms at once (private records, 8-bit text,
// RTF, XML and spreadsheet cells) and turns the filled ones into clipboard payloads. Payloads ends
// each block with a NUL; the conversion to mime data removes it from text, RTF and HTML, and
// reading puts it back. Private records are chained by their absolute end positions, so a reader
// can skip from one to the next without understanding the data. The free RTF functions at the end
// write to any text sink, not only to the stream's own. The clipboard itself is reached through an
// access object that must be set first.
ClipboardAccess* g_access = nullptr;
// Filled together with the reverse map below and never shrunk, so a number stays valid for the
// whole run.
QMap<QString, uint32_t> g_formats;  // lower-case name -> number
QMap<uint32_t, QString> g_names;

const char* const kRtfFormat = "Rich Text Format";
const char* const kSpreadsheetFormat = "XML Spreadsheet";
const char* const kHtmlFormat = "HTML Format";

QString WindowsMime(const QString& name) {
    return QStringLiteral("application/x-qt-windows-mime;value=\"") + name + QLatin1Char('"');
}

QString RtfFormatName() {
    const QString name = LoadResourceString(480);
    return name.isEmpty() ? QString::fromLatin1(kRtfFormat) : name;
}

// The fixed English text is used when the language table yields an empty one, so the error never
// appears without a message.
[[noreturn]] void RaiseClipboardDataError() {
    QString text = LangText(QStringLiteral("IDS_CLIPBOARDDATAERROR"));
    if (text.isEmpty()) text = QStringLiteral("The clipboard data is damaged or was not written by this program.");
    throw Exception(text);
}

void AppendUtf16(QByteArray& out, const QString& text) {
    for (const QChar c : text) {
        // Low byte first, which is the order the Windows Unicode text format uses: code 0x0150 is
        // written as 0x50, 0x01.
        const ushort u = c.unicode();
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
    }
}
}  // namespace

// ---- formats and access ----------------------------------------------------------------------------------

uint32_t RegisterClipboardFormat(const QString& name) {
    // Zero means no format; Payloads and ReadFromMimeData both treat it so.
    if (name.isEmpty()) return 0;
    const QString key = name.toLower();
    auto it = g_formats.constFind(key);
    if (it != g_formats.constEnd()) return *it;
    // Numbers are handed out in order of first use, 0xC000, 0xC001 and so on, and hold only within
    // this process. Other programs recognise a format by its name, through the mime type, so the
    // number must not be stored.
    const uint32_t id = 0xC000 + uint32_t(g_formats.size());
    g_formats.insert(key, id);
    // The spelling of the first registration is kept; later ones in another case get the same
    // number. That is why the mime lookup compares names without regard to case.
    g_names.insert(id, name);
    return id;
}

uint32_t RtfClipboardFormat() { return RegisterClipboardFormat(RtfFormatName()); }
uint32_t SpreadsheetClipboardFormat() { return RegisterClipboardFormat(QString::fromLatin1(kSpreadsheetFormat)); }
uint32_t HtmlClipboardFormat() { return RegisterClipboardFormat(QString::fromLatin1(kHtmlFormat)); }

QString ClipboardFormatName(uint32_t format) { return g_names.value(format); }

// RTF and HTML map to their standard types, so programs on every platform can find them; other
// registered names are wrapped in Qt's type for native Windows formats. A number that was never
// registered gives an empty string.
QString ClipboardMimeType(uint32_t format) {
    if (format == CF_TEXT || format == CF_UNICODETEXT) return QStringLiteral("text/plain");
    const QString name = ClipboardFormatName(format);
    if (name.isEmpty()) return QString();
    if (name.compare(RtfFormatName(), Qt::CaseInsensitive) == 0) return QStringLiteral("text/rtf");
    if (name.compare(QLatin1String(kHtmlFormat), Qt::CaseInsensitive) == 0) return QStringLiteral("text/html");
    return WindowsMime(name);
}

void SetClipboardAccess(ClipboardAccess* access) { g_access = access; }
ClipboardAccess* CurrentClipboardAccess() { return g_access; }

// ---- text sink --------------------------------------------------------------------------------------------

void TPrintfStringStream::WriteString(const QString& text) { Write(ToCp1250(text)); }
QString TPrintfStringStream::DataString() const { return FromCp1250(Data()); }

namespace {
// A counter and not a flag, so that when guards are nested the state ends only with the outermost
// one.
int printingOrCopying = 0;
}
bool PrintingOrCopying() { return printingOrCopying > 0; }
PrintingOrCopyingGuard::PrintingOrCopyingGuard() { ++printingOrCopying; }
PrintingOrCopyingGuard::~PrintingOrCopyingGuard() { --printingOrCopying; }

// ---- container --------------------------------------------------------------------------------------------

TClipboardStream::TClipboardStream(bool exportFlag) : ExportFlag(exportFlag) {
    XmlDocument.appendChild(
        XmlDocument.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    // The root element is always present; Payloads offers the XML form only once something was
    // added below it.
    XmlNode = XmlDocument.createElement(QStringLiteral("Termaxo32Project"));
    XmlDocument.appendChild(XmlNode);
}

TClipboardStream::~TClipboardStream() = default;  // the guard restores the language period last

void TClipboardStream::WriteRecordHeader(const QString& groupPath, const QString& name) {
    WriteItemString(PrivateData, groupPath);
    WriteItemString(PrivateData, name);
}

void TClipboardStream::BeginRecord() {
    // Remembers one place only, so records cannot be nested: each BeginRecord needs its EndRecord
    // before the next begins. The zero written here merely reserves room for the end position.
    RecordStart = int32_t(PrivateData.Position());
    WriteLong(PrivateData, int32_t(0));
}

void TClipboardStream::EndRecord() {
    // The end is an absolute position in PrivateData, not a length. If the data stops at position
    // 60, then 60 is written over the reserved zero, and the stream returns to 60 so that the next
    // header follows directly.
    const qint64 p = PrivateData.Position();
    PrivateData.Seek(RecordStart);
    WriteLong(PrivateData, int32_t(p));
    PrivateData.Seek(p);
}

// Shaped like a record header with two empty strings, so the normal header reader can read it; the
// negative end is what stops the import. Without it the reader would try to take the NUL that
// Payloads appends as another header.
void TClipboardStream::WriteEndMarker() {
    WriteItemString(PrivateData, QString());
    WriteItemString(PrivateData, QString());
    WriteLong(PrivateData, int32_t(-1));
}

void TClipboardStream::SeekRecord(int32_t position) { PrivateData.Seek(position); }

// Returns the record's end, or -1 at the end marker or when no data is left. On success the stream
// stands at the first byte of the record's data, which is also reported in dataPosition.
int32_t TClipboardStream::ReadRecordHeader(QString& groupPath, QString& name, int32_t& dataPosition) {
    if (PrivateData.Position() >= PrivateData.Size()) return -1;
    int32_t end = 0;
    try {
        ReadItemString(PrivateData, groupPath);
        ReadItemString(PrivateData, name);
        CheckEndOfStream(PrivateData);
        ReadLong(PrivateData, end);
    } catch (const Exception&) {
        // Whatever error the readers raise on a truncated header, the user sees the one message
        // about damaged clipboard data.
        RaiseClipboardDataError();
    }
    dataPosition = int32_t(PrivateData.Position());
    if (end < 0) return -1;
    // The record must end inside the data and not before its own start, so that an import always moves on.
    if (end < dataPosition || end > PrivateData.Size()) RaiseClipboardDataError();
    return end;
}

// Lists the records without reading their contents. Each end was checked to lie at or after the
// data start, so every jump goes forward and the loop must finish.
QList<TClipboardRecord> TClipboardStream::ReadRecordHeaders() {
    QList<TClipboardRecord> records;
    SeekRecord(0);
    for (;;) {
        TClipboardRecord r;
        const int32_t end = ReadRecordHeader(r.GroupPath, r.Name, r.DataPosition);
        if (end < 0) break;
        r.End = end;
        records.append(r);
        SeekRecord(end);
    }
    return records;
}

// ---- cells ------------------------------------------------------------------------------------------------

void TClipboardStream::AddTextCell(const QString& text) {
    Cells.append({CurrentRow, CurrentColumn, 0, text});
    NextColumn();
}

void TClipboardStream::AddNumberCell(float value) {
    QString text = FloatToStrF(double(value), 0, 7, 3);
    // The same text goes into the spreadsheet XML, where a number needs a decimal point whatever
    // the locale.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    Cells.append({CurrentRow, CurrentColumn, 1, text});
    NextColumn();
}

void TClipboardStream::NextRow() {
    ++CurrentRow;
    CurrentColumn = 0;
}

namespace {
// The walk over the sorted cells that both spreadsheet payloads share: rows, gap cells and data cells.
template <typename Visitor>
void WalkCells(QList<TClipboardExcelCell> cells, Visitor& v) {
    std::stable_sort(cells.begin(), cells.end());
    qsizetype k = 0;
    int j = 0;
    int i = 0;
    bool haveRow = false;
    while (k < cells.size()) {
        const TClipboardExcelCell& c = cells.at(k);
        if (j < c.Row) {
            // Cells that start below row 0 still get one row per index, in both payloads.
            if (!haveRow) v.StartRow(false);
            v.StartRow(true);
            haveRow = true;
            ++j;
            i = 0;
        } else if (i < c.Column) {
            if (!haveRow) {
                v.StartRow(false);
                haveRow = true;
            }
            v.GapCell();
            ++i;
        } else {
            // A second cell with the same row and column also comes here, because i has already
            // passed its column; it is written one place further right and not dropped.
            if (!haveRow) {
                v.StartRow(false);
                haveRow = true;
            }
            v.DataCell(c);
            ++k;
            ++i;
        }
    }
}

struct TextVisitor {
    QByteArray out;
    void StartRow(bool lineBreak) {
        // The break comes before a row and not after it, so the text does not end with an empty
        // line.
        if (lineBreak) AppendUtf16(out, QStringLiteral("\r\n"));
    }
    void GapCell() { AppendUtf16(out, QStringLiteral("\t")); }
    // Every cell, filled or gap, contributes one TAB, which keeps the columns aligned; each row
    // therefore ends in a TAB.
    void DataCell(const TClipboardExcelCell& c) { AppendUtf16(out, c.Text + QLatin1Char('\t')); }
};

struct XmlVisitor {
    QXmlStreamWriter& w;
    bool rowOpen = false;
    void StartRow(bool) {
        // The previous row is closed only when the next one opens; the last one is closed by the
        // end of the document.
        if (rowOpen) w.writeEndElement();
        w.writeStartElement(QStringLiteral("Row"));
        rowOpen = true;
    }
    void GapCell() { w.writeEmptyElement(QStringLiteral("Cell")); }
    void DataCell(const TClipboardExcelCell& c) {
        w.writeStartElement(QStringLiteral("Cell"));
        w.writeStartElement(QStringLiteral("Data"));
        w.writeAttribute(QStringLiteral("ss:Type"), c.Type == 1 ? QStringLiteral("Number") : QStringLiteral("String"));
        w.writeCharacters(c.Text);
        w.writeEndElement();
        w.writeEndElement();
    }
};
}  // namespace

QByteArray TClipboardStream::UnicodeCellText() const {
    TextVisitor v;
    WalkCells(Cells, v);
    // One NUL code unit of two bytes; MimeDataFromPayloads relies on it when it cuts the end off
    // again.
    v.out.append(2, '\0');
    return v.out;
}

// Leaves Workbook, Worksheet and Table open for the rows; the caller must close them, as
// SpreadsheetXml does by ending the document.
void WriteSpreadsheetTableStart(QXmlStreamWriter& w) {
    w.writeStartElement(QStringLiteral("Workbook"));
    w.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet"));
    w.writeAttribute(QStringLiteral("xmlns:o"), QStringLiteral("urn:schemas-microsoft-com:office:office"));
    w.writeAttribute(QStringLiteral("xmlns:x"), QStringLiteral("urn:schemas-microsoft-com:office:excel"));
    w.writeAttribute(QStringLiteral("xmlns:ss"), QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet"));
    w.writeAttribute(QStringLiteral("xmlns:html"), QLatin1String(SpreadsheetHtmlNamespace));
    w.writeStartElement(QStringLiteral("Worksheet"));
    w.writeAttribute(QStringLiteral("ss:Name"), QStringLiteral("Export"));
    w.writeStartElement(QStringLiteral("Table"));
}

QByteArray TClipboardStream::SpreadsheetXml() const {
    QByteArray xml;
    {
        QXmlStreamWriter w(&xml);
        WriteSpreadsheetTableStart(w);
        XmlVisitor v{w};
        WalkCells(Cells, v);
        w.writeEndDocument();  // closes every open element
    }
    // Sub- and superscript markup in cell texts becomes real elements inside Data.
    const char* pairs[][2] = {{" xmlns=\"\"", ""},
                              {"&lt;Sub&gt;", "<Sub>"},
                              {"&lt;/Sub&gt;", "</Sub>"},
                              {"&lt;Sup&gt;", "<Sup>"},
                              {"&lt;/Sup&gt;", "</Sup>"}};
    for (const auto& p : pairs) xml.replace(p[0], p[1]);
    // No document start was written, so the declaration is added here. A cell text containing the
    // same characters cannot be mistaken for it, because the writer escapes its opening bracket.
    if (!xml.contains("<?xml")) xml.prepend("<?xml version=\"1.0\"?>");
    return xml;
}

// ---- placing and reading ------------------------------------------------------------------------------------

QList<TClipboardStream::Payload> TClipboardStream::Payloads(uint32_t privateFormat) {
    QList<Payload> out;
    auto put = [&out](uint32_t format, QByteArray bytes) {
        // Tested before the NUL is added, since afterwards no block would be empty.
        if (bytes.isEmpty() || format == 0) return;
        bytes.append('\0');
        out.append({format, bytes});
    };
    if (privateFormat != 0) put(privateFormat, PrivateData.Data());
    put(CF_TEXT, Text.Data());
    if (Rtf.Size() > 0) {
        Rtf.Seek(Rtf.Size());
        // Closes the group that the RTF header opened.
        Rtf.Write(QByteArray("}"));
        put(RtfClipboardFormat(), Rtf.Data());
    }
    // An indent of -1 writes the document without added line breaks or spaces.
    if (XmlNode.hasChildNodes()) put(RegisterClipboardFormat(XmlFormatName), XmlDocument.toByteArray(-1));
    if (!Cells.isEmpty()) {
        put(CF_UNICODETEXT, UnicodeCellText());  // ends in the NUL code unit, then the placement's NUL
        put(SpreadsheetClipboardFormat(), SpreadsheetXml());
    }
    return out;
}

QMimeData* TClipboardStream::BuildMimeData(uint32_t privateFormat) { return MimeDataFromPayloads(Payloads(privateFormat)); }

// The caller owns the returned object.
QMimeData* MimeDataFromPayloads(const QList<TClipboardStream::Payload>& payloads) {
    auto* mime = new QMimeData;
    QString plain;
    bool havePlain = false;
    for (const TClipboardStream::Payload& p : payloads) {
        QByteArray bytes = p.Bytes;
        if (p.Format == CF_TEXT) {
            bytes.chop(1);
            // The 8-bit text is used only while no plain text is known, so the Unicode text wins
            // whichever of the two comes first.
            if (!havePlain) plain = FromCp1250(bytes);
            havePlain = true;
        } else if (p.Format == CF_UNICODETEXT) {
            // Two bytes for the NUL code unit and one for the NUL added by Payloads; what remains
            // is a whole number of 16-bit units.
            bytes.chop(3);
            // The Unicode text of the cells wins over the 8-bit text as the plain text a receiving program gets.
            plain = QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
            havePlain = true;
        } else if (const QString type = ClipboardMimeType(p.Format);
                   type == QLatin1String("text/rtf") || type == QLatin1String("text/html")) {
            bytes.chop(1);
            mime->setData(type, bytes);
        } else {
            // Private and spreadsheet data keep their final NUL, and ReadFromMimeData returns them
            // with it.
            mime->setData(ClipboardMimeType(p.Format), bytes);
        }
    }
    if (havePlain) mime->setText(plain);
    return mime;
}

void PutMimeDataToClipboard(QMimeData* mime) {
    ClipboardAccess* access = CurrentClipboardAccess();
    if (!access) {
        // The function takes over mime even when it fails, so the caller must not delete it after
        // the exception.
        delete mime;
        throw Exception(LangText(QStringLiteral("IDS_CLIPBOARDERROR")));
    }
    access->SetMimeData(mime);
}

void TClipboardStream::PutToClipboard(uint32_t privateFormat) {
    // Tested before the payloads are built, so that a failure leaves Rtf without its closing
    // brace.
    if (!CurrentClipboardAccess()) throw Exception(LangText(QStringLiteral("IDS_CLIPBOARDERROR")));
    PutMimeDataToClipboard(BuildMimeData(privateFormat));
}

// Gives back the bytes as Payloads made them, final NUL included, except that Unicode text gets
// only its two-byte NUL. False means the format is not offered, and stream is then untouched. On
// success the stream is rewound, ready for reading.
bool TClipboardStream::ReadFromMimeData(const QMimeData* data, uint32_t format, MemoryStream& stream) {
    if (!data || format == 0) return false;
    QByteArray bytes;
    if (format == CF_TEXT) {
        if (!data->hasText()) return false;
        bytes = ToCp1250(data->text());
        bytes.append('\0');
    } else if (format == CF_UNICODETEXT) {
        if (!data->hasText()) return false;
        AppendUtf16(bytes, data->text());
        bytes.append(2, '\0');
    } else {
        const QString mime = ClipboardMimeType(format);
        if (mime.isEmpty() || !data->hasFormat(mime)) return false;
        bytes = data->data(mime);
        if (mime == QLatin1String("text/rtf") || mime == QLatin1String("text/html")) bytes.append('\0');
    }
    stream.Write(bytes);
    stream.Seek(0);
    return true;
}

bool TClipboardStream::GetFromClipboard(uint32_t format) {
    ClipboardAccess* access = CurrentClipboardAccess();
    if (!access) return false;
    ReadFromMimeData(access->MimeData(), format, PrivateData);
    // Judged by size and not by the result of the read, so a format that is offered but holds no
    // bytes counts as nothing to paste.
    return PrivateData.Size() > 0;
}

bool TClipboardStream::GetFormatFromClipboard(uint32_t format, MemoryStream& stream) {
    ClipboardAccess* access = CurrentClipboardAccess();
    return access && ReadFromMimeData(access->MimeData(), format, stream);
}

// ---- RTF ------------------------------------------------------------------------------------------------------

void TClipboardStream::WriteRtfHeader(const QString& resourceName) {
    WriteRtfHeaderResource(Rtf, resourceName);
    // Cleared even if the header resource was not found, since that case writes nothing and raises
    // nothing.
    RtfHeaderPending = false;
}

void TClipboardStream::WriteRtfCell(const QString& text) {
    WriteRtfText(Rtf, text);
    // The space ends the control word; without it the first letters of the next cell would be read
    // as part of it.
    Rtf.WriteBytes("\\cell ");
}

void TClipboardStream::WriteRtfRowEnd() { Rtf.WriteBytes("\\row\r\n"); }

namespace {
// An RTF template (a header resource or a string-table text) with its "#KEY#" placeholders filled from the
// active language. The language texts are escaped, and every character of 128 and above, the template's own
// included, is written as \uN?, so that no text is lost to the 8-bit code page.
QByteArray ExpandedRtfTemplate(const QString& text) {
    return RtfUnicodeText(TVQLanguages::Instance ? TVQLanguages::Instance->ExpandText(text, &EscapeRtf) : text);
}
QString ResourceTemplate(int id) { return LoadResourceString(id); }
}  // namespace

void WriteRtfHeaderResource(TPrintfStringStream& sink, const QString& resourceName) {
    const auto resource = FindProgramResource(QStringLiteral("RTFHEADER"), resourceName);
    if (!resource) return;
    QByteArray bytes = *resource;
    const qsizetype nul = bytes.indexOf('\0');
    // Resource data may carry a terminating NUL and padding, which must not get into the RTF.
    if (nul >= 0) bytes.truncate(nul);
    sink.WriteBytes(ExpandedRtfTemplate(FromCp1250(bytes)));
}

void WriteResourceText(TPrintfStringStream& sink, int id) { sink.WriteBytes(ExpandedRtfTemplate(ResourceTemplate(id))); }

void WriteResourceTextIf(TPrintfStringStream& sink, int id, bool condition) {
    if (condition) WriteResourceText(sink, id);
}

void WriteResourceFormat(TPrintfStringStream& sink, int id, const QByteArray& argument) {
    // The argument is RTF already: it fills the placeholder after the template's own texts were escaped.
    const QByteArray rtf = ExpandedRtfTemplate(ResourceTemplate(id));
    // The filling works on strings, so template and argument are both decoded from code page 1250
    // and the result is encoded back with the same page.
    sink.WriteBytes(ToCp1250(FillText(FromCp1250(rtf), {FromCp1250(argument)})));
}

void WriteResourceFormatRtf(TPrintfStringStream& sink, int id, const QString& text) {
    // For plain text: it is escaped first, so braces and backslashes in it appear as characters
    // and do not act as RTF.
    WriteResourceFormat(sink, id, RtfEscapedText(text));
}

void WriteRtfText(TPrintfStringStream& sink, const QString& text) { sink.WriteBytes(RtfEscapedText(text)); }
void WriteRtfRaw(TPrintfStringStream& sink, const QByteArray& rtf) { sink.WriteBytes(rtf); }

void WriteTextIf(TPrintfStringStream& sink, bool condition, const QByteArray& text) {
    if (condition) sink.WriteBytes(text);
}

void WriteRtfAlignment(TPrintfStringStream& sink, int alignment) {
    switch (alignment) {
        case 0: sink.WriteBytes("\\ql "); break;
        case 1: sink.WriteBytes("\\qr "); break;
        case 2: sink.WriteBytes("\\qc "); break;
        // Any other value writes nothing, so the paragraph keeps the alignment already in force.
        default: break;
    }
}
