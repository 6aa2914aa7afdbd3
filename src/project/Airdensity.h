// The density of air at a temperature, as the pressure-loss laws need it. The project options provide it
// (from the device database's medium "IDS_AIR" and the outdoor pressure); the calculation passes the
// options, tests pass a fixed density.
#pragma once

class AirDensitySource {
public:
    virtual ~AirDensitySource() = default;
    // Density in kg/m³ at temperature t (°C); always positive and finite. Raises Exception with a clear
    // message when no valid density can be had.
    virtual double AirDensity(double t) const = 0;
    // The air medium's own density (kg/m³, not scaled to the outdoor pressure) and kinematic viscosity
    // (m²/s) at temperature t (°C), as the friction laws of duct pieces use them; the medium defaults when
    // the device database holds no air medium. Reads the device database (its read errors pass on).
    virtual void PieceAirProperties(double t, float& density, float& viscosity) const;
};

// A density that does not depend on the temperature (tests, charts without a device database).
class FixedAirDensity : public AirDensitySource {
public:
    explicit FixedAirDensity(double rho) : rho_(rho) {}
    double AirDensity(double) const override { return rho_; }

private:
    double rho_;
};
