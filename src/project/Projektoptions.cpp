// The project options: record, XML form, settings files, air density and temperature symbols (see
// Projektoptions.h for the layouts).
#include "project/Projektoptions.h"

#include "foundation/Arithmetic.h"
#include "foundation/Base.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "foundation/Xmldepth.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/Numberformat.h"
#include "platform/Safefile.h"
#include "platform/Systemtext.h"
#include "foundation/Chunkreader.h"
#include "devicedb/Mydevicedb.h"
#include "project/Medium.h"
#include "project/Myprojektdb.h"
#include "project/Programsettings.h"
#include "project/Projectmessages.h"
#include "project/Recordentry.h"

#include <QDir>
#include <QDomDocument>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

// Keeps a project's calculation options and moves them between three forms: the object in memory,
// a versioned binary record in the project store, and XML settings files. The record is a version
// followed by tagged chunks, and loading one replaces the modes and symbols; reading XML instead
// merges into what is already there. A record of an unaccepted version sets a refusal flag that
// later blocks saving to the project and supplies the reason for not calculating. On top of these
// data sit the lookups that turn a temperature text into a value and the air density derived from
// the outdoor pressure.
TProjektOptions* CurrentProjektOptions = nullptr;

namespace {
constexpr int16_t ModeChunk = 7;
constexpr int16_t FloatsChunk = 8;
constexpr int16_t SymbolChunk = 9;
constexpr int16_t EndTag = 0;
constexpr int16_t OldestVersion = 13;
constexpr int16_t FirstUtf8Version = 15;

bool AcceptedVersion(int16_t version) { return version >= OldestVersion && version <= TProjektOptions::RecordVersion; }

// Version rule shared by the mode and symbol records.
bool PrepareStream(MyMemoryStream& stream, int16_t version) {
    // The version is tested before the stream is touched. Versions 13 and 14 hold their strings in
    // the ANSI form, and the switch is set on the very stream passed in, because modes and symbols
    // are read from payload streams of their own.
    if (!AcceptedVersion(version)) return false;
    if (version < FirstUtf8Version) stream.SetAnsiStrings(true);
    return true;
}

QString XmlNumber(double v) { return FormatGeneral(v, 7); }
}  // namespace

// ---- TTemperatureSymbol ----

bool TTemperatureSymbol::LoadFromStream(MyMemoryStream& stream, int16_t version) {
    if (!PrepareStream(stream, version)) return false;
    ReadItemString(stream, Name);
    ReadLong(stream, Value);
    return true;
}

void TTemperatureSymbol::SaveToStream(MyMemoryStream& stream) const {
    WriteItemString(stream, Name);
    WriteLong(stream, Value);
}

void TTemperatureSymbol::ReadXML(const QDomElement& element) {
    ReadXmlString(element, QStringLiteral("Name"), Name);
    ReadXmlFloat(element, QStringLiteral("Value"), Value);
}

void TTemperatureSymbol::WriteXML(QXmlStreamWriter& writer) const {
    writer.writeStartElement(QStringLiteral("TemperatureSymbol"));
    writer.writeAttribute(QStringLiteral("Name"), Name);
    writer.writeAttribute(QStringLiteral("Value"), XmlNumber(Value));
    writer.writeEndElement();
}

// ---- TOperatingMode ----

bool TOperatingMode::LoadFromStream(MyMemoryStream& stream, int16_t version) {
    if (!PrepareStream(stream, version)) return false;
    QString name;
    int16_t id = 0;
    int16_t count = 0;
    ReadItemString(stream, name);
    ReadShort(stream, id);
    ReadShort(stream, count);
    // A negative count would simply skip the loop and pass for an empty list, so it is raised as
    // damage. Up to the end everything goes into locals, so an exception on the way leaves this
    // mode as it was.
    if (count < 0) RaiseDataReadError();
    std::vector<TTemperatureSymbol> temperatures;
    for (int i = 0; i < count; ++i) {
        TTemperatureSymbol symbol;
        // The result needs no check: the symbol applies the same version rule that this method has
        // already passed.
        symbol.LoadFromStream(stream, version);
        temperatures.push_back(std::move(symbol));
    }
    Name = name;
    ID = id;
    Temperatures = std::move(temperatures);
    return true;
}

void TOperatingMode::SaveToStream(MyMemoryStream& stream) const {
    WriteItemString(stream, Name);
    WriteShort(stream, ID);
    WriteShort(stream, static_cast<int16_t>(Temperatures.size()));
    for (const TTemperatureSymbol& t : Temperatures) t.SaveToStream(stream);
}

void TOperatingMode::ReadXML(const QDomElement& element) {
    ReadXmlString(element, QStringLiteral("Name"), Name);
    ReadXmlShort(element, QStringLiteral("ID"), ID);
    std::vector<TTemperatureSymbol> temperatures;
    for (QDomElement child = element.firstChildElement(QStringLiteral("TemperatureSymbol")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("TemperatureSymbol"))) {
        TTemperatureSymbol symbol;
        symbol.ReadXML(child);
        temperatures.push_back(std::move(symbol));
    }
    // An element without TemperatureSymbol children keeps the temperatures the mode already has;
    // one with children replaces the whole list instead of merging it.
    if (!temperatures.empty()) Temperatures = std::move(temperatures);
}

void TOperatingMode::WriteXML(QXmlStreamWriter& writer, bool withTemperatures) const {
    writer.writeStartElement(QStringLiteral("OperatingMode"));
    writer.writeAttribute(QStringLiteral("Name"), Name);
    writer.writeAttribute(QStringLiteral("ID"), QString::number(ID));
    // Without temperatures just the name and id are written. TProjektOptions::ReadXML fits this:
    // for a mode it already has, such an element leaves the temperatures alone.
    if (withTemperatures)
        for (const TTemperatureSymbol& t : Temperatures) t.WriteXML(writer);
    writer.writeEndElement();
}

void TOperatingMode::GetTemperature(TTemperatureSymbol& symbol) const {
    // The caller sets symbol.Name and a fallback in symbol.Value beforehand: the first symbol of
    // that name supplies the value, and without a match the fallback stays.
    for (const TTemperatureSymbol& t : Temperatures) {
        if (t.Name == symbol.Name) {
            symbol.Value = t.Value;
            return;
        }
    }
}

// ---- HydraulicOptions ----

void HydraulicOptions::ReadXML(const QDomElement& element) {
    ReadXmlString(element, QStringLiteral("TubeType"), TubeType);
    ReadXmlString(element, QStringLiteral("IsolationType"), IsolationType);
    ReadXmlString(element, QStringLiteral("DefaultMakro"), DefaultMakro);
    ReadXmlString(element, QStringLiteral("ConnectionName0"), ConnectionName0);
    ReadXmlString(element, QStringLiteral("ConnectionName1"), ConnectionName1);
}

void HydraulicOptions::WriteXML(const QString& elementName, QXmlStreamWriter& writer) const {
    writer.writeStartElement(elementName);
    writer.writeAttribute(QStringLiteral("TubeType"), TubeType);
    writer.writeAttribute(QStringLiteral("IsolationType"), IsolationType);
    writer.writeAttribute(QStringLiteral("DefaultMakro"), DefaultMakro);
    writer.writeAttribute(QStringLiteral("ConnectionName0"), ConnectionName0);
    writer.writeAttribute(QStringLiteral("ConnectionName1"), ConnectionName1);
    writer.writeEndElement();
}

// ---- TProjektOptions ----

TProjektOptions::TProjektOptions() : TProjektOptions(false) {
    // The delegated constructor with false reads no file, so the members hold their plain defaults
    // here. The settings file is then merged over them, and what it does not mention keeps its
    // default.
    const QString file = ProjectProgramSettings().DefaultOptionsFile;
    if (file.isEmpty()) return;
    // A default settings file that cannot be read must not keep a project from opening (nor leave a new
    // project without its options): say why and go on with the defaults.
    try {
        ReadSettingsFile(file);
    } catch (const Exception& e) {
        ShowMessageBox(e.Message(), MessageBoxFlags::IconWarning);
    }
}

TProjektOptions::TProjektOptions(bool readDefaultsFile) {
    // With true, a temporary is built by the default constructor, settings file included, and
    // copied over this object. That constructor delegates with false, so the two do not call each
    // other endlessly.
    if (readDefaultsFile) *this = TProjektOptions();
}


float& TProjektOptions::FloatAt(int index) {
    // The order is part of the stored format: the floats chunk is written and read by this index,
    // and kFloatAttributes lists the XML names in the same order. Index 0 is the pressure, so the
    // temperatures start at 1; an index above 6 also ends at tTunnel.
    switch (index) {
    case 0: return pOut;
    case 1: return tOut;
    case 2: return tHeatedRoom;
    case 3: return tNotHeatedRoom;
    case 4: return tStaircase;
    case 5: return tChimney;
    default: return tTunnel;
    }
}

// The cast lets both overloads share one switch; the value is returned by copy, so no writable
// reference to a const object gets out.
float TProjektOptions::FloatAt(int index) const { return const_cast<TProjektOptions*>(this)->FloatAt(index); }

QString TProjektOptions::StandardTemperatureName(int k) {
    // text keys: IDS_STANDARDTEMPERATURESYMBOL+0..5
    return LangText(QStringLiteral("IDS_STANDARDTEMPERATURESYMBOL+") + QString::number(k));
}

int TProjektOptions::StandardTemperatureIndex(const QString& text) {
    // The result is a zero-based index, or -1 if nothing matches. The current language is tried
    // first, and then the loaded languages in their order, where the first match decides.
    if (text.isEmpty()) return -1;
    for (int k = 0; k < StandardTemperatureCount; ++k)
        if (text == StandardTemperatureName(k)) return k;
    // A section stores the name in the language it was written in; the same project gives the same
    // temperatures whatever the interface language.
    if (const TVQLanguages* languages = TVQLanguages::Instance) {
        for (const TLanguage& language : languages->Languages) {
            for (int k = 0; k < StandardTemperatureCount; ++k)
                if (text == language.GetString(QStringLiteral("IDS_STANDARDTEMPERATURESYMBOL+") + QString::number(k)))
                    return k;
        }
    }
    return -1;
}

QString TProjektOptions::StandardTemperatureModeName(int k) {
    return QStringLiteral("StandardTemperatures_") + QString::number(k);
}

QByteArray TProjektOptions::SaveToRecord() const {
    MyMemoryStream s;
    WriteShort(s, RecordVersion);
    for (const TOperatingMode& mode : OperatingModes) {
        // BeginChunk's result belongs to this one chunk and has to reach the matching EndChunk
        // after the payload is written. Each mode gets a chunk of its own, so the reader learns
        // the number of modes by counting chunks.
        const int p = BeginChunk(s, ModeChunk);
        mode.SaveToStream(s);
        EndChunk(s, p);
    }
    const int p = BeginChunk(s, FloatsChunk);
    for (int i = 0; i < 7; ++i) WriteLong(s, FloatAt(i));
    EndChunk(s, p);
    for (const TTemperatureSymbol& symbol : TemperatureSymbols) {
        const int q = BeginChunk(s, SymbolChunk);
        symbol.SaveToStream(s);
        EndChunk(s, q);
    }
    // Chunks that were not understood on loading go back unchanged, with their tags and lengths.
    // They must stand before the end tag, since the reader stops there.
    s.Write(KeptChunks);
    WriteShort(s, EndTag);
    return s.Data();
}

bool TProjektOptions::LoadFromRecord(const QByteArray& record) {
    // An empty record counts as success and changes nothing, so the options keep the values they
    // had. A record of one byte is too short for the version and raises.
    if (record.isEmpty()) return true;
    MyMemoryStream s(record);
    int16_t version = 0;
    if (record.size() < 2) RaiseDataReadError();
    ReadShort(s, version);
    // The version is checked before anything is emptied: a refused record leaves the object as it was.
    if (!AcceptedVersion(version)) {
        // These two fields outlive the call: SaveToProject tests the flag so as not to overwrite
        // the stored record, and CalculationRefusal reports the version.
        recordRefused_ = true;
        refusedVersion_ = version;
        // The source is set while LoadFromProject runs; with it the message can name the file, and
        // without it the plain version error is shown.
        if (recordSource_.isEmpty())
            ShowVersionError(version);
        else
            // text keys: IDS_OPTIONSREFUSED
            ShowMessageBox(PlatformText(QStringLiteral("IDS_OPTIONSREFUSED"),
                                        QStringLiteral("The project options record of %s cannot be read: %s The options stay "
                                                       "unchanged in the file, and the project cannot be calculated until "
                                                       "they can be read."),
                                        {QDir::toNativeSeparators(recordSource_), VersionErrorText(version)}),
                           MessageBoxFlags::IconWarning);
        return false;
    }
    if (version < FirstUtf8Version) s.SetAnsiStrings(true);
    readRecordBody(s, version);
    // The flag is cleared after the whole body was read, so an exception from the body does not
    // lift an earlier refusal.
    recordRefused_ = false;
    return true;
}

void TProjektOptions::readRecordBody(MyMemoryStream& s, int16_t version) {
    // Everything is read into a copy, which replaces this object's record part only when the whole
    // record was read.
    std::vector<TOperatingMode> modes;
    std::vector<TTemperatureSymbol> symbols;
    float floats[7];
    // The current values are the starting point, so a missing or short floats chunk leaves the
    // rest alone: a chunk of 20 bytes sets indexes 0 to 4, while 5 and 6 keep what they had.
    for (int i = 0; i < 7; ++i) floats[i] = FloatAt(i);
    MyMemoryStream kept;
    for (;;) {
        const int16_t tag = ReadChunkTag(s);
        if (tag == EndTag) break;
        const uint16_t length = ReadChunkLength(s);
        // Each case reads from its own payload and not from s, so bytes a case leaves unread do
        // not shift the position of the next tag.
        MyMemoryStream payload = TakeChunkPayload(s, length);
        switch (tag) {
        case ModeChunk: {
            TOperatingMode mode;
            mode.LoadFromStream(payload, version);
            modes.push_back(std::move(mode));
            break;
        }
        case FloatsChunk:
            // pOut and then as many standard temperatures as the chunk holds whole floats.
            for (int i = 0; i < 7 && payload.Remaining() >= 4; ++i) ReadLong(payload, floats[i]);
            break;
        case SymbolChunk: {
            TTemperatureSymbol symbol;
            symbol.LoadFromStream(payload, version);
            symbols.push_back(std::move(symbol));
            break;
        }
        default:
            WriteShort(kept, tag);
            // The cast keeps the 16 bits: a length of 40000 is written as -25536 and comes back as
            // 40000 when read as unsigned.
            WriteShort(kept, static_cast<int16_t>(length));
            kept.Write(payload.Data());
            break;
        }
    }
    // From here on the members change. Both lists are replaced even when the record held no such
    // chunks, so old modes and symbols do not survive a load.
    OperatingModes = std::move(modes);
    TemperatureSymbols = std::move(symbols);
    for (int i = 0; i < 7; ++i) FloatAt(i) = floats[i];
    KeptChunks = kept.Data();
}

bool TProjektOptions::LoadFromProject(TDataModuleForm* store) {
    // No store or no stored options is not an error: the object keeps its values and the caller
    // gets true. A successful find also selects the entry that ReadTable then reads.
    if (!store || !store->FindFirstTable(RecordKind, 0)) return true;
    MyMemoryStream s;
    store->ReadTable(s);
    recordSource_ = store->GetFileName();
    const bool loaded = LoadFromRecord(s.Data());
    recordSource_.clear();
    // The file name is kept apart from recordSource_, which was just cleared, because
    // CalculationRefusal may need it long after loading.
    if (recordRefused_) refusedSource_ = store->GetFileName();
    return loaded;
}

QString TProjektOptions::CalculationRefusal() const {
    // An empty string means that nothing stands against calculating; any other result is the text
    // to show.
    if (!recordRefused_) return {};
    // text keys: IDS_OPTIONSREFUSEDCALC
    return PlatformText(QStringLiteral("IDS_OPTIONSREFUSEDCALC"),
                        QStringLiteral("The project is not calculated: the project options record of %s (version %s) "
                                       "could not be read, and calculating with default options instead of the "
                                       "project's would give wrong results."),
                        {QDir::toNativeSeparators(refusedSource_), QString::number(refusedVersion_)});
}

bool TProjektOptions::SaveToProject(TDataModuleForm* store, bool ownStep) {
    if (!store) return false;
    if (recordRefused_) {
        // The stored record comes from a program this one does not understand; keep it.
        ShowMessageBox(LangText(QStringLiteral("IDS_OPTIONSNOTSAVED")), MessageBoxFlags::IconWarning);
        return false;
    }
    return WriteRecordEntry(*store, RecordKind, QString(), SaveToRecord(), ownStep,
                            LangText(QStringLiteral("IDS_SSSAVEPROJEKTOPTIONS")));
}

namespace {
// The attribute names of the pressure and the six standard temperatures (FloatAt's order).
const char* const kFloatAttributes[] = {"pOut", "tOut", "tHeatedRoom", "tNotHeatedRoom", "tStaircase", "tChimney",
                                        "tTunnel"};
}  // namespace

void TProjektOptions::ReadXML(const QDomElement& element) {
    // The bound is inclusive because the pressure comes before the temperatures: index 0 is pOut,
    // and 1 to StandardTemperatureCount are the temperatures.
    for (int i = 0; i <= StandardTemperatureCount; ++i)
        ReadXmlFloat(element, QLatin1String(kFloatAttributes[i]), FloatAt(i));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        if (name == QLatin1String("Producer")) {
            ProducerStruct.ReadXML(child);
        } else if (name == QLatin1String("Consumer")) {
            ConsumerStruct.ReadXML(child);
        } else if (name == QLatin1String("NormalSection")) {
            NormalSectionStruct.ReadXML(child);
        } else if (name == QLatin1String("OperatingMode")) {
            TOperatingMode mode;
            mode.ReadXML(child);
            // Two modes of one name or one id would make sections refer to the wrong mode.
            const bool nameUsed = std::any_of(OperatingModes.begin(), OperatingModes.end(),
                                              [&mode](const TOperatingMode& m) { return m.Name == mode.Name; });
            if (nameUsed) {
                TOperatingMode* present = nullptr;
                for (TOperatingMode& m : OperatingModes)
                    if (m.Name == mode.Name && !present) present = &m;
                // Of a mode already present, just the temperatures are taken over, and those only
                // if the element lists some. The id in the element is ignored, so sections that
                // refer to the present id stay valid.
                if (present && child.firstChildElement(QStringLiteral("TemperatureSymbol")).isElement())
                    present->Temperatures = mode.Temperatures;
                continue;
            }
            // This is reached for new names. An id below 1 or already in use is replaced by a free
            // one, while a usable id is kept as written.
            if (mode.ID < 1 || FindOperatingMode(mode.ID)) mode.ID = NewOperatingModeId();
            OperatingModes.push_back(std::move(mode));
        } else if (name == QLatin1String("TemperatureSymbol")) {
            TTemperatureSymbol symbol;
            symbol.ReadXML(child);
            // A symbol of a present name takes the new value: two of one name would hide the second.
            auto present = std::find_if(TemperatureSymbols.begin(), TemperatureSymbols.end(),
                                        [&symbol](const TTemperatureSymbol& t) { return t.Name == symbol.Name; });
            if (present != TemperatureSymbols.end())
                present->Value = symbol.Value;
            else
                TemperatureSymbols.push_back(std::move(symbol));
        }
    }
}

void TProjektOptions::WriteXML(QXmlStreamWriter& writer, bool whole) const {
    writer.writeStartElement(QStringLiteral("ProjektOptions"));
    // The pressure, the standard temperatures and the temperatures of the modes depend on this
    // flag; the hydraulic settings, the modes' names and ids and the free symbols are written
    // either way.
    if (whole)
        for (int i = 0; i <= StandardTemperatureCount; ++i)
            writer.writeAttribute(QLatin1String(kFloatAttributes[i]), XmlNumber(FloatAt(i)));
    ProducerStruct.WriteXML(QStringLiteral("Producer"), writer);
    ConsumerStruct.WriteXML(QStringLiteral("Consumer"), writer);
    NormalSectionStruct.WriteXML(QStringLiteral("NormalSection"), writer);
    for (const TOperatingMode& mode : OperatingModes) mode.WriteXML(writer, whole);
    for (const TTemperatureSymbol& symbol : TemperatureSymbols) symbol.WriteXML(writer);
    writer.writeEndElement();
}

void TProjektOptions::ReadSettingsFile(const QString& fileName) {
    const QByteArray bytes = ReadWholeFile(fileName, MaxSettingsFileSize);
    // The nesting is checked on the raw bytes before the DOM is built from them, so a file nested
    // too deeply is stopped ahead of the parser.
    CheckXmlNesting(bytes, fileName);
    QDomDocument doc;
    QString error;
    int line = 0;
    int column = 0;
    if (!doc.setContent(bytes, &error, &line, &column)) {
        throw Exception(LangText(QStringLiteral("IDS_XMLFORMATERROR")) + QStringLiteral(": ") + fileName +
                        QStringLiteral(" (") + QString::number(line) + QStringLiteral(":") + QString::number(column) +
                        QStringLiteral(") ") + error);
    }
    const QDomElement root = doc.documentElement();
    // The name of the root element is not tested; what counts are ProjektOptions elements directly
    // below it. Several of them are merged in document order. As parsing is finished by now, a
    // malformed file has changed nothing.
    for (QDomElement child = root.firstChildElement(QStringLiteral("ProjektOptions")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("ProjektOptions")))
        ReadXML(child);
}

QByteArray TProjektOptions::SettingsFileBytes() const {
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    // The options need this enclosing element: ReadSettingsFile looks for ProjektOptions among the
    // children of the root and would not find it as the root itself.
    writer.writeStartElement(QStringLiteral("VistrelProjektSettings"));
    WriteXML(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

// The bytes are complete before SafeWriteFile is called, so an error while building them does not
// touch the file.
void TProjektOptions::WriteSettingsFile(const QString& fileName) const { SafeWriteFile(fileName, SettingsFileBytes()); }

double TProjektOptions::AirDensity(double t) const {
    // Written as a negated comparison so that NaN is refused too: NaN > 0 is false. The second
    // test catches infinity.
    if (!(pOut > 0) || !std::isfinite(pOut)) {
        throw Exception(LangFormat(QStringLiteral("IDS_WRONGOUTDOORPRESSURE"), {FormatGeneral(pOut, 7)}));
    }
    TMedium air;
    air.Name = QStringLiteral("IDS_AIR");
    air.Temperature = static_cast<float>(t);
    // Without the medium the properties would stay those of water: refuse instead of calculating with them.
    if (!air.UpdateMediumProperties()) throw Exception(NoAirMediumMessage());
    // The medium's density is scaled in proportion to the outdoor pressure: at a pOut of 101.3 it
    // stays as it is, and 1.2 at a pOut of 95 becomes about 1.125.
    const double rho = static_cast<double>(air.Density) * pOut / 101.3;
    if (!(rho > 0) || !std::isfinite(rho)) {
        throw Exception(LangFormat(QStringLiteral("IDS_WRONGAIRDENSITY"), {FormatGeneral(t, 7), FormatGeneral(air.Density, 7)}));
    }
    return rho;
}

bool TProjektOptions::FindTemperatureSymbol(const QString& text, float* value) const {
    // The order decides when names clash: a standard temperature wins over a free symbol, and a
    // symbol named "20" wins over the number 20. If nothing matches, false is returned and the
    // caller's value is not written.
    const int k = StandardTemperatureIndex(text);
    if (k >= 0) {
        *value = StandardTemperature(k);
        return true;
    }
    for (const TTemperatureSymbol& symbol : TemperatureSymbols) {
        if (text == symbol.Name) {
            *value = symbol.Value;
            return true;
        }
    }
    try {
        *value = static_cast<float>(StrToValue(text, 0, false));
        return true;
    } catch (const Exception&) {
        // Text that is no number ends here as a plain false, so callers can test any input without
        // handling an exception.
        return false;
    }
}

bool TProjektOptions::ResolveTemperatureSymbol(const QString& text, float* value) const {
    // The same lookup with a message on failure; code that must stay silent calls
    // FindTemperatureSymbol directly.
    if (FindTemperatureSymbol(text, value)) return true;
    ShowMessageBox(LangText(QStringLiteral("IDS_TEMPERATURESYMBOLERROR")) + text, MessageBoxFlags::Ok);
    return false;
}

void TProjektOptions::FillTemperatureSymbolCombo(QStringList& items) const {
    auto add = [&items](const QString& name) {
        // The list is not cleared, so items the caller put in stay in front, and a symbol that
        // shares its name with one of them or with a standard temperature appears once.
        if (!items.contains(name)) items.append(name);
    };
    for (int k = 0; k < StandardTemperatureCount; ++k) add(StandardTemperatureName(k));
    for (const TTemperatureSymbol& symbol : TemperatureSymbols) add(symbol.Name);
}

int16_t TProjektOptions::NewOperatingModeId() const {
    // The result is one above the highest id, and gaps are not filled: ids 1, 2 and 5 give 6, and
    // an empty list gives 1.
    int value = 1;
    for (const TOperatingMode& mode : OperatingModes)
        if (mode.ID >= value) value = mode.ID + 1;
    return static_cast<int16_t>(value);
}

int16_t TProjektOptions::FindOperatingModeId(const QString& name) const {
    for (const TOperatingMode& mode : OperatingModes)
        if (mode.Name == name) return mode.ID;
    return -1;
}

// The pointer leads into the OperatingModes vector, so adding or removing modes or loading a
// record can make it invalid; don't keep it across such calls.
TOperatingMode* TProjektOptions::FindOperatingMode(int16_t id) {
    for (TOperatingMode& mode : OperatingModes)
        if (mode.ID == id) return &mode;
    return nullptr;
}

void CheckTemperatureValue(double t, const QString& field) {
    // Absolute zero itself is accepted. NaN fails the comparison and therefore throws, which a
    // test for t < AbsoluteZero would let through.
    if (t >= AbsoluteZero) return;
    throw Exception(LangFormat(QStringLiteral("IDS_BELOWABSOLUTEZERO"), {field, FormatGeneral(t, 6)}));
}

void CheckBuildingLength(double length, const QString& field) {
    // The limit applies to the magnitude and is itself allowed, so negative lengths within it
    // pass. NaN compares false and throws.
    if (std::fabs(length) <= MaxBuildingLength) return;
    throw Exception(LangFormat(QStringLiteral("IDS_LENGTHOUTOFRANGE"),
                               {field, FormatGeneral(length, 6), FormatGeneral(MaxBuildingLength, 6)}));
}
