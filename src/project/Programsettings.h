// The program options that the project model reads. The application shell owns the program options and
// copies these values here whenever it reads or changes them; the project model never reaches into app/.
#pragma once
#include <QString>
#include <QStringList>

struct TProjectProgramSettings {
    QString DefaultOptionsFile;  // project settings file (*.tqn) read into every new TProjektOptions; "" = none
    QStringList Planer;          // planner lines preset into a new project's data
    bool InitDate = true;        // a new project's date is preset to today
    int VolumeUnit = 0;                    // the flow unit of the displays: index of IDS_VOLUMEUNITS+ (0 kg/s)
    double VolumeUnitFactor = 1.0 / 3600;  // from kg/h to that unit
};

// The one set of the run, filled by the shell (defaults until then).
TProjectProgramSettings& ProjectProgramSettings();
