// TListHeaderFormat: the column format of a table (ids, order, widths, alignments, number formats, units,
// title lines), used by every list window, printed report and table export.
//
// A format is built in three steps, in this order: LoadFormat reads the built-in template by name (resource
// ":/xmltitle/<NAME>.xml", any letter case; a line-oriented text form under ":/title/" is accepted when no XML
// template exists), the active language replaces the title texts, and LoadLayoutFromRegistry applies what
// the user changed in the column dialog.
//
// Template form (UTF-8):
//   <Titles><Title Rows="2">
//     <Column ID="29" Width="10" TitleAlignment="center" DataAlignment="right" Format="5.1f" ModulFlag="2">
//       <Row>V\; (térfogatáram)</Row>
//       <Row MeasurementID="Flow">[m\u3\p/h]</Row>          (<Row/> leaves the line empty)
//     </Column> ...
//   </Title></Titles>
// Format codes: [precision[.digits]] letter: f fixed, e exponent, g general (number format 2), i integer (1),
// c the kind 3, any other letter (the templates write "s") text (0). An upper-case F, E, G or I shows an exact
// zero as "-".
//
// Stored layout (registry key Software\Tarvoni\<program>\Headers\<layout>, all values strings):
//   "Order"   the column IDs in display order, decimal, joined by ","        e.g. 0,22,28,30,29,2,11,26,31,32
//   "<ID>"    ["-" hidden] width, title and data alignment (l r c), format code,
//             then either "#" and the chosen unit's Index (only when it differs from the template's unit)
//             or, for user-defined titles, "@" title 1 "@" title 2 "@" factor "@" offset
//             e.g. 20lls   10cr5.1f#0   -8crI   10cr5.1f@Q@[l/h]@1000@0
// "@" separates the user-defined part, so a user title can never hold it: TitleAcceptable() refuses it where
// a title is entered, saving drops it, and a stored user part that does not read back as two titles and two
// numbers is ignored (the column keeps its template titles) instead of failing the table.
#pragma once
#include "foundation/Vqlanguages.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>

class QDomDocument;
class QDomElement;
class Registry;
class TMeasurement;
class TQZKXmlParser;

// Bits of the modules whose template columns are kept (ModulFlag); the main window sets 2 at start-up.
extern int32_t ColumnModuleMask;
// The application's shared XML document; the XML templates are read only while it is set (start-up sets it).
extern QDomDocument* ListHeaderXMLDocument;
// Separator of the user-defined part of a stored column value.
inline constexpr QChar LayoutSeparator = QLatin1Char('@');

class TListHeaderFormatColLine {
public:
    QString Text;           // title text with markup
    QString MeasurementID;  // quantity of the line's unit; empty: no unit
    short DefaultUnit = -1; // Index of the unit the template's text names
    short ChosenUnit = -1;  // Index of the unit values are shown in

    bool ReadXML(TQZKXmlParser* parser);
    // The line's quantity, null when it names none or the table does not know it.
    const TMeasurement* Measurement() const;
    void ResolveDefaultUnit();
    // value (in the default unit) in the chosen unit.
    float ConvertValue(float value) const;
    // Chooses a unit and shows its symbol in Text.
    void SetChosenUnit(short index);
    // The unit list for the column dialog; returns the position to select, -1 when the line has no quantity
    // (the list is then left as it was).
    int FillUnitsList(QStringList& items, QList<short>& indexes) const;
    // Applies the dialog's choice (position in the list, -1 for none: conversion off).
    void SetUnitFromList(int position, const QList<short>& indexes);
};

class TListHeaderFormatCol {
public:
    uint8_t TitleAlignment = 0;  // 0 left, 1 right, 2 centre
    uint8_t DataAlignment = 0;
    bool Visible = true;
    short ID = 0;
    short Width = 50;          // in average character widths
    int32_t NumberFormat = 0;  // 0 text, 1 integer, 2 floating point, 3 the kind "c"
    short Precision = 5;
    short Digits = 3;
    bool ShowZeros = true;
    uint8_t FloatFormat = 0;   // 0 general, 1 exponent, 2 fixed
    TListHeaderFormatColLine Lines[2];
    bool Valid = true;         // kept by the module test
    bool UserDefined = false;
    QString UserTitles[2];
    float UserFactor = 1;
    float UserOffset = 0;

    bool ReadXML(TQZKXmlParser* parser, short titleRows);
    void WriteXML(QDomElement& titleNode, short titleRows) const;
    // Text form: reads one column at pos of text (CR LF lines); returns the position after it.
    qsizetype ReadText(const QByteArray& text, qsizetype pos, short titleRows);

    // Each reads its code at pos of text and returns the position after it.
    qsizetype ParseFormat(const QString& text, qsizetype pos);
    qsizetype ParseModuleFlags(const QString& text, qsizetype pos);
    qsizetype ParseTitleAlignment(const QString& text, qsizetype pos);
    qsizetype ParseDataAlignment(const QString& text, qsizetype pos);
    void SetTitleAlignment(const QString& word);
    void SetDataAlignment(const QString& word);
    void SetTitleText(short row, const QString& text);
    // The format code as templates and layouts write it ("s", "i", "I", "5.1f", "c").
    QString FormatCode() const;

    // The text of title line row: the user's title when UserDefined, else the line's Text.
    QString TitleText(short row) const;
    // The cell text of a numeric value given in the column's default unit.
    QString FormatValue(float value) const;
    // One title line as RTF (escaped, non-ASCII as \uN?, markup as groups).
    QByteArray RtfTitleText(short row, int symbolFont) const;
    // One title line as plain text (result) and with <Sub>/<Sup> tags (markup).
    QString SpreadsheetTitle(short row, QString& markup) const;
    // The same line as runs of plain, raised and lowered text (what the markup's tags enclose), for writers
    // that must keep the tags apart from the text.
    struct TitleRun {
        enum Kind { Plain, Sup, Sub } kind;
        QString text;
    };
    QList<TitleRun> SpreadsheetTitleRuns(short row) const;

    // The column's stored layout value, and applying one.
    QString RegistryValue() const;
    void ParseRegistryValue(const QString& value);
    void SaveToRegistry(Registry& registry) const;
    void LoadFromRegistry(Registry& registry);
};

class TListHeaderFormat : public ColumnTitleTarget {
public:
    short ColumnCount = 0;
    short TitleRows = 1;
    QList<TListHeaderFormatCol> Columns;  // template order
    QList<short> Order;                   // display position -> storage index
    short LineHeight = 0;                 // metrics of the canvas last measured by DrawTitle
    short CharWidth = 0;
    short ExternalLeading = 0;

    TListHeaderFormat() = default;
    TListHeaderFormat(const TListHeaderFormat& other) : ColumnTitleTarget() { Assign(other); }
    TListHeaderFormat& operator=(const TListHeaderFormat& other) {
        Assign(other);
        return *this;
    }
    ~TListHeaderFormat() override = default;

    void Clear();
    // Copies columns, order and title rows (not the metrics).
    void Assign(const TListHeaderFormat& other);
    // The column at a display position; null outside 0..ColumnCount-1.
    TListHeaderFormatCol* GetColumn(short position);
    const TListHeaderFormatCol* GetColumn(short position) const;
    void SwapColumns(short a, short b);

    // Loads the built-in template name (nothing for an empty name or a name without template); always true.
    bool LoadFormat(const QString& name);
    bool ReadXML(TQZKXmlParser* parser);
    void WriteXML(QDomElement& parent) const;
    // The text form of a template; true when it was read.
    bool ReadText(const QByteArray& text);

    void SaveLayoutToRegistry(const QString& programKey, const QString& layoutName) const;
    // Applies the stored layout; the first column stays first and shown, whatever the layout says.
    void LoadLayoutFromRegistry(const QString& programKey, const QString& layoutName);
    // Deletes the stored layout when its "Order" names a column ID this format does not have (a layout made
    // for another template under the same name); true when it was deleted.
    bool DropLayoutOfOtherColumns(const QString& programKey, const QString& layoutName) const;

    // The RTF rows of the title block (empty without columns).
    QByteArray RtfTitle(const QByteArray& paragraphFormat, int symbolFont) const;
    // Turns rect (a row's rectangle) into the cell of column at the running offset x and advances x.
    void CellRect(const TListHeaderFormatCol* column, QRect& rect, int& x) const;

    // Title translation by the language manager.
    int TitleColumnCount() const override { return ColumnCount; }
    int TitleRowCount() const override { return TitleRows; }
    int TitleColumnId(int column) const override { return Columns.at(column).ID; }
    void SetTitleLine(int column, int line, const QString& text) override;
};

// Title markup: a backslash starts a two-character escape. Codes: 0 "\u" superscript, 1 "\d" subscript,
// 2 "\f" symbol font, 3 "\p" plain, 4 "\\" literal backslash, 5 "\;" end of the short title, 6 any other
// (both characters dropped) or no escape left.
enum TitleMarkup { MarkupSuper = 0, MarkupSub = 1, MarkupSymbol = 2, MarkupPlain = 3, MarkupBackslash = 4,
                   MarkupEndTitle = 5, MarkupNone = 6 };
// Splits the next piece of plain text off rest; returns the code of the escape that ended it.
int NextTitleSegment(QString& rest, QString& piece);
// Characters of the Symbol font's encoding as Unicode (Greek letters, math signs); the program has no Symbol
// font, so symbol-font runs are shown in the plain font through this table.
QString SymbolToUnicode(const QString& text);
// A user-defined title can be stored only without the layout separator and, being one line, without control
// characters other than TAB.
bool TitleAcceptable(const QString& title);
// The number of a stored layout as FloatToStr writes it.
QString LayoutNumberText(float value);
