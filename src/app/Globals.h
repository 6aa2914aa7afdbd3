// The run's global texts and switches of the shell (one each, for the whole run).
#pragma once
#include <QString>

// Caption of every message box, start of the main window's caption, the application's title. "Brivola" until
// the main window's constructor takes it from the language key "IDS_PRGTITLEBrivola".
extern QString ProgramTitle;
// The debug-flag text ("Name=1;Other=0;"); empty in normal use.
extern QString DebugFlagText;
// File name of the device database inside the database folder; also the prefix of three language keys.
extern QString DeviceFileName;
// The report header choices (ReportPrintOptions) live with the report engine: results/ui/Report.h.
