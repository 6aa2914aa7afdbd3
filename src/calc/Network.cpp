// The network object: record, XML, check, calculation and stored results (see Network.h).
#include "calc/Network.h"

#include "calc/Globalerror.h"
#include "calc/Networklog.h"
#include "calc/Networksolver.h"
#include "calc/Networktree.h"
#include "devicedb/Dbcachemap.h"
#include "foundation/Arithmetic.h"
#include "foundation/Base.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/Numberformat.h"
#include "platform/Registry.h"
#include "project/Airdensity.h"
#include "project/Calcservices.h"
#include "foundation/Chunkreader.h"
#include "project/Dbitem.h"
#include "project/Hydraulic.h"
#include "project/Myprojektdb.h"
#include "project/Projectmessages.h"
#include "project/Projektoptions.h"
#include "project/Section.h"

#include <QDomElement>
#include <QFile>
#include <QHash>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace {
// Tags on two levels. A stored record is its version, a block tagged 0 that wraps the body, then
// 1; inside the body come the chunks 401 and 402, then 400. The end tags 1 and 400 stand alone,
// with no length after them, so a reader must test for them before it reads a length.
constexpr int16_t BodyBlockTag = 0, RecordEndTag = 1;
constexpr int16_t PointsChunkTag = 401, OptionsChunkTag = 402, BodyEndTag = 400;

// The air density at a temperature, and the air properties of the duct pieces, asked once per temperature
// during one calculation: every section is evaluated many times, and neither changes while the calculation
// runs, so the device database is not consulted again for them.
class CachedAirDensity : public AirDensitySource {
public:
    // Keeps a reference only: the base source must outlive this object.
    explicit CachedAirDensity(const AirDensitySource& base) : base_(base) {}
    double AirDensity(double t) const override {
        // Most sections share one temperature: the last answer is kept in front of the table. Only a finite
        // temperature is ever kept there.
        if (haveLast_ && t == lastTemperature_) return lastDensity_;
        return lookUp(t);
    }

    void PieceAirProperties(double t, float& density, float& viscosity) const override {
        // A NaN never equals itself, so as a key it would never be found again and each call would
        // add another entry; non-finite temperatures go straight to the base source.
        if (!std::isfinite(t)) return base_.PieceAirProperties(t, density, viscosity);
        const auto it = pieceCache_.constFind(t);
        if (it != pieceCache_.constEnd()) {
            density = it->first;
            viscosity = it->second;
            return;
        }
        base_.PieceAirProperties(t, density, viscosity);
        pieceCache_.insert(t, {density, viscosity});
    }

private:
    // Out of line, so that the answer kept in front costs no more than its comparison.
    [[gnu::noinline]] double lookUp(double t) const {
        // Returns before the last answer is touched, so a stray non-finite temperature does not
        // displace the one kept in front.
        if (!std::isfinite(t)) return base_.AirDensity(t);
        const auto it = cache_.constFind(t);
        const double rho = it != cache_.constEnd() ? *it : base_.AirDensity(t);
        if (it == cache_.constEnd()) cache_.insert(t, rho);
        lastTemperature_ = t;
        lastDensity_ = rho;
        haveLast_ = true;
        return rho;
    }

    const AirDensitySource& base_;
    // Mutable because the look-ups are const yet fill them. No lock guards them, so one object
    // belongs to one thread.
    mutable QHash<double, double> cache_;
    mutable QHash<double, std::pair<float, float>> pieceCache_;
    mutable bool haveLast_ = false;
    mutable double lastTemperature_ = 0, lastDensity_ = 0;
};

// The log switches and the log file of one calculation; both are off again when it ends, also by an
// exception.
class CalcLogSession {
public:
    CalcLogSession(int flags, const QString& fileName) {
        if (flags != 0) {
            file_.setFileName(fileName);
            if (!fileName.isEmpty() && file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                CalcLog().Stream = &file_;
            } else {
                // Without its log the calculation runs all the same.
                ShowMessageBox(LangFormat(QStringLiteral("IDS_CALCLOGERROR"), {fileName}), MessageBoxFlags::IconWarning);
            }
        }
        // Set even when the file could not be opened: non-zero flags alone do not prove that there
        // is a stream to write to.
        CalcLog().Flags = flags;
    }
    ~CalcLogSession() {
        CalcLog().Flags = 0;
        // The stream is detached before the file closes, so the shared log never points to a
        // closed or destroyed file.
        CalcLog().Stream = nullptr;
        if (file_.isOpen()) file_.close();
    }
    CalcLogSession(const CalcLogSession&) = delete;
    CalcLogSession& operator=(const CalcLogSession&) = delete;

private:
    QFile file_;
};

// The messages that a calculation produces: the elements' errors and the solver's faults. The check's
// messages (codes 4 to 7) stay.
bool IsCalculationMessage(int code) {
    // The elements' errors are four consecutive codes, HydraulicFirst to HydraulicFirst + 3.
    return (code >= GlobalErrorCode::HydraulicFirst && code < GlobalErrorCode::HydraulicFirst + 4) ||
           code == CalcMessageCode::SingularMatrix || code == CalcMessageCode::NonFinite ||
           code == CalcMessageCode::NotConverged;
}

// Zeroes results only. Inputs in the same object, such as Temperature, must stay, since the next
// calculation reads them. Items without hydraulic data are passed over.
void ClearLoadedResults(DBItem& item) {
    THydraulic* h = item.GetHydraulic();
    if (!h) return;
    h->Volume = 0;
    h->Power = 0;
    h->TotalPressureLoss = 0;
    h->Resistance = 0;
    h->CalcErrors = 0;
}

// Reads the fields in exactly the order in which SaveToStream writes them; a change to one needs
// the same change in the other. Names are appended, so s should come in with an empty list, as it
// does from both loaders.
void ReadPointsChunk(MyMemoryStream& chunk, TNetworkSettings& s) {
    for (TConnectionPoint& point : s.ConnectionPoints)
        if (!point.LoadFromStream(chunk, TConnectionPoint::RecordVersion)) RaiseDataReadError();
    ReadLong(chunk, s.PressureOrigin1);
    ReadLong(chunk, s.PressureOrigin2);
    for (int32_t& value : s.Reserved) ReadLong(chunk, value);
    int16_t count = 0;
    ReadShort(chunk, count);
    // A count of zero or below reads no names.
    for (int16_t i = 0; i < count; ++i) {
        QString name;
        ReadItemString(chunk, name);
        s.ExcludedNames << name;
    }
}
}  // namespace

// Fills settings chunk by chunk, so an exception midway leaves it half read. Callers therefore
// pass a local object and copy it over only after success.
bool ReadNetworkBody(MyMemoryStream& stream, int16_t version, TNetworkSettings& settings) {
    if (version != TNetwork::RecordVersion && version != TNetwork::OldRecordVersion) {
        ShowVersionError(version);
        return false;
    }
    for (;;) {
        const int16_t tag = ReadChunkTag(stream);
        if (tag == BodyEndTag) return true;
        // The payload is taken before the tag is examined, so a chunk with an unknown tag is
        // skipped whole and reading goes on at the next tag.
        MyMemoryStream chunk = TakeChunkPayload(stream, ReadChunkLength(stream));
        if (tag == PointsChunkTag) {
            ReadPointsChunk(chunk, settings);
        } else if (tag == OptionsChunkTag) {
            ReadShort(chunk, settings.Options);
        }
    }
}

TNetwork::TNetwork() {
    for (TConnectionPoint& point : ConnectionPoints) point.Clear();
}

TNetwork::~TNetwork() = default;

// Only the addresses are kept, so the objects must stay alive while the network uses them. A null
// store or options falls back to the open project at each use, not once here.
void TNetwork::SetProject(TDataModuleForm* store, const TProjektOptions* options, const AirDensitySource* air) {
    store_ = store;
    options_ = options;
    air_ = air;
}

TDataModuleForm* TNetwork::Store() const { return store_ ? store_ : OpenProjectStore(); }

const TProjektOptions* TNetwork::ProjectOptions() const { return options_ ? options_ : CurrentProjektOptions; }

// The source set by SetProject comes first, then the project options, which are themselves an air
// source. With neither there is no density to calculate with, hence the exception.
const AirDensitySource& TNetwork::AirSource() const {
    if (air_) return *air_;
    if (const TProjektOptions* options = ProjectOptions()) return *options;
    throw Exception(LangText(QStringLiteral("IDS_NOPROJEKTOPTIONS")));
}

// ---- record ----

bool TNetwork::LoadFromProject(TDataModuleForm* store) {
    // A project without a network record, or with an empty one, is no failure: the present
    // settings simply stay.
    if (!store || !store->FindFirstTable(RecordKind, 0)) return true;
    MyMemoryStream stream;
    store->ReadTable(stream);
    if (stream.Size() == 0) return true;
    stream.Seek(0);
    try {
        int16_t version = 0;
        ReadShort(stream, version);
        // Must come before any string is read. It is set for every lower version, but the test
        // below lets only OldRecordVersion go on.
        if (version < RecordVersion) stream.SetAnsiStrings(true);
        if (version != RecordVersion && version != OldRecordVersion) {
            ShowVersionError(version);
            return false;
        }
        TNetworkSettings loaded;
        for (;;) {
            const int16_t tag = ReadChunkTag(stream);
            if (tag == RecordEndTag) break;
            MyMemoryStream block = TakeChunkPayload(stream, ReadChunkLength(stream));
            if (tag == BodyBlockTag && !ReadNetworkBody(block, version, loaded)) return false;
        }
        // Assigns the settings part alone; the graph, the project pointers and the check state of
        // this object are untouched.
        static_cast<TNetworkSettings&>(*this) = loaded;
        return true;
    } catch (...) {
        return false;
    }
}

// Unlike LoadFromProject, this lets a read error pass to the caller as an exception; the settings
// are unchanged in that case too.
bool TNetwork::LoadFromStream(MyMemoryStream& stream, int16_t version) {
    TNetworkSettings loaded;
    if (!ReadNetworkBody(stream, version, loaded)) return false;
    static_cast<TNetworkSettings&>(*this) = loaded;
    return true;
}

bool TNetwork::SaveToStream(MyMemoryStream& stream) const {
    int chunk = BeginChunk(stream, PointsChunkTag);
    for (const TConnectionPoint& point : ConnectionPoints) point.SaveToStream(stream);
    WriteLong(stream, PressureOrigin1);
    WriteLong(stream, PressureOrigin2);
    for (const int32_t value : Reserved) WriteLong(stream, value);
    // The count is stored in 16 signed bits. Without the limit 40000 names would be written as
    // -25536 and read back as none; with it the first 32767 are kept.
    const int16_t count = static_cast<int16_t>(std::min<qsizetype>(ExcludedNames.size(), INT16_MAX));
    WriteShort(stream, count);
    for (int16_t i = 0; i < count; ++i) WriteItemString(stream, ExcludedNames[i]);
    EndChunk(stream, chunk);
    chunk = BeginChunk(stream, OptionsChunkTag);
    WriteShort(stream, Options);
    EndChunk(stream, chunk);
    WriteShort(stream, BodyEndTag);
    return true;
}

// The record is built completely in memory first, so a failure while building it leaves the stored
// one as it was.
bool TNetwork::SaveToProject(TDataModuleForm* store) const {
    if (!store) return false;
    MyMemoryStream stream;
    try {
        WriteShort(stream, RecordVersion);
        const int block = BeginChunk(stream, BodyBlockTag);
        SaveToStream(stream);
        // A body beyond the 16-bit block length could not be read back: refuse it instead of storing it.
        if (stream.Size() - block - 2 > 0xFFFF) return false;
        EndChunk(stream, block);
        WriteShort(stream, RecordEndTag);
    } catch (...) {
        return false;
    }
    if (!store->FindFirstTable(RecordKind, 0)) store->CreateTableItem(RecordKind, 0, QStringLiteral("Network"));
    store->Edit();
    store->WriteTable(stream);
    store->Post();
    return true;
}

// ---- XML ----

void TNetwork::WriteXML(QXmlStreamWriter& writer) const {
    writer.writeStartElement(QStringLiteral("Network"));
    writer.writeAttribute(QStringLiteral("PressureOrigin1"), FormatGeneral(PressureOrigin1, 7));
    writer.writeAttribute(QStringLiteral("PressureOrigin2"), FormatGeneral(PressureOrigin2, 7));
    writer.writeAttribute(QStringLiteral("Options"), QString::number(Options));
    ConnectionPoints[0].WriteXML(writer, 0);
    ConnectionPoints[1].WriteXML(writer, 1);
    for (const QString& name : ExcludedNames)
        writer.writeTextElement(QStringLiteral("DisabledConnectionName"), EscapeText(name));
    writer.writeEndElement();
}

bool TNetwork::ReadXML(const QDomElement& network) {
    // Starts from the present settings, so a connection point that the XML does not mention keeps
    // its values.
    TNetworkSettings read = *this;
    ReadXmlFloat(network, QStringLiteral("PressureOrigin1"), read.PressureOrigin1);
    ReadXmlFloat(network, QStringLiteral("PressureOrigin2"), read.PressureOrigin2);
    ReadXmlShort(network, QStringLiteral("Options"), read.Options);
    for (QDomElement child = network.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("ConnectionPoint")) {
            int32_t index = -1;
            ReadXmlInt(child, QStringLiteral("Index"), index);
            // Any other index would reach outside the two points, so such an element is ignored.
            if (index == 0 || index == 1) read.ConnectionPoints[index].ReadXML(child);
        } else if (child.tagName() == QLatin1String("DisabledConnectionName")) {
            read.ExcludedNames << UnescapeText(child.text());
        }
    }
    static_cast<TNetworkSettings&>(*this) = read;
    return true;
}

// ---- check, calculation, results ----

bool TNetwork::Check() {
    TNetworkGraf::ClearGrafDBItems();
    TDBCacheBase::ClearAll();
    TGlobalMessages::Instance().Clear();
    RaiseErrorLevel(0);
    // Cleared before the graph is checked: if Graf.Check throws, Calculate and StoreResults still
    // refuse to run.
    checkPassed_ = calculated_ = false;
    Graf.Check(ConnectionPoints[0].GetName(), ExcludedNames, Store(), ProjectOptions());
    checkPassed_ = ErrorLevel() == 0;
    return checkPassed_;
}

// The densities are dropped on purpose. A source that throws for some section's temperature does
// so here, before the log file is opened and Solve wipes the old results; the answers also fill
// the cache.
void TNetwork::CheckAirDensity(const AirDensitySource& air) const {
    for (const TGrafDBItem& entry : GrafDBItems())
        if (const THydraulic* h = entry.Item ? entry.Item->GetHydraulic() : nullptr) air.AirDensity(h->Temperature);
}

bool TNetwork::Calculate() {
    // A network the check refused has no tree to solve, and its sections must not receive results.
    if (!checkPassed_) return false;
    calculated_ = false;
    CalcLog().Flags = 0;
    const int flags = ReadCalcLogFlags();
    // Used as they stand unless the DEBUG key holds its own values.
    float relaxation = 1;
    int32_t countMax = 0;
    Registry registry;
    if (OpenProgramKey(registry) && registry.OpenKey(QStringLiteral("DEBUG"), true)) {
        if (const auto text = registry.ReadStringIfExists(QStringLiteral("RelaxationValue")))
            relaxation = StrToValue(*text, 0, false);
        if (registry.ValueExists(QStringLiteral("CountMax"))) countMax = registry.ReadInteger(QStringLiteral("CountMax"));
    }

    const CachedAirDensity air(AirSource());
    CheckAirDensity(air);

    TDataModuleForm* store = Store();
    // The suffix is appended, not exchanged: a store file net.abc logs to net.abc.log. The session
    // lives until the function returns, so Solve and ReportErrors both run with the log on.
    const CalcLogSession log(flags, store ? store->GetFileName() + QStringLiteral(".log") : QString());
    TCalcRun run(air);
    run.Relaxation = relaxation;
    run.CountMax = countMax;
    run.Store = store;
    Solve(run);
    for (auto& tree : Graf.Trees) tree->ReportErrors(store);
    // Set only at the end, so an exception on the way leaves nothing for StoreResults to store. It
    // does not mean that the solver converged; Converged tells that.
    calculated_ = true;
    return true;
}

// A tree with no solved part counts as converged, so the answer means something only after
// Calculate has returned true.
bool TNetwork::Converged() const {
    for (const auto& tree : Graf.Trees)
        for (const TSubNetworkResult& r : tree->Solved)
            if (r.Result != TSubNetworkResult::Converged) return false;
    return true;
}

void TNetwork::Solve(TCalcRun& run) {
    std::erase_if(TGlobalMessages::Instance().Items,
                  [](const TGlobalErrorItem& item) { return IsCalculationMessage(item.Code); });
    Reserved[0] = Reserved[1] = 0;
    // Every loaded section starts without results: those the tree does not reach keep none of an earlier
    // calculation. The tree edges' elements are among them, so they start without flow and power too.
    for (TGrafDBItem& entry : GrafDBItems())
        if (entry.Item) ClearLoadedResults(*entry.Item);
    // Loops are solved in all trees before pressures are computed in any. The second loop counts
    // because ComputePressures needs the tree's number; every tree starts from the same
    // PressureOrigin1.
    for (auto& tree : Graf.Trees) tree->FindLoops(run);
    for (int t = 0; t < TNetworkGraf::TreeCount; ++t) Graf.Trees[t]->ComputePressures(t, PressureOrigin1, run.Air);
}

bool TNetwork::StoreResults() {
    TDataModuleForm* store = Store();
    if (!calculated_) return false;
    // With no store there is nothing to write, which counts as success.
    if (!store) return true;
    SaveToProject(store);
    auto save = [store](DBItem& item, int16_t kind) {
        // Only records that still exist are written; a section deleted from the project since the
        // check is not created again.
        if (store->FindTable(kind, item.GetGroupKey(), item.GetName())) item.SaveToProject(*store);
    };
    for (TGrafDBItem& entry : GrafDBItems())
        if (entry.Item) save(*entry.Item, entry.Type);
    // These items carry no kind of their own in the list, so all are looked up as normal sections.
    for (auto& item : Graf.LeftOut) save(*item, TNormalSection::ItemKind);
    return true;
}

bool TNetwork::StoreSection(const TGrafEdge& edge) {
    TDataModuleForm* store = Store();
    DBItem* item = edge.Item();
    // The null tests must come first, as the look-up uses both pointers. Unlike StoreResults, this
    // does not ask whether a calculation has run.
    if (!store || !item || !store->FindTable(static_cast<int16_t>(edge.SectionRef.type), item->GetGroupKey(), item->GetName())) return false;
    return item->SaveToProject(*store);
}

float TNetwork::PressureDifference(const QString& name1, const QString& name2) const {
    return Graf.PressureDifference(name1, name2);
}

void TNetwork::CollectUsedMaterials(TUsedMaterial* list) const {
    // Walks the trees only; the sections in Graf.LeftOut are not visited.
    for (const auto& tree : Graf.Trees) tree->CollectUsedMaterials(list);
}
