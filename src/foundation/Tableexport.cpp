// Table export to the clipboard (forms in Tableexport.h).
#include "foundation/Tableexport.h"

#include "foundation/Base.h"
#include "foundation/Rtftext.h"

#include <QLocale>
#include <QMimeData>
#include <QXmlStreamWriter>
#include <cmath>

namespace {
// Collects a table as RTF, as tab-separated text and as a grid of cells, and turns these into
// clipboard payloads. ExportTable drives a TQZKClipboardStream in a fixed order: RTF head, column
// edges, row start, cells and row ends, closing paragraph. Every table cell is added twice, once
// to the RTF and once to the text and grid. Payloads works on copies and renders the grid as XML
// and HTML, so the collected state stays as it is.
const char kRtfHead[] =
    "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fnil Microsoft Sans Serif;}{\\f1\\froman\\fcharset2 Symbol;}"
    "{\\f2\\fswiss\\fcharset1 Microsoft Sans Serif;}{\\f3\\froman\\fprq2\\fcharset238{\\*\\fname Times New Roman;}"
    "Times New Roman CE;}}\r\n{\\colortbl\\red0\\green0\\blue0;}\\deflang1038\\pard\\plain\\f3\\fs20 \\lang1038 "
    "\\trowd \\trgaph71\\trleft-71 \r\n";

// Writes the low byte first whatever the byte order of the machine: U+0150 becomes the bytes 50
// 01.
void AppendUtf16(QByteArray& out, const QString& text) {
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
}
}  // namespace

void TQZKClipboardStream::StartRtf() { rtf_ += kRtfHead; }

void TQZKClipboardStream::StartSpreadsheet() {
    spreadsheet_ = true;
    // The grid starts with one open row, because cells are appended to rows_.last(), which needs a
    // list that is not empty.
    rows_ = {QList<Cell>()};
}

void TQZKClipboardStream::AddRtfColumn(int rightEdge) { rtf_ += "\\cellx" + QByteArray::number(rightEdge); }
void TQZKClipboardStream::StartRtfRows() { rtf_ += "\\pard\\plain \\f3\\fs20\\lang1038 \\intbl "; }
void TQZKClipboardStream::AddRtfCell(const QByteArray& rtf) { rtf_ += rtf + "\\cell "; }
void TQZKClipboardStream::AddRtfTextCell(const QString& text) { AddRtfCell(RtfEscapedText(text)); }
void TQZKClipboardStream::EndRtfRow() { rtf_ += "\\row\r\n"; }
void TQZKClipboardStream::EndRtf() { rtf_ += "\\pard\\plain \\f3\\fs20\\lang1038 \\par "; }

void TQZKClipboardStream::AppendText(const QString& text) {
    // The tab goes before each cell except the first of a row, so no row ends in a tab. rowStart_
    // decides this and not the text so far, since a first cell may be empty.
    if (!rowStart_) text_ += QLatin1Char('\t');
    rowStart_ = false;
    text_ += text;
}

void TQZKClipboardStream::AddTextCell(const QString& text, const QList<TListHeaderFormatCol::TitleRun>& runs) {
    AppendText(text);
    // The plain text is collected in any case; only the grid depends on StartSpreadsheet.
    if (!spreadsheet_) return;
    bool rich = false;
    // A title whose runs are all Plain stays a String cell; a single Sup or Sub run makes it Rich.
    for (const auto& r : runs) rich = rich || r.kind != TListHeaderFormatCol::TitleRun::Plain;
    rows_.last().append(rich ? Cell{Cell::Rich, text, runs, {}} : Cell{Cell::String, text, {}, {}});
}

void TQZKClipboardStream::AddCell(const QString& text) {
    // Texts such as "1/2", "1 000" or a lone dash go out as text before any parsing is tried.
    if (text.contains(QLatin1Char('/')) || text.contains(QLatin1String("...")) || text.contains(QLatin1Char(' ')) ||
        text == QLatin1String("-")) {
        AddTextCell(text);
        return;
    }
    QString number = text;
    // "12,5" becomes "12.5" and parses, while "1,234.5" becomes "1.234.5", fails to parse and
    // stays text.
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    // An empty text skips the parse and becomes a Number cell without content; Html then writes it
    // as a plain empty cell, without sdval.
    bool ok = number.isEmpty();
    if (!ok) {
        const double v = QLocale::c().toDouble(number, &ok);
        ok = ok && std::isfinite(v);
    }
    if (!ok) {
        AddTextCell(text);
        return;
    }
    // The plain text keeps the decimal comma as given, while the grid cell holds both the form
    // with a point and the given one.
    AppendText(text);
    if (spreadsheet_) rows_.last().append(Cell{Cell::Number, number, {}, text});
}

void TQZKClipboardStream::NextRow() {
    text_ += QStringLiteral("\r\n");
    rowStart_ = true;
    // The next row is opened at once, so an empty one remains after the last table row; Html
    // leaves it out.
    if (spreadsheet_) rows_.append(QList<Cell>());
}

QByteArray TQZKClipboardStream::SpreadsheetXml() const {
    if (!spreadsheet_) return QByteArray();
    // The writer starts its buffer afresh, so the declaration is put in front of what it wrote.
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    WriteSpreadsheetTableStart(w);
    for (const QList<Cell>& row : rows_) {
        w.writeStartElement(QStringLiteral("Row"));
        for (const Cell& c : row) {
            w.writeStartElement(QStringLiteral("Cell"));
            if (c.kind == Cell::Rich) {
                // The xmlns attribute below makes HTML the default namespace inside this element.
                // The element therefore needs the ss prefix to stay a spreadsheet element, and the
                // unprefixed Sup and Sub fall into the HTML namespace.
                w.writeStartElement(QStringLiteral("ss:Data"));
                w.writeAttribute(QStringLiteral("ss:Type"), QStringLiteral("String"));
                w.writeAttribute(QStringLiteral("xmlns"), QLatin1String(SpreadsheetHtmlNamespace));
                for (const auto& r : c.runs) {
                    if (r.kind == TListHeaderFormatCol::TitleRun::Plain) {
                        w.writeCharacters(r.text);
                        continue;
                    }
                    w.writeTextElement(r.kind == TListHeaderFormatCol::TitleRun::Sup ? QStringLiteral("Sup")
                                                                                      : QStringLiteral("Sub"),
                                       r.text);
                }
            } else {
                w.writeStartElement(QStringLiteral("Data"));
                w.writeAttribute(QStringLiteral("ss:Type"),
                                 c.kind == Cell::Number ? QStringLiteral("Number") : QStringLiteral("String"));
                w.writeCharacters(c.text);
            }
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    // Also closes the elements that WriteSpreadsheetTableStart left open around the rows.
    w.writeEndDocument();
    return "<?xml version=\"1.0\"?>" + xml;
}

QByteArray TQZKClipboardStream::Html() const {
    if (!spreadsheet_) return QByteArray();
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>\n");
    for (const QList<Cell>& row : rows_) {
        if (row.isEmpty()) continue;
        html += QStringLiteral("<tr>");
        for (const Cell& c : row) {
            // c.text goes into the attribute unescaped: it parsed as a number, so it holds no
            // quote or angle bracket.
            if (c.kind == Cell::Number && !c.text.isEmpty()) {
                // The value with a decimal point for the spreadsheet, the text as the table shows it.
                html += QStringLiteral("<td sdval=\"") + c.text + QStringLiteral("\">") +
                        c.shown.toHtmlEscaped() + QStringLiteral("</td>");
                continue;
            }
            html += QStringLiteral("<td>");
            if (c.kind == Cell::Rich) {
                for (const auto& r : c.runs) {
                    const QString text = r.text.toHtmlEscaped();
                    switch (r.kind) {
                    case TListHeaderFormatCol::TitleRun::Sup: html += QStringLiteral("<sup>%1</sup>").arg(text); break;
                    case TListHeaderFormatCol::TitleRun::Sub: html += QStringLiteral("<sub>%1</sub>").arg(text); break;
                    default: html += text; break;
                    }
                }
            } else {
                html += c.text.toHtmlEscaped();
            }
            html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table></body></html>\n");
    return html.toUtf8();
}

QList<TClipboardStream::Payload> TQZKClipboardStream::Payloads() const {
    QList<TClipboardStream::Payload> out;
    // The closing brace goes onto a copy, so rtf_ can still be added to after a call.
    if (!rtf_.isEmpty()) out.append({RtfClipboardFormat(), rtf_ + "}" + QByteArray(1, '\0')});
    if (!text_.isEmpty()) {
        QByteArray utf16;
        AppendUtf16(utf16, text_);
        out.append({CF_UNICODETEXT, utf16 + QByteArray(3, '\0')});  // the NUL code unit, then the NUL byte
    }
    const QByteArray xml = SpreadsheetXml();
    if (!xml.isEmpty()) out.append({SpreadsheetClipboardFormat(), xml + QByteArray(1, '\0')});
    const QByteArray html = Html();
    if (!html.isEmpty()) out.append({HtmlClipboardFormat(), html + QByteArray(1, '\0')});
    return out;
}

QMimeData* TQZKClipboardStream::BuildMimeData() const { return MimeDataFromPayloads(Payloads()); }

void TQZKClipboardStream::PutToClipboard() const { PutMimeDataToClipboard(BuildMimeData()); }

void ExportTable(const TListHeaderFormat& format, const QList<TListRow>* rows, TQZKClipboardStream& out) {
    out.StartRtf();
    out.StartSpreadsheet();
    QList<const TListHeaderFormatCol*> shown;
    int right = 0;
    for (short p = 0; p < format.ColumnCount; ++p) {
        const TListHeaderFormatCol* c = format.GetColumn(p);
        if (!c || !c->Visible) continue;
        shown.append(c);
        // Widths of 10, 20 and 15 give the right edges 1000, 3000 and 4500; a hidden column adds
        // nothing to the sum.
        right += c->Width * 100;
        out.AddRtfColumn(right);
    }
    out.StartRtfRows();
    for (short j = 0; j < format.TitleRows; ++j) {
        for (const TListHeaderFormatCol* c : shown) {
            out.AddRtfCell(c->RtfTitleText(j, 1));
            QString markup;
            out.AddTextCell(c->SpreadsheetTitle(j, markup), c->SpreadsheetTitleRuns(j));
        }
        out.EndRtfRow();
        out.NextRow();
    }
    if (rows && !shown.isEmpty()) {
        for (const TListRow& row : *rows) {
            // A row gives one text per shown column; a row with fewer texts ends early.
            const qsizetype cells = qMin(qsizetype(shown.size()), row.SubItems.size() + 1);
            // The caption is the first cell, so cell k reads SubItems at k - 1. With 4 shown
            // columns and 2 sub-items, 3 cells are written.
            for (qsizetype k = 0; k < cells; ++k) {
                QString t = StringWithoutColor(k == 0 ? row.Caption : row.SubItems.at(k - 1));
                // A dash is how a zero value is shown; the first column's text stays as it is.
                if (k > 0 && t == QLatin1String("-")) t.clear();
                out.AddRtfTextCell(t);
                if (shown.at(k)->NumberFormat != 0) out.AddCell(t);
                else out.AddTextCell(t);
            }
            out.EndRtfRow();
            out.NextRow();
        }
    }
    out.EndRtf();
}
