// TMedium and the density of air (see the header).
#include "project/Medium.h"

#include "devicedb/Mediumitem.h"
#include "project/Airdensity.h"
#include "foundation/Vqlanguages.h"

TMedium::TMedium() { SetDefaults(); }

void AirDensitySource::PieceAirProperties(double t, float& density, float& viscosity) const {
    // The outputs are preset because a failed lookup leaves them as they were; its result is
    // ignored here, so the caller then gets these defaults.
    float heatCapacity = kDefaultMediumHeatCapacity;
    density = kDefaultMediumDensity;
    viscosity = kDefaultMediumViscosity;
    EvaluateMediumProperties(kAirMediumName, static_cast<float>(t), density, viscosity, heatCapacity);
}

void TMedium::SetDefaults() {
    Temperature = kDefaultMediumTemperature;
    Name = LangText(QStringLiteral("IDS_NORMALWATER"));
    Density = kDefaultMediumDensity;
    Viscosity = kDefaultMediumViscosity;
    HeatCapacity = kDefaultMediumHeatCapacity;
}

bool TMedium::UpdateMediumProperties() {
    return EvaluateMediumProperties(Name, Temperature, Density, Viscosity, HeatCapacity);
}

long double AirDensity(double temperature, double pressure) {
    TMedium air;
    air.Name = kAirMediumName;
    air.Temperature = static_cast<float>(temperature);
    // The constructor has already filled in water's 965.4 kg/m³; without this exit a missing air
    // medium would return that figure, scaled, instead of 0.
    if (!air.UpdateMediumProperties()) return 0;
    // Linear in pressure: 50.65 kPa gives half the density held for 101.3 kPa.
    return static_cast<long double>(air.Density) * pressure / kAirReferencePressure;
}

// The null test comes first, so having no device store also answers false.
bool AirMediumAvailable() { return DeviceStore && DeviceStore->FindTable(kMediumType, kAirMediumName); }
