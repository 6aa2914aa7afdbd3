// Medium properties from the device database and the density of air.
#include "devicedb/Mediumitem.h"
#include "devicedb/Mydevicedb.h"
#include "project/Medium.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Each test gets an empty device database in its own temporary directory, published through the
// global DeviceStore because TMedium and AirDensity are not handed a store.
class MediumProperties : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<TDeviceDataModuleForm>(dir.path(), kDeviceDatabaseFileName);
        DeviceStore = store.get();
    }
    // The caches go while the store still exists, and the global pointer is cleared before the
    // fixture frees the store, so it does not dangle between tests.
    void TearDown() override {
        store->ClearCaches();
        DeviceStore = nullptr;
    }
    // Stores a medium with a linear density ro = a + b·t and, when given, a constant viscosity.
    void StoreMedium(const QString& name, float a, float b, float nu) {
        MediumDBItem m(name, "Media");
        auto ro = std::make_unique<MediumFunction>();
        ro->Name = "ro";
        // The highest power comes first: {-0.004, 1.3} at 20 degrees gives 1.3 - 0.08 = 1.22.
        ro->Coefficients = {b, a};
        m.Characteristics.push_back(std::move(ro));
        if (nu > 0) {
            auto f = std::make_unique<MediumFunction>();
            f->Name = "nu";
            // A table with a single point is constant: the value entered at 0 is also read at 20.
            f->Mode = MediumFunction::PointTable;
            f->Temperatures = {0};
            f->Values = {nu};
            m.Characteristics.push_back(std::move(f));
        }
        store->CreateTableItem(10, name);
        m.SaveToDeviceDatabase();
    }

    QTemporaryDir dir;
    std::unique_ptr<TDeviceDataModuleForm> store;
};
}  // namespace

TEST_F(MediumProperties, DefaultsStayWithoutTheMedium) {
    TMedium m;
    EXPECT_EQ(m.Temperature, 90.f);
    EXPECT_EQ(m.Density, 965.4f);
    EXPECT_EQ(m.Viscosity, 3.242e-7f);
    EXPECT_EQ(m.HeatCapacity, 4205.f);
    m.Name = "IDS_AIR";
    m.Temperature = 20;
    // A failed update returns false and leaves the defaults in place.
    EXPECT_FALSE(m.UpdateMediumProperties());
    EXPECT_EQ(m.Density, 965.4f);
    EXPECT_FALSE(AirMediumAvailable());
    EXPECT_EQ(AirDensity(20), 0.0L);
}

TEST_F(MediumProperties, AirFromTheDeviceDatabase) {
    StoreMedium("IDS_AIR", 1.3f, -0.004f, 1.5e-5f);
    TMedium m;
    m.Name = "IDS_AIR";
    m.Temperature = 20;
    EXPECT_TRUE(m.UpdateMediumProperties());
    EXPECT_FLOAT_EQ(m.Density, 1.22f);
    EXPECT_FLOAT_EQ(m.Viscosity, 1.5e-5f);
    EXPECT_EQ(m.HeatCapacity, 0.f);  // the medium has no "C"
    EXPECT_TRUE(AirMediumAvailable());
    EXPECT_NEAR(double(AirDensity(20)), 1.22, 1e-6);
    // Density scales with pressure: 50.65 is half of 101.3, so 1.22 becomes 0.61.
    EXPECT_NEAR(double(AirDensity(20, 50.65)), 0.61, 1e-6);
    EXPECT_NEAR(double(AirDensity(-10, 101.3)), 1.34, 1e-6);
}
