// The program options as the project model sees them (see Programsettings.h).
#include "project/Programsettings.h"

TProjectProgramSettings& ProjectProgramSettings() {
    static TProjectProgramSettings settings;
    return settings;
}
