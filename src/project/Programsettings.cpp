// The program options as the project model sees them (see Programsettings.h).
#include "project/Programsettings.h"

#include "foundation/Vqlanguages.h"

namespace {
// Factors from Pa to kPa, MPa, bar, Pa, and from kg/h to kg/s, kg/h, t/h.
constexpr double kPressureFactors[kPressureUnitCount] = {0.001, 0.000001, 0.00001, 1.0};
constexpr double kVolumeFactors[kVolumeUnitCount] = {1.0 / 3600.0, 1.0, 0.001};

short InTable(short index, int count) { return (index >= 0 && index < count) ? index : short(0); }
}  // namespace

TProjectProgramSettings& ProjectProgramSettings() {
    static TProjectProgramSettings settings;
    return settings;
}

// text keys: IDS_POWERUNITS+0..1 IDS_VOLUMEUNITS+0..2 IDS_PRESSUREUNITS+0..3
QString PressureUnitTextOf(short index) { return LangText(QStringLiteral("IDS_PRESSUREUNITS+"), InTable(index, kPressureUnitCount)); }
QString VolumeUnitTextOf(short index) { return LangText(QStringLiteral("IDS_VOLUMEUNITS+"), InTable(index, kVolumeUnitCount)); }
QString PowerUnitTextOf(short index) { return LangText(QStringLiteral("IDS_POWERUNITS+"), InTable(index, kPowerUnitCount)); }
double PressureUnitFactorOf(short index) { return kPressureFactors[InTable(index, kPressureUnitCount)]; }
double VolumeUnitFactorOf(short index) { return kVolumeFactors[InTable(index, kVolumeUnitCount)]; }
QString DialogPressureUnitText() { return PressureUnitTextOf(ProjectProgramSettings().PressureUnit); }
double DialogPressureUnitFactor() { return PressureUnitFactorOf(ProjectProgramSettings().PressureUnit); }
