// Everything that turns a hydraulic element into text: the names of its two end points, the cells of the
// section lists and tables by column ID, value texts with units, the RTF block of the section report and
// of the section clipboard copy, the spreadsheet cells of clipboard copies and one row of the network
// sections table export.
//
// End points are joined by the em dash U+2014 without blanks ("A—B"). Every text that goes into RTF is
// escaped (EscapeRtf, non-ASCII as \uN?). Values that need the air density (m³/h columns and texts) use the
// given density source, by default the open project's options; when no density can be had they are left
// empty in cells and texts (the list stays usable), while the RTF block lets the error pass.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

class AirDensitySource;
class TClipboardStream;
class THydraulic;
class TListHeaderFormatCol;
class TPrintfStringStream;

// The separator of the two end-point names.
inline const QChar EndPointSeparator = QChar(0x2014);

// Expanded name of point 0, the separator, expanded name of point 1.
QString GetEndPointsText(const THydraulic& h);
// Each point's name set to its stored (normalized) form.
void NormalizePointNames(THydraulic& h);
// The list and table cell of the column by its ID (see the table in Hydraulictext.cpp); "" for other IDs.
void GetColumnText(const THydraulic& h, const TListHeaderFormatCol* column, QString& text,
                   const AirDensitySource* air = nullptr);
// Result values of a graph label: 1 kg/h, 2 kg/s, 3 Pa, 4 m³/h, 5 m³/s; with unit the unit text follows.
QString GetValueText(const THydraulic& h, int index, bool withUnit, const AirDensitySource* air = nullptr);
// The language text of IDS_HYDRAULICCALCERRORS+b for the lowest set bit b (0..3) of CalcErrors; "" for none.
QString GetErrorText(const THydraulic& h);
// The element's RTF block (string-table templates 3001..3018). Air-density errors pass to the caller, or,
// with requireDensity false, leave the volume flow empty. Without results the flow and pressure-loss lines
// keep their titles and show no value.
void WriteRtfDetails(const THydraulic& h, TPrintfStringStream& rtf, const AirDensitySource* air = nullptr,
                     bool requireDensity = true, bool withResults = true);
// Whether the element holds a flow a calculation left on it (an element never calculated has none).
bool HasStoredResult(const THydraulic& h);
// Whether the list cell of the column ID is a calculated flow or pressure loss.
bool IsResultColumn(int id);
// The two title rows of the element's spreadsheet cells from column first on.
void WriteSpreadsheetTitles(const THydraulic& h, TClipboardStream& clipboard, int16_t first);
// The element's cells in the current row from column first on; true (the caller moves to the next row).
bool WriteSpreadsheetRow(const THydraulic& h, TClipboardStream& clipboard, int16_t first, const QString& comment);
