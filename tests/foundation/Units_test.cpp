// Units of measure: the built-in table, conversion both ways for every quantity, labels and lookups.
#include "foundation/Listheaderformat.h"
#include "foundation/Units.h"
#include "Columnstestsupport.h"

#include <QSet>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// Resets and reloads the global table on each call, so no test depends on what an earlier one left
// there. The result refers to a table entry: use it before the next call here, which resets the
// table again. An unknown id throws with the id as its message instead of dereferencing null.
const TMeasurement& Quantity(const char* id) {
    ResetMeasurementsForTest();
    LoadMeasurements();
    const TMeasurement* m = FindMeasurement(QString::fromLatin1(id));
    if (!m) throw std::runtime_error(id);
    return *m;
}
}  // namespace

TEST(Units, TableHoldsEveryQuantityWithItsOwnIndexes) {
    ResetMeasurementsForTest();
    LoadMeasurements();
    const char* ids[] = {"Length", "Area", "Volume", "Mass", "Time", "Speed", "Pressure", "Energy", "Power",
                         "Temperature", "Density", "Flow", "MassFlow", "HeatTransferCoefficient",
                         "ThermalConductivity", "ThermalResist", "SpecificHeat", "DynamicViscosity",
                         "KinematicViscosity", "SpecificPressure", "Enthalpy", "Frequency"};
    // Pairs with ids by position: Length has 6 units, Temperature 3, Frequency 3. A unit added to
    // the built-in table changes its count here, and a new quantity also changes both 22s below.
    const int counts[] = {6, 6, 9, 5, 5, 4, 9, 7, 9, 3, 10, 14, 9, 1, 1, 1, 2, 1, 1, 1, 1, 3};
    ASSERT_EQ(MeasurementTable.size(), 22);
    for (int i = 0; i < 22; ++i) {
        const TMeasurement& m = MeasurementTable.at(i);
        EXPECT_EQ(m.ID, ids[i]);
        EXPECT_EQ(m.Units.size(), counts[i]) << ids[i];
        // The index is the key that UnitByIndex, Convert and stored layouts go by, so two units of
        // one quantity sharing an index could not be told apart.
        QSet<short> seen;
        for (const TMeasurementUnit& u : m.Units) {
            EXPECT_FALSE(seen.contains(u.Index)) << ids[i] << " index " << u.Index;
            seen.insert(u.Index);
        }
        // Index 0 is the base unit. Factor 1 and offset 0 make it neutral in conversions, and the
        // ASSERT protects the two dereferences that follow.
        ASSERT_TRUE(m.UnitByIndex(0));
        EXPECT_EQ(m.UnitByIndex(0)->Factor, 1.0f);
        EXPECT_EQ(m.UnitByIndex(0)->Offset, 0.0f);
    }
}

TEST(Units, ConversionBothWaysForEveryUnit) {
    ResetMeasurementsForTest();
    LoadMeasurements();
    for (const TMeasurement& m : MeasurementTable) {
        for (const TMeasurementUnit& u : m.Units) {
            const float base = 12.5f;
            const float there = m.Convert(base, 0, u.Index);
            // The factor divides first and the offset is added afterwards, in the target unit.
            // With a factor of 1000 and no offset, 12600 Pa gives 12.6 kPa.
            const float expected = float(base / u.Factor + u.Offset);
            // The tolerance scales with the result because the factors differ by orders of
            // magnitude; a fixed one would be too strict for some units and meaningless for
            // others.
            EXPECT_NEAR(there, expected, std::fabs(expected) * 1e-5) << m.ID.toStdString() << " " << u.Index;
            const float back = m.Convert(there, u.Index, 0);
            // Going back rounds a second time, and a large offset costs low digits of the float,
            // hence the wider tolerance of 0.00125.
            EXPECT_NEAR(back, base, 12.5 * 1e-4) << m.ID.toStdString() << " " << u.Index;
        }
    }
}

TEST(Units, ConversionExamples) {
    struct Case {
        const char* id;
        short from, to;
        float value, expected, tolerance;
    };
    // A temperature of 0 isolates the offset (273.15 and 32), while 20 tests factor and offset
    // together. The Flow and MassFlow rows have the base unit on neither side: 3600 kg/h is 1
    // kg/s, or 2.2046 lb/s, times 60 is 132.277 lb/min.
    const Case cases[] = {
        {"Pressure", 0, 1, 12600, 12.6f, 1e-4f},   {"Temperature", 0, 1, 20, 293.15f, 1e-3f},
        {"Temperature", 0, 2, 20, 68, 1e-3f},      {"Temperature", 0, 1, 0, 273.15f, 1e-3f},
        {"Temperature", 0, 2, 0, 32, 1e-4f},       {"Temperature", 2, 0, 212, 100, 1e-3f},
        {"Flow", 2, 3, 36, 10, 1e-4f},             {"Length", 2, 0, 1500, 1.5f, 1e-6f},
        {"MassFlow", 2, 5, 3600, 132.27736f, 1e-3f},  // kg/h -> lb/min
        {"Pressure", 0, 99, 5, 5, 0},              // a unit the quantity lacks stands for the base unit
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Quantity(c.id).Convert(c.value, c.from, c.to), c.expected, c.tolerance) << c.id << c.to;
}

TEST(Units, LabelsAndLookups) {
    const TMeasurement& t = Quantity("Temperature");
    EXPECT_EQ(t.FindUnit(QString::fromUtf8("°F")), 2);
    // FindUnit compares with the symbol as stored, markup codes included, so the plain spelling is
    // not found.
    EXPECT_EQ(Quantity("Flow").FindUnit("m3/h"), -1);
    EXPECT_EQ(Quantity("Flow").FindUnit("m\\u3\\p/h"), 2);
    QString text = "[Pa]";
    // UnitText replaces the unit but keeps the form of the text: brackets stay if they were there
    // and are not added if they were not. An index the quantity lacks, such as 42, leaves the text
    // alone.
    Quantity("Pressure").UnitText(1, text);
    EXPECT_EQ(text, "[kPa]");
    text = "Pa";
    Quantity("Pressure").UnitText(1, text);
    EXPECT_EQ(text, "kPa");
    Quantity("Pressure").UnitText(42, text);
    EXPECT_EQ(text, "kPa");

    QStringList items;
    QList<short> indexes;
    EXPECT_EQ(Quantity("Volume").FillUnitsList(items, indexes, 6), 6);
    EXPECT_EQ(items, QStringList({"m3", "l", "in3", "ft3", "yd3", "gal (Imp)", "gal (US fluid)", "pt (Imp)",
                                  "pt (US fluid)"}));
    // An unknown index selects position 0. Both lists are refilled, not appended to: position 4
    // held yd3 after the Volume call and now holds atm.
    EXPECT_EQ(Quantity("Pressure").FillUnitsList(items, indexes, 77), 0);
    EXPECT_EQ(items.at(4), "atm");
    EXPECT_EQ(items.at(5), "atm (technical)");
    EXPECT_EQ(TMeasurement::SelectedUnit(5, indexes), 5);
    EXPECT_EQ(TMeasurement::SelectedUnit(-1, indexes), -1);
    // SelectedUnit turns a list position into a unit index. Pressure has 9 units, so position 9 is
    // just past the end and gives -1, like no selection.
    EXPECT_EQ(TMeasurement::SelectedUnit(9, indexes), -1);
}

// Every mass-flow unit is chosen by its own index: choosing lb/min shows lb/min, not lb/s.
TEST(Units, MassFlowUnitsEachHaveTheirOwnIndex) {
    const TMeasurement& m = Quantity("MassFlow");
    QStringList items;
    QList<short> indexes;
    for (int pos = 0; pos < m.Units.size(); ++pos) {
        // In the first round indexes is still empty, so value() falls back to 0; later rounds use
        // the list left by the round before. The call is made for the filled lists that
        // SetUnitFromList needs.
        m.FillUnitsList(items, indexes, indexes.value(pos, 0));
        TListHeaderFormatColLine line;
        line.MeasurementID = "MassFlow";
        line.Text = "[kg/h]";
        // Must run while the text still reads [kg/h]: the default unit is taken from it, and
        // SetUnitFromList then overwrites the text.
        line.ResolveDefaultUnit();
        ASSERT_EQ(line.DefaultUnit, 2);
        line.SetUnitFromList(pos, indexes);
        EXPECT_EQ(line.Text, "[" + m.Units.at(pos).Symbol + "]");
        QStringList again;
        QList<short> againIndexes;
        EXPECT_EQ(line.FillUnitsList(again, againIndexes), pos);
        // 3600 kg/h is exactly 1 in the base unit, so the expected value is just the reciprocal of
        // the chosen unit's factor.
        EXPECT_NEAR(line.ConvertValue(3600), 1.0f / m.Units.at(pos).Factor, 1e-3 / m.Units.at(pos).Factor);
    }
    // Indexes stored by earlier layouts keep their unit: 3 is lb/s and 4 is oz/s.
    EXPECT_EQ(m.UnitByIndex(3)->Symbol, "lb/s");
    EXPECT_EQ(m.UnitByIndex(4)->Symbol, "oz/s");
}

TEST(Units, LineUnitsAndDamagedInput) {
    ResetMeasurementsForTest();
    LoadMeasurements();
    struct Case {
        const char* id;
        const char* text;
        short defaultUnit;
    };
    // An empty text, a lone bracket and an unknown or empty quantity all resolve to -1, meaning no
    // unit. The chosen unit starts equal to the default, so ConvertValue returns its input in
    // every row.
    const Case cases[] = {{"Pressure", "[Pa]", 0}, {"MassFlow", "[kg/h]", 2}, {"Flow", "[m\\u3\\p/h]", 2},
                          {"Length", "[mm]", 2},   {"Pressure", "", -1},      {"Pressure", "[", -1},
                          {"Nothing", "[Pa]", -1}, {"", "[Pa]", -1}};
    for (const Case& c : cases) {
        TListHeaderFormatColLine line;
        line.MeasurementID = c.id;
        line.Text = QString::fromUtf8(c.text);
        line.ResolveDefaultUnit();  // an empty text no longer raises
        EXPECT_EQ(line.DefaultUnit, c.defaultUnit) << c.id << c.text;
        EXPECT_EQ(line.ChosenUnit, c.defaultUnit);
        EXPECT_EQ(line.ConvertValue(7), 7);
    }
    TListHeaderFormatColLine empty;
    empty.MeasurementID = "Pressure";
    empty.ResolveDefaultUnit();
    empty.SetChosenUnit(1);
    EXPECT_EQ(empty.Text, "kPa");
    EXPECT_FLOAT_EQ(empty.ConvertValue(7000), 7);  // default -1: from the base unit
    empty.SetChosenUnit(-1);
    EXPECT_EQ(empty.ConvertValue(7000), 7000);

    // A unit with factor 0 is left out; a malformed unit ends the loading, keeping what was read.
    ResetMeasurementsForTest(
        "<Measurements><Measurement ID=\"A\"><Unit Index=\"0\" Factor=\"1\">a</Unit>"
        "<Unit Index=\"1\" Factor=\"0\">zero</Unit><Unit Index=\"2\" Factor=\"2,5\">b</Unit>"
        "<Unit Index=\"3\" Factor=\"16.387064e-6\">c</Unit></Measurement>"
        "<Measurement ID=\"B\"><Unit Index=\"x\" Factor=\"1\">bad</Unit></Measurement>"
        "<Measurement ID=\"C\"/></Measurements>");
    // Of A's four units only the one with factor 0 is dropped. B fails on the index x and is not
    // kept, and C after it is not reached, which leaves one quantity.
    LoadMeasurements();
    ASSERT_EQ(MeasurementTable.size(), 1);
    const TMeasurement& a = MeasurementTable.at(0);
    ASSERT_EQ(a.Units.size(), 3);
    // A decimal comma is accepted in a factor: 2,5 reads as 2.5.
    EXPECT_EQ(a.Units.at(1).Factor, 2.5f);
    EXPECT_EQ(a.Units.at(2).Factor, 16.387064e-6f);
    EXPECT_EQ(a.Units.at(2).Offset, 0.0f);
    EXPECT_EQ(a.Convert(5, 0, 1), 5);  // no unit 1 any more: base unit, no division by zero

    // A second load without a reset does nothing, so the counter stays put.
    const int before = MeasurementLoadCount();
    LoadMeasurements();
    EXPECT_EQ(MeasurementLoadCount(), before);
    // Without this, the test's own XML would stay the source for later loads.
    ResetMeasurementsForTest();
}
