// What the project benchmarks share: options with a fixed air density and the records of a new bench project.
#pragma once
#include "foundation/Mymemorystream.h"
#include "project/Myprojektdb.h"
#include "project/Projektoptions.h"

namespace bench {

// Project options whose air density needs no device database: 1.2 kg/m³ at every temperature.
class FixedDensityOptions : public TProjektOptions {
public:
    FixedDensityOptions() : TProjektOptions(false) {}
    double AirDensity(double) const override { return 1.2; }
};

// The two fixed records of a new project: placeholder project data and default options.
inline void WriteRecords(TDataModuleForm& store) {
    store.FindFirstTable(TDataModuleForm::KindProjectType, 0);
    MyMemoryStream data(QByteArray("DATA"));
    store.WriteTable(data);
    store.Post();
    store.FindFirstTable(TDataModuleForm::KindOptions, 0);
    MyMemoryStream options(TProjektOptions(false).SaveToRecord());
    store.WriteTable(options);
    store.Post();
}

}  // namespace bench
