// Table export to the clipboard: a whole table as the user sees it (the title lines of its header, then one
// row per list row; the shown columns in display order) in three forms at once, collected by a
// TQZKClipboardStream:
//   "Rich Text Format"  {\rtf1\ansi\deff0\deftab720{\fonttbl...}} CR LF {\colortbl...}\deflang1038\pard\plain
//                       \f3\fs20 \lang1038 \trowd \trgaph71\trleft-71 CR LF, then \cellx<right edge> per column
//                       (running sum of Width x 100 twips), \pard\plain \f3\fs20\lang1038 \intbl, per cell
//                       its text and "\cell ", per row "\row" CR LF, then \pard\plain \f3\fs20\lang1038 \par }.
//                       Title cells keep sub- and superscripts as {\super ..}/{\sub ..} groups (font 1 is
//                       Symbol); list texts are escaped; every character of 128 and above is \uN?.
//   CF_UNICODETEXT      UTF-16LE: the cells of a row separated by TAB, each row ended by CR LF.
//   "XML Spreadsheet"   <?xml version="1.0"?><Workbook xmlns=... xmlns:o=... xmlns:x=... xmlns:ss=...
//                       xmlns:html=...><Worksheet ss:Name="Export"><Table><Row><Cell><Data ss:Type="String">
//                       ..., one Row per row plus a trailing empty Row. Cells of numeric columns whose text is
//                       a number (a decimal comma read as a point) are Number cells written with a point; a
//                       title with sub- or superscripts is an <ss:Data ss:Type="String" xmlns=HTML 4.0>
//                       cell whose content holds real <Sub>/<Sup> elements.
//   "HTML Format"       (text/html, UTF-8) the same cells as an HTML table, which spreadsheets on this system
//                       paste as cells: one <tr> per row (the trailing empty row left out), numbers as the
//                       table shows them with their value in sdval, titles with <sub>/<sup>.
// Every payload is its bytes plus one NUL byte, and an empty one is left out.
#pragma once
#include "foundation/Clipboardstream.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Listrow.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QMimeData;

class TQZKClipboardStream {
public:
    void StartRtf();
    void StartSpreadsheet();
    void AddRtfColumn(int rightEdge);
    void StartRtfRows();
    // A cell that already is RTF (a title line).
    void AddRtfCell(const QByteArray& rtf);
    // A plain text cell (escaped here).
    void AddRtfTextCell(const QString& text);
    void EndRtfRow();
    void EndRtf();
    // A text cell; with runs (a title with sub- or superscripts) the spreadsheet cell keeps them.
    void AddTextCell(const QString& text, const QList<TListHeaderFormatCol::TitleRun>& runs = {});
    // A cell that becomes a Number cell when its text is a number.
    void AddCell(const QString& text);
    void NextRow();

    QByteArray Rtf() const { return rtf_; }  // without the closing brace
    QString Text() const { return text_; }
    QByteArray SpreadsheetXml() const;
    QByteArray Html() const;
    // The payloads in placement order: RTF, CF_UNICODETEXT, "XML Spreadsheet", "HTML Format".
    QList<TClipboardStream::Payload> Payloads() const;
    QMimeData* BuildMimeData() const;
    // Replaces the clipboard's content by the payloads (raises Exception when there is no clipboard).
    void PutToClipboard() const;

private:
    struct Cell {
        enum Kind { String, Number, Rich } kind = String;
        QString text;
        QList<TListHeaderFormatCol::TitleRun> runs;
        QString shown;  // a number's text as given (its decimal comma kept)
    };
    void AppendText(const QString& text);
    QByteArray rtf_;
    QString text_;
    bool rowStart_ = true;
    bool spreadsheet_ = false;
    QList<QList<Cell>> rows_;
};

// Collects the table: the title lines of format, then rows (null: no list coupled, only the titles).
void ExportTable(const TListHeaderFormat& format, const QList<TListRow>* rows, TQZKClipboardStream& out);
