// The shell's global texts and switches.
#include "app/Globals.h"

QString DebugFlagText;
QString ProgramTitle = QStringLiteral("Brivola");
QString DeviceFileName = QStringLiteral("Pelmarindax.wyx");
