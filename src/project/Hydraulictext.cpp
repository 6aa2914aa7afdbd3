// Texts of the hydraulic element: end points, list cells, value texts, the RTF block and spreadsheet cells.
//
// List cells by column ID (numbers go through the column's value formatting, in the unit named):
//    1 |Power| x 0.001 kW        2 Volume kg/h            5 Volume / 3600 kg/s     11 TotalPressureLoss Pa
//   22 end points (point 0 alone for producers and consumers)   24 PowerLoss x 0.001 kW
//   26 "x" when closed, else "-" 27 Volume / 1000 t/h     28 type name (IDS_BRIVOLATYPES+Type)
//   29 Volume / air density m³/h 31 Temperature °C        32 "x" for an open window or door, else "-"
#include "project/Hydraulictext.h"

#include "foundation/Clipboardstream.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Numberformat.h"
#include "project/Hydraulic.h"
#include "project/Projektoptions.h"

#include <cmath>

// text keys: IDS_BRIVOLATYPES+0..4 IDS_HYDRAULICCALCERRORS+0..3 IDS_HYDRAULICBIFFTITLE+0..27

namespace {

// A source given by the caller wins over the open project's options. The result can be null when
// no project is open, so callers test it before use.
const AirDensitySource* DensitySource(const AirDensitySource* air) { return air ? air : CurrentProjektOptions; }

// The air density at the element's temperature; false when none can be had.
bool TryDensity(const THydraulic& h, const AirDensitySource* air, double& rho) {
    const AirDensitySource* source = DensitySource(air);
    if (!source) return false;
    try {
        rho = source->AirDensity(h.Temperature);
        // Callers divide by rho, so zero, a negative value and NaN (for which the comparison is
        // false) all count as no density. The refused value stays in rho, which is why a caller
        // that ignores the result must test rho > 0 itself.
        return rho > 0;
    } catch (const Exception&) {
        return false;
    }
}

// Type is the offset added to the text key: a chimney, Type 2, gets the text IDS_BRIVOLATYPES+2.
QString TypeName(const THydraulic& h) { return LangText(QStringLiteral("IDS_BRIVOLATYPES+"), h.Type); }

}  // namespace

QString GetEndPointsText(const THydraulic& h) {
    return h.ExpandedPointName(0) + EndPointSeparator + h.ExpandedPointName(1);
}

void NormalizePointNames(THydraulic& h) {
    for (TConnectionPoint& p : h.Points) p.SetName(p.GetName());
}

void GetColumnText(const THydraulic& h, const TListHeaderFormatCol* column, QString& text,
                   const AirDensitySource* air) {
    // Cleared first, so that a null column, an unknown ID or a missing density gives an empty cell
    // and not the text of the cell before.
    text.clear();
    if (!column) return;
    auto value = [&](double v) { text = column->FormatValue(float(v)); };
    switch (column->ID) {
    // Power is kept in W and shown without its sign: -1500 W becomes 1.5 kW. The flow columns
    // below keep their sign, because it tells the direction.
    case 1: value(std::fabs(h.Power * 0.001)); break;
    case 2: value(h.Volume); break;
    case 5: value(h.Volume / 3600); break;
    case 11: value(h.TotalPressureLoss); break;
    case 22:
        text = h.ExpandedPointName(0);
        if (h.Kind == 2) text += EndPointSeparator + h.ExpandedPointName(1);
        break;
    case 24: value(h.PowerLoss * 0.001); break;
    // Left out of the calculation: closed in the current mode, or a sealed opening.
    case 26: text = h.Closed != 0 || h.IsSealed() ? QStringLiteral("x") : QStringLiteral("-"); break;
    case 27: value(h.Volume / 1000); break;
    case 28: text = TypeName(h); break;
    case 29: {
        double rho = 0;
        // Mass flow over density gives the volume flow: 120 kg/h at 1.2 kg/m³ is 100 m³/h.
        if (TryDensity(h, air, rho)) value(h.Volume / rho);
        break;
    }
    case 31: value(h.Temperature); break;
    case 32: text = (h.Type == THydraulic::Opening && h.IsOpened != 0) ? QStringLiteral("x") : QStringLiteral("-"); break;
    default: break;
    }
}

// Flows appear here as magnitudes, unlike in the list cells: a Volume of -3600 kg/h reads 3600 for
// index 1 and 1 for index 2. The pressure loss keeps its sign. An unknown index or a missing
// density gives an empty text without a unit.
QString GetValueText(const THydraulic& h, int index, bool withUnit, const AirDensitySource* air) {
    QString number, unit;
    double rho = 0;
    switch (index) {
    case 1:
        number = FormatFixed(std::fabs(h.Volume), 6, 1);
        unit = QStringLiteral(" kg/h");
        break;
    case 2:
        number = FormatGeneral(std::fabs(h.Volume / 3600), 5);
        unit = QStringLiteral(" kg/s");
        break;
    case 3:
        number = FormatFixed(h.TotalPressureLoss, 7, 1);
        unit = QStringLiteral(" Pa");
        break;
    case 4:
        if (!TryDensity(h, air, rho)) return QString();
        number = FormatFixed(std::fabs(h.Volume) / rho, 6, 1);
        unit = QStringLiteral(" m3/h");
        break;
    case 5:
        if (!TryDensity(h, air, rho)) return QString();
        number = FormatGeneral(std::fabs(h.Volume / 3600) / rho, 5);
        unit = QStringLiteral(" m3/s");
        break;
    default: return QString();
    }
    return withUnit ? number + unit : number;
}

QString GetErrorText(const THydraulic& h) {
    // The lowest set bit wins: CalcErrors 3 (ErrorArithmetic and ErrorPiece) gives the text with
    // offset 0, and the second error is not shown here.
    for (int b = 0; b <= 3; ++b)
        if (h.CalcErrors & (1 << b)) return LangText(QStringLiteral("IDS_HYDRAULICCALCERRORS+"), b);
    return QString();
}

// Only the flow is tested. Any nonzero Volume answers true, a starting flow set by InitialVolume
// included, and a flow of exactly 0 answers false.
bool HasStoredResult(const THydraulic& h) { return h.Volume != 0; }

// These IDs must agree with the cases of GetColumnText: 2, 5, 27 and 29 are the flow in its four
// units, 11 is the pressure loss. A new result column has to be added in both places.
bool IsResultColumn(int id) { return id == 2 || id == 5 || id == 11 || id == 27 || id == 29; }

void WriteRtfDetails(const THydraulic& h, TPrintfStringStream& rtf, const AirDensitySource* air, bool requireDensity,
                     bool withResults) {
    // Without an air density (no air medium in the device database) the volume flow stays empty, or the
    // caller is told why.
    double rho = 0;
    // The density is fetched before the first line is written, so an exception on this path leaves
    // no half-finished block in rtf.
    if (requireDensity) {
        const AirDensitySource* source = DensitySource(air);
        if (!source) throw Exception(LangText(QStringLiteral("IDS_NOPROJEKTOPTIONS")));
        rho = source->AirDensity(h.Temperature);
    } else {
        // The result may be ignored because the volume flow line below tests rho > 0 before
        // dividing.
        TryDensity(h, air, rho);
    }
    WriteResourceFormatRtf(rtf, 3001, GetEndPointsText(h));
    WriteResourceFormatRtf(rtf, 3012, h.Name);
    WriteResourceFormatRtf(rtf, 3002, withResults ? FormatFixed(std::fabs(h.Volume), 6, 1) : QString());
    WriteResourceFormatRtf(rtf, 3003, withResults && rho > 0 ? FormatFixed(std::fabs(h.Volume) / rho, 6, 1) : QString());
    WriteResourceFormatRtf(rtf, 3004, TypeName(h));
    WriteResourceFormatRtf(rtf, 3005, withResults ? FormatFixed(std::fabs(h.TotalPressureLoss), 5, 1) : QString());
    switch (h.Type) {
    case THydraulic::Opening:
        WriteResourceFormatRtf(rtf, 3006, FormatGeneral(h.a12, 4));
        WriteResourceFormatRtf(rtf, 3007, FormatGeneral(h.Openeda12, 4));
        WriteResourceFormatRtf(rtf, 3008, FormatGeneral(h.l, 4));
        break;
    case THydraulic::Chimney:
        WriteResourceFormatRtf(rtf, 3017, FormatGeneral(h.h, 5));
        WriteResourceFormatRtf(rtf, h.V0 == 0 ? 3011 : 3018, FormatGeneral(h.V0, 5));
        break;
    case THydraulic::Fan:
    case THydraulic::AirInlet:
    case THydraulic::Other: {
        int n = 7;
        while (n > 1 && h.c[n - 1] == 0) --n;
        for (int i = 0; i < n; ++i) {
            // The first term uses a different template from those after it; each takes the index i
            // and is followed by its coefficient.
            WriteResourceFormatRtf(rtf, i == 0 ? 3013 : 3014, QString::number(i));
            WriteResourceFormatRtf(rtf, 3015, FormatGeneral(h.c[i], 5));
        }
        WriteResourceText(rtf, 3011);
        if (h.Limit != 0) WriteResourceFormatRtf(rtf, 3016, FormatGeneral(h.Limit, 5));
        break;
    }
    default: break;
    }
    WriteResourceFormatRtf(rtf, 3009, FormatGeneral(h.Temperature, 4));
    WriteResourceFormatRtf(rtf, h.InitialVolumeFlow == 0 ? 3011 : 3010, FormatGeneral(h.InitialVolumeFlow, 5));
}

// The first row carries group titles at fixed offsets, the second the titles of the single columns
// from offset 2 on. With first = 3 the groups stand at columns 3, 8, 17 and 23, the last one only
// when ExportFlag is off, and the second row starts at column 5.
void WriteSpreadsheetTitles(const THydraulic&, TClipboardStream& clipboard, int16_t first) {
    const QString prefix = QStringLiteral("IDS_HYDRAULICBIFFTITLE+");
    clipboard.SetColumn(first);
    clipboard.AddTextCell(LangText(prefix, 0));
    clipboard.SetColumn(int16_t(first + 5));
    clipboard.AddTextCell(LangText(prefix, 1));
    clipboard.SetColumn(int16_t(first + 14));
    clipboard.AddTextCell(LangText(prefix, 2));
    if (!clipboard.ExportFlag) {
        clipboard.SetColumn(int16_t(first + 20));
        clipboard.AddTextCell(LangText(prefix, 3));
    }
    clipboard.NextRow();
    clipboard.SetColumn(int16_t(first + 2));
    for (int k = 4; k <= 27; ++k) clipboard.AddTextCell(LangText(prefix, k));
}

// The order of the calls is the column order and has to match the titles. Power and PowerLoss are
// scaled by 0.001, so 2500 W is written as 2.5, and here Power keeps its sign.
bool WriteSpreadsheetRow(const THydraulic& h, TClipboardStream& clipboard, int16_t first, const QString& comment) {
    clipboard.SetColumn(first);
    clipboard.AddTextCell(h.ExpandedPointName(0));
    clipboard.AddTextCell(h.ExpandedPointName(1));
    clipboard.AddTextCell(comment);
    clipboard.AddNumberCell(float(h.Power * 0.001));
    clipboard.AddNumberCell(float(h.Volume));
    clipboard.AddNumberCell(h.TotalPressureLoss);
    clipboard.AddNumberCell(float(h.PowerLoss * 0.001));
    return true;
}
