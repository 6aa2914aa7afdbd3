// The records of a new project file (see Newprojekt.h).
#include "project/Newprojekt.h"

#include "project/Myprojektdb.h"
#include "project/Programsettings.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"

void WriteNewProjectRecords(TDataModuleForm& store) {
    TProjektData data;
    data.SetNewProjectDefaults(ProjectProgramSettings());
    data.SaveToProject(&store, true);
    TProjektOptions options;  // the defaults and the default settings file
    options.SaveToProject(&store, true);
}

void InstallNewProjectRecordWriter() { TDataModuleForm::SetNewProjectRecordWriter(WriteNewProjectRecords); }
