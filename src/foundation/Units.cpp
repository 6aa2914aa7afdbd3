// Units of measure: loading the catalogue, lookups and conversion.
#include "foundation/Units.h"

#include "foundation/Arithmetic.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Programresource.h"
#include "foundation/Qzkxmlparser.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"

#include <cmath>

// Reads the catalogue of quantities from XML into MeasurementTable and converts values between the
// units of one quantity by way of its base unit. LoadMeasurements fills the table, with each
// TMeasurement reading its own Unit elements from the shared parser. Title lines store a quantity
// ID and unit indexes and look the quantity up again at each use, so an unknown ID leaves values
// unconverted. ResolveDefaultUnit takes the unit of the incoming values from the title text, and
// ConvertValue starts from that unit.
QList<TMeasurement> MeasurementTable;

namespace {
bool g_loaded = false;
int g_loadCount = 0;
QByteArray g_testDocument;
}  // namespace

float ParseStoredNumber(const QString& text, bool allowEmpty) { return StrToValue(text, ValueMode::Any, allowEmpty); }

bool TMeasurementUnit::ReadXML(TQZKXmlParser* parser) {
    bool ok = false;
    const QString index = parser->Attribute(QStringLiteral("Index"));
    const int i = index.trimmed().toInt(&ok);
    // The range is checked before the value is narrowed to short; otherwise an Index of 65537
    // would turn into 1.
    if (!ok || i < -32768 || i > 32767)
        throw Exception(LangText(QStringLiteral("IDS_WRONGVALUE")) + QLatin1Char(' ') + index);
    Index = short(i);
    Factor = ParseStoredNumber(parser->Attribute(QStringLiteral("Factor")), false);
    Offset = ParseStoredNumber(parser->Attribute(QStringLiteral("Offset")), true);
    Comment = parser->Attribute(QStringLiteral("Comment"));
    // An empty element has no end tag, so without this return the loop would read on into the
    // elements after it.
    if (parser->IsEmptyElementTag()) return true;
    const QString name = parser->Name();
    const int depth = parser->Depth();
    while (parser->Next()) {
        // Only content directly inside the element counts; a later piece of it replaces an earlier
        // one.
        if (parser->IsContent() && parser->Depth() == depth) Symbol = parser->ContentText();
        if (parser->IsEndTag(name) && parser->Depth() == depth) return true;
    }
    return false;
}

bool TMeasurement::ReadXML(TQZKXmlParser* parser) {
    ID = parser->Attribute(QStringLiteral("ID"));
    if (parser->IsEmptyElementTag()) return true;
    const QString name = parser->Name();
    const int depth = parser->Depth();
    while (parser->Next()) {
        if (parser->IsStartTag(QStringLiteral("Unit")) || (parser->IsEmptyElementTag() && parser->Name() == "Unit")) {
            TMeasurementUnit unit;
            unit.ReadXML(parser);
            // A factor of 0 would make every value shown in the unit a division by zero.
            if (unit.Factor != 0 && std::isfinite(unit.Factor)) Units.append(unit);
        } else if (parser->IsEndTag(name) && parser->Depth() == depth) {
            return true;
        }
    }
    return false;
}

const TMeasurementUnit* TMeasurement::UnitByIndex(short index) const {
    for (const TMeasurementUnit& u : Units)
        if (u.Index == index) return &u;
    return nullptr;
}

short TMeasurement::FindUnit(const QString& symbol) const {
    for (const TMeasurementUnit& u : Units)
        if (u.Symbol == symbol) return u.Index;
    return -1;
}

void TMeasurement::UnitText(short index, QString& text) const {
    const TMeasurementUnit* u = UnitByIndex(index);
    if (!u) return;
    // The brackets are noted before text is overwritten: "[kPa]" becomes "[bar]", and "kPa"
    // becomes "bar".
    const bool brackets = text.size() >= 2 && text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'));
    text = brackets ? QLatin1Char('[') + u->Symbol + QLatin1Char(']') : u->Symbol;
}

// Goes through the base unit: 2 in a unit of factor 1000 is 2000 there, and 20 in a unit of factor
// 100. With factor 1 and offset 273.15, 300 is 26.85 in the base unit.
float TMeasurement::Convert(float value, short from, short to) const {
    float base = value;
    if (const TMeasurementUnit* u = UnitByIndex(from)) base = float((value - u->Offset) * u->Factor);
    if (const TMeasurementUnit* u = UnitByIndex(to)) {
        // TMeasurement::ReadXML keeps such units out, but Units is public and can be filled in
        // other ways.
        if (u->Factor == 0) return base;
        return float(base / u->Factor + u->Offset);
    }
    return base;
}

int TMeasurement::FillUnitsList(QStringList& items, QList<short>& indexes, short chosen) const {
    items.clear();
    indexes.clear();
    int selection = 0;
    for (const TMeasurementUnit& u : Units) {
        QString text = u.Symbol;
        text.remove(QStringLiteral("\\u"));
        text.remove(QStringLiteral("\\p"));
        if (!u.Comment.isEmpty()) text += QStringLiteral(" (") + u.Comment + QLatin1Char(')');
        indexes.append(u.Index);
        // items has not yet received this unit, so its size is the position the unit is about to
        // take. items and indexes must grow together, because SelectedUnit maps a list position
        // back through indexes.
        if (u.Index == chosen) selection = int(items.size());
        items.append(text);
    }
    return selection;
}

short TMeasurement::SelectedUnit(int position, const QList<short>& indexes) {
    if (position < 0 || position >= indexes.size()) return -1;
    return indexes.at(position);
}

void LoadMeasurements() {
    if (g_loaded) return;
    g_loaded = true;
    QByteArray text;
    if (!g_testDocument.isEmpty()) {
        text = g_testDocument;
    } else {
        const auto resource = FindProgramResource(QStringLiteral("XML"), QStringLiteral("Measurements"));
        if (!resource) return;
        text = *resource;
    }
    ++g_loadCount;
    try {
        TQZKXmlParser parser(text, true);
        while (parser.Next()) {
            if (parser.IsStartTag(QStringLiteral("Measurement"))) {
                TMeasurement m;
                // An exception here skips the append, so a quantity with a damaged unit is lost
                // whole, including the units read before the damaged one.
                m.ReadXML(&parser);
                MeasurementTable.append(m);
            }
        }
    } catch (const Exception&) {
        // A damaged entry ends the loading; the quantities read before it stay.
    }
}

void ResetMeasurementsForTest(const QByteArray& document) {
    // Pointers obtained from FindMeasurement point into this table and are invalid from here on.
    // g_loadCount is not reset and keeps counting across resets.
    MeasurementTable.clear();
    g_loaded = false;
    g_testDocument = document;
}

int MeasurementLoadCount() { return g_loadCount; }

const TMeasurement* FindMeasurement(const QString& id) {
    for (const TMeasurement& m : MeasurementTable)
        if (m.ID == id) return &m;
    return nullptr;
}

// ---- the unit of a title line ----------------------------------------------------------------------------

const TMeasurement* TListHeaderFormatColLine::Measurement() const {
    return MeasurementID.isEmpty() ? nullptr : FindMeasurement(MeasurementID);
}

// Matches the title text without its brackets against the unit symbols, so "[kPa]" finds the unit
// "kPa". Without a match both units become -1, and an earlier choice is dropped in either case.
void TListHeaderFormatColLine::ResolveDefaultUnit() {
    DefaultUnit = -1;
    if (!MeasurementID.isEmpty()) {
        QString s = Text;
        // An empty text (or a lone bracket) names no unit.
        if (s.size() >= 2 && s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'))) s = s.mid(1, s.size() - 2);
        if (const TMeasurement* m = Measurement()) DefaultUnit = m->FindUnit(s);
    }
    ChosenUnit = DefaultUnit;
}

// When the title named no known unit but one is chosen, DefaultUnit is -1 and Convert takes the
// value as already being in the base unit.
float TListHeaderFormatColLine::ConvertValue(float value) const {
    if (ChosenUnit < 0 || ChosenUnit == DefaultUnit) return value;
    const TMeasurement* m = Measurement();
    return m ? m->Convert(value, DefaultUnit, ChosenUnit) : value;
}

void TListHeaderFormatColLine::SetChosenUnit(short index) {
    ChosenUnit = index;
    if (const TMeasurement* m = Measurement()) m->UnitText(index, Text);
}

int TListHeaderFormatColLine::FillUnitsList(QStringList& items, QList<short>& indexes) const {
    const TMeasurement* m = Measurement();
    // Without a quantity the caller's lists are left as they were, not cleared.
    if (!m) return -1;
    return m->FillUnitsList(items, indexes, ChosenUnit);
}

void TListHeaderFormatColLine::SetUnitFromList(int position, const QList<short>& indexes) {
    if (!Measurement()) return;
    SetChosenUnit(TMeasurement::SelectedUnit(position, indexes));
}
