// Column formats: the template readers (XML and text form), the template writer and the column operations.
#include "foundation/Listheaderformat.h"

#include "foundation/Programresource.h"
#include "foundation/Qzkxmlparser.h"
#include "foundation/Units.h"
#include "foundation/Vqlanguages.h"
#include "platform/Codepage.h"
#include "platform/Exception.h"

#include <QDomDocument>
#include <QDomElement>

// Reads column templates into column records plus a display order, writes them back as XML and
// works out cell rectangles. LoadFormat tries the XML template first and falls back to the text
// form; both routes share ParseFormat and ParseModuleFlags, which take a text and a position and
// return the position after what they used. Columns that fail the module test are dropped while
// reading, so ColumnModuleMask has to be set before a template is loaded. Columns keeps template
// order, and a change of display position touches only Order.
int32_t ColumnModuleMask = -1;
QDomDocument* ListHeaderXMLDocument = nullptr;

namespace {
// The platform's StrToInt: a decimal integer, or an exception naming the text.
int StrToInt(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // The XML readers let this exception pass; LoadFormat catches it and treats the whole template
    // as damaged.
    if (!ok) throw Exception(LangText(QStringLiteral("IDS_WRONGVALUE")) + QLatin1Char(' ') + text);
    return v;
}

// Saturates instead of wrapping: 40000 becomes 32767.
short ClampShort(long v) { return short(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// Reads a decimal number at pos (digits only); returns the position after it.
qsizetype ReadDigits(const QString& text, qsizetype pos, long& value) {
    value = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the ASCII test.
    while (pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() < 128) {
        // Digits beyond the ninth significant one are passed over but not added, so the value
        // stays at or below 999,999,999 and cannot overflow a 32-bit long. The position still
        // moves past the whole number.
        if (value < 100000000) value = value * 10 + (text.at(pos).unicode() - '0');
        ++pos;
    }
    return pos;
}

// atol at pos: blanks, an optional sign, digits.
long ReadLong(const QString& text, qsizetype& pos) {
    while (pos < text.size() && (text.at(pos) == QLatin1Char(' ') || text.at(pos) == QLatin1Char('\t'))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text.at(pos) == QLatin1Char('-') || text.at(pos) == QLatin1Char('+'))) {
        negative = text.at(pos) == QLatin1Char('-');
        ++pos;
    }
    long v = 0;
    pos = ReadDigits(text, pos, v);
    // Without digits the result is 0, also after a lone sign.
    return negative ? -v : v;
}

uint8_t AlignmentFromChar(QChar c) { return c == QLatin1Char('c') ? 2 : c == QLatin1Char('r') ? 1 : 0; }

const char* AlignmentWord(uint8_t a) { return a == 1 ? "right" : a == 2 ? "center" : "left"; }
}  // namespace

// ---- line ----------------------------------------------------------------------------------------------

bool TListHeaderFormatColLine::ReadXML(TQZKXmlParser* parser) {
    MeasurementID = parser->Attribute(QStringLiteral("MeasurementID"));
    const QString name = parser->Name();
    const int depth = parser->Depth();
    // Name and depth were taken from the start tag because Next moves the parser on; both together
    // identify the matching end tag.
    while (parser->Next()) {
        if (parser->IsContent() && parser->Depth() == depth) Text = parser->ContentText();
        if (parser->IsEndTag(name) && parser->Depth() == depth) {
            // The unit is resolved only at the end tag, when MeasurementID and Text have both been
            // read.
            ResolveDefaultUnit();
            return true;
        }
    }
    return false;
}

// ---- column --------------------------------------------------------------------------------------------

void TListHeaderFormatCol::SetTitleAlignment(const QString& word) {
    TitleAlignment = word == QLatin1String("right") ? 1 : word == QLatin1String("center") ? 2 : 0;
}

void TListHeaderFormatCol::SetDataAlignment(const QString& word) {
    DataAlignment = word == QLatin1String("right") ? 1 : word == QLatin1String("center") ? 2 : 0;
}

void TListHeaderFormatCol::SetTitleText(short row, const QString& text) {
    // Rows above 1 are ignored here, which lets ReadText read surplus title lines past without
    // storing them.
    if (row == 0 || row == 1) Lines[row].Text = text;
}

// Traced for "5.1f": Precision 5, Digits 1, then the letter f gives NumberFormat 2 and FloatFormat
// 2. For "i" no number is read, so Precision and Digits keep the values they had.
qsizetype TListHeaderFormatCol::ParseFormat(const QString& text, qsizetype pos) {
    long v = 0;
    if (pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() < 128) {
        pos = ReadDigits(text, pos, v);
        Precision = ClampShort(v);
        if (pos < text.size() && text.at(pos) == QLatin1Char('.')) {
            pos = ReadDigits(text, pos + 1, v);
            Digits = ClampShort(v);
        }
    }
    // Has to be set before the switch, where the upper-case letters clear it again.
    ShowZeros = true;
    if (pos >= text.size()) {
        NumberFormat = 0;
        return pos;
    }
    // The letter is used up even when it is unknown, so the alignment letters that follow in the
    // text form are still found in their places.
    const QChar c = text.at(pos++);
    switch (c.unicode()) {
        // An upper-case letter differs from its lower-case form only in ShowZeros, so it falls
        // through to the shared settings.
        case 'F': ShowZeros = false; [[fallthrough]];
        case 'f': NumberFormat = 2; FloatFormat = 2; break;
        case 'E': ShowZeros = false; [[fallthrough]];
        case 'e': NumberFormat = 2; FloatFormat = 1; break;
        case 'G': ShowZeros = false; [[fallthrough]];
        case 'g': NumberFormat = 2; FloatFormat = 0; break;
        case 'I': ShowZeros = false; [[fallthrough]];
        case 'i': NumberFormat = 1; break;
        case 'c':
        case 'C': NumberFormat = 3; break;
        default: NumberFormat = 0; break;
    }
    return pos;
}

// Every number in the brackets must share a bit with the mask. With mask 2, "[2]" keeps the
// column, "[1,2]" drops it because 1 & 2 is 0, and "[!1]" keeps it because the failed test is
// turned round. Text without an opening bracket keeps the column and uses up nothing.
qsizetype TListHeaderFormatCol::ParseModuleFlags(const QString& text, qsizetype pos) {
    Valid = true;
    if (pos >= text.size() || text.at(pos) != QLatin1Char('[')) return pos;
    ++pos;
    bool negate = false;
    if (pos < text.size() && text.at(pos) == QLatin1Char('!')) {
        negate = true;
        ++pos;
    }
    while (pos < text.size() && text.at(pos) != QLatin1Char(']')) {
        const qsizetype before = pos;
        long n = 0;
        pos = ReadDigits(text, pos, n);
        if ((n & ColumnModuleMask) == 0) Valid = false;
        if (pos < text.size() && text.at(pos) != QLatin1Char(']')) ++pos;  // one separator
        if (pos == before) ++pos;
    }
    if (pos < text.size() && text.at(pos) == QLatin1Char(']')) ++pos;
    // The negation applies to the result of the whole list, not to the single numbers.
    if (negate) Valid = !Valid;
    return pos;
}

// Uses up one character whatever it is; unknown letters and the end of the text mean left.
qsizetype TListHeaderFormatCol::ParseTitleAlignment(const QString& text, qsizetype pos) {
    TitleAlignment = pos < text.size() ? AlignmentFromChar(text.at(pos)) : 0;
    return pos < text.size() ? pos + 1 : pos;
}

qsizetype TListHeaderFormatCol::ParseDataAlignment(const QString& text, qsizetype pos) {
    DataAlignment = pos < text.size() ? AlignmentFromChar(text.at(pos)) : 0;
    return pos < text.size() ? pos + 1 : pos;
}

QString TListHeaderFormatCol::FormatCode() const {
    QString code;
    switch (NumberFormat) {
        case 1: code = QStringLiteral("i"); break;
        case 2:
            // Both numbers are written even if the template left them out: a bare "f" read into a
            // new column comes back as "5.3f".
            code = QString::number(Precision) + QLatin1Char('.') + QString::number(Digits) +
                   QLatin1Char(FloatFormat == 2 ? 'f' : FloatFormat == 1 ? 'e' : 'g');
            break;
        case 3: return QStringLiteral("c");
        default: return QStringLiteral("s");
    }
    // Only integer and floating-point codes get here; upper case marks a hidden zero, as in
    // "5.1F", and ParseFormat reads it back the same way.
    return ShowZeros ? code : code.toUpper();
}

bool TListHeaderFormatCol::ReadXML(TQZKXmlParser* parser, short titleRows) {
    ID = ClampShort(StrToInt(parser->Attribute(QStringLiteral("ID"))));
    Width = ClampShort(StrToInt(parser->Attribute(QStringLiteral("Width"))));
    const QString ta = parser->Attribute(QStringLiteral("TitleAlignment"));
    // A missing alignment attribute leaves the column's present value alone.
    if (!ta.isEmpty()) SetTitleAlignment(ta);
    const QString da = parser->Attribute(QStringLiteral("DataAlignment"));
    if (!da.isEmpty()) SetDataAlignment(da);
    ParseFormat(parser->Attribute(QStringLiteral("Format")), 0);
    const QString modul = parser->Attribute(QStringLiteral("ModulFlag"));
    // The attribute holds the bare list, so the brackets ParseModuleFlags expects are added: "2"
    // becomes "[2]".
    if (!modul.isEmpty()) ParseModuleFlags(QLatin1Char('[') + modul + QLatin1Char(']'), 0);
    const QString name = parser->Name();
    const int depth = parser->Depth();
    int line = 0;
    while (parser->Next()) {
        if (parser->IsStartTag(QStringLiteral("Row"))) {
            if (line < titleRows && line < 2) {
                Lines[line].ReadXML(parser);
                ++line;
            } else {
                // Surplus rows are skipped as whole elements, so the loop goes on behind them.
                parser->SkipElement();
            }
        } else if (parser->IsEndTag(name) && parser->Depth() == depth) {
            return true;
        }
    }
    return false;
}

// Module flags, visibility and user-defined titles are not written. A column read back from this
// output therefore counts as valid for every module.
void TListHeaderFormatCol::WriteXML(QDomElement& titleNode, short titleRows) const {
    QDomDocument doc = titleNode.ownerDocument();
    QDomElement col = doc.createElement(QStringLiteral("Column"));
    col.setAttribute(QStringLiteral("ID"), QString::number(ID));
    col.setAttribute(QStringLiteral("Width"), QString::number(Width));
    col.setAttribute(QStringLiteral("TitleAlignment"), QString::fromLatin1(AlignmentWord(TitleAlignment)));
    col.setAttribute(QStringLiteral("DataAlignment"), QString::fromLatin1(AlignmentWord(DataAlignment)));
    col.setAttribute(QStringLiteral("Format"), FormatCode());
    // An empty line still gets its Row element; otherwise the text of the second line would be
    // read back as the first.
    for (int j = 0; j < titleRows && j < 2; ++j) {
        QDomElement row = doc.createElement(QStringLiteral("Row"));
        if (!Lines[j].MeasurementID.isEmpty()) row.setAttribute(QStringLiteral("MeasurementID"), Lines[j].MeasurementID);
        if (!Lines[j].Text.isEmpty()) row.appendChild(doc.createTextNode(Lines[j].Text));
        col.appendChild(row);
    }
    titleNode.appendChild(col);
}

namespace {
// The text form's lines: a number line ends at the next LF, a text line at the next CR (and its LF).
short ReadNumberLine(const QByteArray& text, qsizetype& pos) {
    // A CR before the LF stays in the line but does no harm, because ReadLong stops at the first
    // character that is not a digit.
    const qsizetype lf = text.indexOf('\n', pos);
    const qsizetype end = lf < 0 ? text.size() : lf;
    const QString line = QString::fromLatin1(text.mid(pos, end - pos));
    qsizetype p = 0;
    const long v = ReadLong(line, p);
    pos = lf < 0 ? text.size() : lf + 1;
    return ClampShort(v);
}

QString ReadTextLine(const QByteArray& text, qsizetype& pos) {
    const qsizetype cr = text.indexOf('\r', pos);
    const qsizetype end = cr < 0 ? text.size() : cr;
    const QString line = FromCp1250(text.mid(pos, end - pos));
    // Steps over the CR and the byte after it; qMin keeps the position inside the text when the CR
    // is the last byte.
    pos = cr < 0 ? text.size() : qMin<qsizetype>(cr + 2, text.size());
    return line;
}
}  // namespace

qsizetype TListHeaderFormatCol::ReadText(const QByteArray& text, qsizetype pos, short titleRows) {
    const short width = ReadNumberLine(text, pos);
    Visible = width >= 0;
    // A negative width marks a hidden column: -8 gives Visible false and Width 8. The negation is
    // done in long because 32768 does not fit a short; ClampShort then makes it 32767.
    Width = width < 0 ? ClampShort(-long(width)) : width;
    const qsizetype lf = text.indexOf('\n', pos);
    const QString spec = QString::fromLatin1(text.mid(pos, (lf < 0 ? text.size() : lf) - pos));
    qsizetype p = 0;
    // The parts stand without separators, so each call must start where the previous one stopped.
    // "[2]5.1fcr29" gives flag 2, format 5.1f, a centred title, right-aligned data and ID 29.
    p = ParseModuleFlags(spec, p);
    p = ParseFormat(spec, p);
    p = ParseTitleAlignment(spec, p);
    p = ParseDataAlignment(spec, p);
    ID = ClampShort(ReadLong(spec, p));
    pos = lf < 0 ? text.size() : lf + 1;
    for (short j = 0; j < titleRows && pos < text.size(); ++j) SetTitleText(j, ReadTextLine(text, pos));
    return pos;
}

QString TListHeaderFormatCol::TitleText(short row) const {
    if (row < 0 || row > 1) return QString();
    return UserDefined ? UserTitles[row] : Lines[row].Text;
}

// ---- format --------------------------------------------------------------------------------------------

void TListHeaderFormat::Clear() {
    // The canvas metrics are not reset.
    ColumnCount = 0;
    TitleRows = 1;
    Columns.clear();
    Order.clear();
}

void TListHeaderFormat::Assign(const TListHeaderFormat& other) {
    // Without this test, Clear would empty the source before it is copied.
    if (&other == this) return;
    Clear();
    ColumnCount = other.ColumnCount;
    TitleRows = other.TitleRows;
    Columns = other.Columns;
    Order = other.Order;
}

TListHeaderFormatCol* TListHeaderFormat::GetColumn(short position) {
    if (position < 0 || position >= ColumnCount || position >= Order.size()) return nullptr;
    const short index = Order.at(position);
    if (index < 0 || index >= Columns.size()) return nullptr;
    // The pointer leads into the Columns list, so it must not be kept across a change to that
    // list.
    return &Columns[index];
}

const TListHeaderFormatCol* TListHeaderFormat::GetColumn(short position) const {
    return const_cast<TListHeaderFormat*>(this)->GetColumn(position);
}

void TListHeaderFormat::SwapColumns(short a, short b) {
    if (a < 0 || b < 0 || a >= ColumnCount || b >= ColumnCount || a >= Order.size() || b >= Order.size()) return;
    // Only the display order changes; storage indexes into Columns stay valid.
    Order.swapItemsAt(a, b);
}

void TListHeaderFormat::SetTitleLine(int column, int line, const QString& text) {
    // Here column is a storage index, as in TitleColumnId, not a display position as in GetColumn.
    if (column < 0 || column >= Columns.size() || line < 0 || line > 1) return;
    Columns[column].Lines[line].Text = text;
}

bool TListHeaderFormat::ReadXML(TQZKXmlParser* parser) {
    TitleRows = ClampShort(StrToInt(parser->Attribute(QStringLiteral("Rows"))));
    // A column holds two title lines: more rows cannot be shown, fewer than one leave nothing to show.
    if (TitleRows < 1) TitleRows = 1;
    // The limits are applied before the columns are read, because each column uses TitleRows to
    // decide which rows to store.
    if (TitleRows > 2) TitleRows = 2;
    Columns.clear();
    Order.clear();
    short kept = 0;
    const QString name = parser->Name();
    const int depth = parser->Depth();
    while (parser->Next()) {
        if (parser->IsStartTag(QStringLiteral("Column"))) {
            TListHeaderFormatCol col;
            col.ReadXML(parser, TitleRows);
            // A dropped column has been read to its end all the same, so the parser stands ready
            // for the next one. The limit keeps kept within a short.
            if (col.Valid && kept < 32767) {
                Columns.append(col);
                Order.append(kept++);
            }
        } else if (parser->IsEndTag(name) && parser->Depth() == depth) {
            ColumnCount = kept;
            return true;
        }
    }
    return false;
}

void TListHeaderFormat::WriteXML(QDomElement& parent) const {
    QDomDocument doc = parent.ownerDocument();
    QDomElement title = doc.createElement(QStringLiteral("Title"));
    title.setAttribute(QStringLiteral("Rows"), QString::number(TitleRows));
    // Columns are written in storage order, so a changed display order does not appear in the
    // output.
    for (const TListHeaderFormatCol& col : Columns) col.WriteXML(title, TitleRows);
    parent.appendChild(title);
}

bool TListHeaderFormat::ReadText(const QByteArray& text) {
    qsizetype pos = 0;
    TitleRows = ReadNumberLine(text, pos);
    const short announced = ReadNumberLine(text, pos);
    Columns.clear();
    Order.clear();
    short kept = 0;
    // The announced count is only an upper bound; the end of the text also stops the loop.
    for (short i = 0; i < announced && pos < text.size(); ++i) {
        TListHeaderFormatCol col;
        pos = col.ReadText(text, pos, TitleRows);
        if (col.Valid) {
            Columns.append(col);
            Order.append(kept++);
        }
    }
    ColumnCount = kept;
    // Limited only after the columns are read: with 3 announced rows, each column must still use
    // up three lines, or the next one would start at the wrong line.
    if (TitleRows < 1) TitleRows = 1;
    if (TitleRows > 2) TitleRows = 2;
    return true;
}

bool TListHeaderFormat::LoadFormat(const QString& name) {
    if (name.isEmpty()) return true;
    bool found = false;
    if (ListHeaderXMLDocument) {
        if (const auto resource = FindProgramResource(QStringLiteral("XMLTITLE"), name)) {
            // Comes before parsing because each title line resolves its unit while it is read.
            LoadMeasurements();
            try {
                TQZKXmlParser parser(*resource, true);
                while (parser.Next()) {
                    if (parser.IsStartTag(QStringLiteral("Title"))) {
                        ReadXML(&parser);
                        found = true;
                        break;
                    }
                }
            } catch (const Exception&) {
                // A damaged template leaves the table without columns.
                Clear();
                found = false;
            }
        }
    }
    // Reached when no XML document is set, no XML template or Title element was found, or the XML
    // was damaged. If there is no text template either, the format keeps its present content,
    // which is empty after damaged XML.
    if (!found) {
        if (const auto resource = FindProgramResource(QStringLiteral("TITLE"), name)) found = ReadText(*resource);
    }
    // Translation works on the loaded columns, so it follows both template forms; without a
    // language manager the template's own titles stay.
    if (found && TVQLanguages::Instance) TVQLanguages::Instance->TranslateTitle(*this, name);
    return true;
}

// ---- cell geometry -------------------------------------------------------------------------------------

void TListHeaderFormat::CellRect(const TListHeaderFormatCol* column, QRect& rect, int& x) const {
    // With Width 10, CharWidth 7, rect.left() 0 and x 20, the cell covers 20 to 89 and the result
    // runs from 22 to 87, two pixels in on each side; x becomes 90. CharWidth and LineHeight must
    // have been measured before.
    const int width = column->Width * CharWidth;
    const int left = rect.left() + x + 2;
    const int right = rect.left() + x + width - 3;
    const int top = rect.top();
    // All edges are computed before rect is changed, since setLeft alters what rect.left()
    // returns. For the same reason the caller has to pass a fresh row rectangle for each column,
    // while x carries on.
    rect.setLeft(left);
    rect.setRight(right);
    rect.setBottom(top + LineHeight);
    x += width;
}
