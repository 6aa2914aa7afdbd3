// TMedium: the properties of a fluid at one temperature (density, kinematic viscosity, heat capacity), taken
// from the device database's medium of that name, and the density of air that the pressure-loss laws need.
//
//   TMedium m;  m.Name = "IDS_AIR";  m.Temperature = 20;  m.UpdateMediumProperties();  m.Density  (kg/m³)
//   AirDensity(20.0, 101.3)   the same density scaled to a pressure in kPa (p / 101.3)
//
// A new medium holds water at 90 °C; a medium the database does not hold leaves the values as they were.
#pragma once
#include <QString>

class TMedium {
public:
    TMedium();
    // Water at 90 °C: name = language text of IDS_NORMALWATER, 965.4 kg/m³, 3.242e-7 m²/s, 4205 J/(kg·K).
    void SetDefaults();
    // Density, Viscosity and HeatCapacity of the medium Name at Temperature ("ro", "nu", "C"; a curve the
    // medium lacks gives 0). Returns false, leaving the values, when the device database holds no such medium.
    // Loading errors of the medium item pass on.
    bool UpdateMediumProperties();

    float Temperature;   // °C
    QString Name;        // name of the medium item in the device database
    float Density;       // kg/m³
    float Viscosity;     // m²/s (kinematic)
    float HeatCapacity;  // J/(kg·K)
};

// The reference pressure of the air medium's densities, kPa, as the project options scale them.
inline constexpr double kAirReferencePressure = 101.3;

// The density of air (the device database's medium "IDS_AIR") at temperature (°C) and pressure (kPa):
// ro(temperature) x pressure / 101.3. Returns 0 when the device database holds no air medium, so callers
// can tell that case from a real density.
long double AirDensity(double temperature, double pressure = kAirReferencePressure);
// True when the device database holds the air medium.
bool AirMediumAvailable();
