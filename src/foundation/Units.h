// Units of measure: the program's catalogue of physical quantities and their units, read once per run from
// the resource ":/xml/measurements.xml" (UTF-8 with a byte-order mark):
//   <Measurements>
//     <Measurement ID="Pressure">
//       <Unit Index="1" Factor="1000">kPa</Unit>            (symbol with title markup, such as m\u3\p/h)
//       <Unit Index="1" Factor="1" Offset="273.15">K</Unit>  (Offset and Comment are optional)
// A value u in a unit is (u - Offset) x Factor in the quantity's base unit (Index 0, factor 1, no offset).
// Every unit of a quantity has its own Index; the Index is what the users' column layouts store.
// A unit whose factor is 0 (or not a finite number) could not be converted into and is left out.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class TQZKXmlParser;

class TMeasurementUnit {
public:
    QString Symbol;   // with title markup
    QString Comment;  // qualifier shown in the unit list, such as "US fluid"
    short Index = 0;
    float Factor = 1;
    float Offset = 0;

    // Reads the Unit element at whose start tag the parser stands; raises Exception on a missing or
    // malformed Index or Factor.
    bool ReadXML(TQZKXmlParser* parser);
};

class TMeasurement {
public:
    QString ID;
    QList<TMeasurementUnit> Units;

    bool ReadXML(TQZKXmlParser* parser);
    // The first unit with that Index, or null.
    const TMeasurementUnit* UnitByIndex(short index) const;
    // Index of the first unit whose Symbol is symbol exactly; -1 when none.
    short FindUnit(const QString& symbol) const;
    // Replaces text by the symbol of the unit with that Index, keeping square brackets around it when text had
    // them; text stays when there is no such unit.
    void UnitText(short index, QString& text) const;
    // value from the unit of Index from into the unit of Index to (a missing unit stands for the base unit).
    float Convert(float value, short from, short to) const;
    // The unit list of the column dialog: one item per unit (symbol without \u and \p, " (comment)"), its
    // Index in indexes; returns the position to select (the last unit whose Index is chosen, else 0).
    int FillUnitsList(QStringList& items, QList<short>& indexes, short chosen) const;
    // The Index of the item at position, -1 when position is outside indexes.
    static short SelectedUnit(int position, const QList<short>& indexes);
};

// The one table of the run, in resource order (filled by LoadMeasurements).
extern QList<TMeasurement> MeasurementTable;
// Reads the resource on the first call only (also when that fails).
void LoadMeasurements();
// Tests: forgets the table so that the next LoadMeasurements reads the given document (or the resource).
void ResetMeasurementsForTest(const QByteArray& document = QByteArray());
// How many times the units were read (tests).
int MeasurementLoadCount();
// The quantity whose ID is id exactly, or null.
const TMeasurement* FindMeasurement(const QString& id);

// A number of the units resource or of a stored layout, read by StrToValue (any sign): "." or "," as
// decimal separator, an optional exponent. Raises Exception when text is not a number; an empty text gives 0
// when allowEmpty, else raises.
float ParseStoredNumber(const QString& text, bool allowEmpty);
