// The program options that the project model reads. The application shell owns the program options and
// copies these values here whenever it reads or changes them; the project model never reaches into app/.
#pragma once
#include <QString>
#include <QStringList>

struct TProjectProgramSettings {
    QString DefaultOptionsFile;  // project settings file (*.tqn) read into every new TProjektOptions; "" = none
    QStringList Planer;          // planner lines preset into a new project's data
    bool InitDate = true;        // a new project's date is preset to today
    short PressureUnit = 0;                // pressure unit of dialogs: 0 kPa, 1 MPa, 2 bar, 3 Pa
    int VolumeUnit = 0;                    // the flow unit of the displays: index of IDS_VOLUMEUNITS+ (0 kg/s)
    double VolumeUnitFactor = 1.0 / 3600;  // from kg/h to that unit
};

// The units of the dialogs: the language text of a unit index (IDS_PRESSUREUNITS+n, IDS_VOLUMEUNITS+n,
// IDS_POWERUNITS+n) and the factors from Pa and from kg/h; an index outside its table takes the first unit.
inline constexpr int kPressureUnitCount = 4, kVolumeUnitCount = 3, kPowerUnitCount = 2;
QString PressureUnitTextOf(short index);
QString VolumeUnitTextOf(short index);
QString PowerUnitTextOf(short index);
double PressureUnitFactorOf(short index);
double VolumeUnitFactorOf(short index);
// The same for the units in force (ProjectProgramSettings()).
QString DialogPressureUnitText();
double DialogPressureUnitFactor();

// The one set of the run, filled by the shell (defaults until then).
TProjectProgramSettings& ProjectProgramSettings();
