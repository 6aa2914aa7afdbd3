// The network graph: loaded sections, edges and the check (see Networkgraf.h).
#include "calc/Networkgraf.h"

#include "calc/Globalerror.h"
#include "calc/Networktree.h"
#include "foundation/Base.h"
#include "foundation/Mymemorystream.h"
#include "platform/Numberformat.h"
#include "project/Dbitem.h"
#include "project/Grouppathdictionary.h"
#include "project/Hydraulic.h"
#include "project/Hydraulictext.h"
#include "project/Myprojektdb.h"
#include "project/Projektoptions.h"
#include "project/Section.h"

#include <optional>
#include <utility>

namespace {
int errorLevel = 0;

const QString EmDash = QString(QChar(0x2014));

// The results of a section that takes no part in the calculation.
void ClearSectionResults(DBItem& item) {
    THydraulic* h = item.GetHydraulic();
    if (!h) return;
    h->Volume = 0;
    h->Power = 0;
    h->TotalPressureLoss = 0;
    h->Resistance = 0;
    h->CalcErrors = 0;
}
}  // namespace

std::deque<TGrafDBItem>& GrafDBItems() {
    static std::deque<TGrafDBItem> items;
    return items;
}

int32_t AddGrafDBItem(DBItem* item, int16_t kind) {
    std::deque<TGrafDBItem>& items = GrafDBItems();
    if (item) {
        std::unique_ptr<DBItem> owned(item);  // freed should the list fail to grow
        TGrafDBItem& entry = items.emplace_back();
        entry.Item = std::move(owned);
        entry.Section = dynamic_cast<TNormalSection*>(item);
        entry.Type = kind;
    }
    return static_cast<int32_t>(items.size()) - 1;
}

TGrafEdge* LiveGrafEdge(const void* extra) {
    if (!extra) return nullptr;
    for (TGrafDBItem& entry : GrafDBItems())
        if (&entry.MessageEdge == extra) return &entry.MessageEdge;
    return nullptr;
}

TGrafEdge* LoadedSectionEdge(int16_t type, int32_t key, const QString& name) {
    for (TGrafDBItem& entry : GrafDBItems()) {
        const Reference& ref = entry.MessageEdge.SectionRef;
        if (entry.Item && ref.type == uint16_t(type) && ref.key == key && ref.name == name) return &entry.MessageEdge;
    }
    return nullptr;
}

int ErrorLevel() { return errorLevel; }

void RaiseErrorLevel(int level) {
    if (level == 0 || level > errorLevel) errorLevel = level;
}

void AddSectionMessage(int code, const TGrafEdge& edge, const QString& comment, int16_t flag,
                       const TDataModuleForm* store) {
    const Reference& ref = edge.SectionRef;
    // The group names joined by backslashes, without the one the store's path ends in ("Földszint").
    QString path = store ? store->GetGroupPath(TNormalSection::GroupKind, ref.key, QStringLiteral("\\")) : QString();
    if (path.endsWith(QLatin1Char('\\'))) path.chop(1);
    void* extra = nullptr;
    if (flag == 0 && edge.ItemIndex >= 0 && edge.ItemIndex < static_cast<int32_t>(GrafDBItems().size()))
        extra = &GrafDBItems()[edge.ItemIndex].MessageEdge;
    TGlobalMessages::Instance().AddError(code, static_cast<int16_t>(ref.type), ref.key, ref.name, path, comment,
                                         flag, extra);
}

// ---- edge operations ----

void SetSectionEnds(const TGrafEdge& edge, TGrafEdgeEnds& ends) {
    const TGrafDBItem* entry = edge.Entry();
    if (!entry) return;
    if (const TNormalSection* section = entry->Section) {
        ends.LevelHeight[0] = section->LevelHeight1;
        ends.LevelHeight[1] = section->LevelHeight2;
    }
    ends.Element = entry->Item ? entry->Item->GetHydraulic() : nullptr;
}

TGrafDBItem* TGrafEdge::Entry() const {
    std::deque<TGrafDBItem>& items = GrafDBItems();
    if (ItemIndex < 0 || ItemIndex >= static_cast<int32_t>(items.size())) return nullptr;
    return &items[ItemIndex];
}

DBItem* TGrafEdge::Item() const {
    const TGrafDBItem* entry = Entry();
    return entry ? entry->Item.get() : nullptr;
}

TNormalSection* TGrafEdge::Section() const {
    const TGrafDBItem* entry = Entry();
    return entry ? entry->Section : nullptr;
}

THydraulic* TGrafEdge::GetHydraulic() const {
    const TGrafDBItem* entry = Entry();
    return entry && entry->Item ? entry->Item->GetHydraulic() : nullptr;
}

QString TGrafEdge::SectionName() const {
    DBItem* item = Item();
    return item ? item->GetName() : QString();
}

QString TGrafEdge::Description() const {
    if (ItemIndex < 0) return QString();
    if (const TNormalSection* section = Section(); section && !section->Comment.isEmpty()) return section->Comment;
    const THydraulic* h = GetHydraulic();
    return h ? GetEndPointsText(*h) : QString();
}

QString TGrafEdge::DisplayName() const {
    return SectionName() + QStringLiteral(" # ") + EndNames[0] + EmDash + EndNames[1];
}

bool TGrafEdge::MatchesName(const QString& text) const {
    const QString head = SectionName() + QStringLiteral(" # ");
    for (const QString& separator : {EmDash, QStringLiteral("-")}) {
        if (text == head + EndNames[0] + separator + EndNames[1]) return true;
        if (text == head + EndNames[1] + separator + EndNames[0]) return true;
    }
    return false;
}

QString TGrafEdge::LabelText(int index, bool withUnit) const {
    if (index == 6) return Description();
    const THydraulic* h = GetHydraulic();
    return h ? GetValueText(*h, index, withUnit) : QString();
}

float TGrafEdge::CalcFinalLoss(const AirDensitySource& air) const {
    THydraulic* h = GetHydraulic();
    if (!h) return 0;
    h->CalcSectionLoss(THydraulic::FlagsReset, false, QString(), air);
    h->CalcSectionLoss(THydraulic::FlagsPressures, true, QString(), air);
    return h->GetPressureLoss();
}

void TGrafEdge::AddCalcErrors(const TDataModuleForm* store) const {
    const THydraulic* h = GetHydraulic();
    // Most edges have no error: their description is not built at all.
    if (!h || h->CalcErrors == 0) return;
    void* extra = ItemIndex >= 0 ? &GrafDBItems()[ItemIndex].MessageEdge : nullptr;
    h->AddCalcErrors(static_cast<int16_t>(SectionRef.type), SectionRef.key, SectionRef.name, 0, Description(), extra,
                     store, &TGlobalMessages::Instance());
}

void TGrafEdge::CheckLevelHeight(float& pointHeight, int end, const TDataModuleForm* store) const {
    if (const TNormalSection* section = Section())
        TakeLevelHeight(end == 0 ? section->LevelHeight1 : section->LevelHeight2, pointHeight, store);
}

void TGrafEdge::ReportLevelConflict(float sectionHeight, float pointHeight, const TDataModuleForm* store) const {
    AddSectionMessage(GlobalErrorCode::LevelConflict, *this,
                      FormatGeneral(sectionHeight, 6) + QStringLiteral("<>") + FormatGeneral(pointHeight, 6), 0, store);
    RaiseErrorLevel(1);
}

bool TGrafEdge::EditSection(QObject* owner) const {
    TNormalSection* section = Section();
    if (!section) return false;
    TNormalSection copy(*section);
    if (!copy.Modify(owner)) return false;
    *section = copy;
    return true;
}

// ---- the graph ----

TNetworkGraf::TNetworkGraf() {
    for (auto& tree : Trees) tree = std::make_unique<TNetworkTree>();
}

TNetworkGraf::~TNetworkGraf() = default;

void TNetworkGraf::ClearGrafDBItems() { GrafDBItems().clear(); }

bool TNetworkGraf::Check(const QString& rootName, const QStringList& excluded, TDataModuleForm* store,
                         const TProjektOptions* options) {
    for (auto& tree : Trees) tree = std::make_unique<TNetworkTree>();
    TNetworkTree& tree = *Trees[0];
    tree.RootName = rootName;
    Edges.clear();
    EndKeys.Clear();
    EdgeEnds.clear();
    LeftOut.clear();
    BuildEdges(TNormalSection::GroupKind, TNormalSection::ItemKind, excluded, store, options);
    tree.BuildTree(Edges, std::move(EdgeEnds), std::move(EndKeys), 0, store);
    EdgeEnds.clear();

    // A connection point that no section ends at is one message naming it, not a dead end at the root
    // and every section unreached.
    if (tree.Points.size() == 1 && tree.Chords.empty()) {
        TGlobalMessages::Instance().AddError(GlobalErrorCode::RootNotInNetwork, TDataModuleForm::KindPoint, 0,
                                             rootName, QString(), QString(), 3, nullptr);
        RaiseErrorLevel(1);
        return true;
    }

    // Dead ends: a childless point that ends no chord cannot carry a loop flow. The root is tested too.
    for (size_t i = 0; i < tree.Points.size(); ++i) {
        const TGrafNode& point = tree.Points[i];
        if (!point.Children.empty()) continue;
        if (tree.IsLoopEndPoint(static_cast<int>(i))) continue;
        AddSectionMessage(GlobalErrorCode::DeadEnd, point.Edge, point.Edge.Description(), 3, store);
        RaiseErrorLevel(1);
    }
    // Sections that no path reaches are reported; the calculation runs on the part that the tree reaches.
    for (const TGrafEdge& edge : Edges)
        AddSectionMessage(GlobalErrorCode::Unreached, edge, edge.Description(), 3, store);
    return true;
}

void TNetworkGraf::BuildEdges(int16_t groupKind, int16_t itemKind, const QStringList& excluded,
                              TDataModuleForm* store, const TProjektOptions* options) {
    if (!store) return;
    const TGroupPathDictionary dictionary(groupKind, store);
    std::vector<Reference> entries;
    std::vector<size_t> positions;
    store->ListTables(itemKind, entries, &positions);
    Edges.reserve(Edges.size() + entries.size());
    EdgeEnds.reserve(EdgeEnds.size() + entries.size());
    const QSet<QString> excludedSet(excluded.begin(), excluded.end());
    // The sections of a building share a few temperature symbols: each is resolved once per check.
    QHash<QString, std::optional<float>> temperatures;
    QString lastSymbol;
    std::optional<float> lastTemperature;
    bool lastSymbolKnown = false;
    const TPathMacroTexts macros = TPathMacroTexts::Current();
    // Point names, device names and temperature symbols repeat from section to section: each distinct
    // text is decoded once and shared.
    ItemStringPool texts;

    for (size_t i = 0; i < entries.size(); ++i) {
        const Reference& ref = entries[i];
        if (!store->SelectListed(positions[i], ref)) continue;
        if (itemKind != TNormalSection::ItemKind) continue;
        std::unique_ptr<DBItem> section = std::make_unique<TNormalSection>();
        const TPathDictionaryItem* group = dictionary.Find(ref.key);
        section->SetNameAndId(ref.name, store->CurrentId());
        section->SetGroup(group ? group->group.name : QString(), ref.key);
        section->LoadNewFromProject(*store, &texts);
        section->NormalizeConnectionNames();
        section->SetPathMacros(group ? group->FullPath() : QString(), group ? group->path : QString());
        THydraulic* h = section->GetHydraulic();
        bool temperatureKnown = true;
        if (options) {
            // Neighbouring sections mostly share their symbol: the last one is compared before the table.
            if (!lastSymbolKnown || h->TemperatureSymbol != lastSymbol) {
                auto known = temperatures.constFind(h->TemperatureSymbol);
                if (known == temperatures.constEnd()) {
                    float value = 0;
                    std::optional<float> found;
                    if (options->FindTemperatureSymbol(h->TemperatureSymbol, &value)) found = value;
                    known = temperatures.insert(h->TemperatureSymbol, found);
                }
                lastSymbol = h->TemperatureSymbol;
                lastTemperature = *known;
                lastSymbolKnown = true;
            }
            temperatureKnown = lastTemperature.has_value();
            if (temperatureKnown) h->Temperature = *lastTemperature;
        }
        QString end0, end1;
        h->GetEndPointNames(end0, end1, macros);

        // A sealed opening passes no air: like a closed element it is no path of the network.
        if (h->Closed == 0 && !h->IsSealed() && AddEdge(section.get(), end0, end1, ref, excludedSet, store)) {
            DBItem* loaded = section.release();  // the loaded-section list owns it now
            if (!temperatureKnown) {
                // The calculation would go on with a stale temperature: the check fails instead, naming the
                // section and its symbol.
                const TGrafEdge& edge = GrafDBItems().back().MessageEdge;  // AddEdge appended the section
                if (edge.Item() == loaded)
                    AddSectionMessage(GlobalErrorCode::UnknownTemperature, edge, h->TemperatureSymbol, 3, store);
                RaiseErrorLevel(1);
            }
            continue;
        }
        ClearSectionResults(*section);
        LeftOut.push_back(std::move(section));
    }
}

bool TNetworkGraf::AddEdge(DBItem* section, const QString& end0, const QString& end1, const Reference& ref,
                           const QSet<QString>& excluded, const TDataModuleForm* store) {
    if (!excluded.isEmpty() && (excluded.contains(end0) || excluded.contains(end1))) return false;
    if (!section) return false;
    // The edge is made where the loaded section keeps it as its message edge.
    const int32_t index = AddGrafDBItem(section, static_cast<int16_t>(ref.type));
    TGrafEdge& edge = GrafDBItems()[index].MessageEdge;
    edge.SectionRef = ref;
    edge.ItemIndex = index;
    edge.EndNames[0] = end0;
    edge.EndNames[1] = end1;
    // The ends are compared as the tree compares them, so that "A" and "A " never make a point its own
    // neighbour; their key numbers go on to the tree.
    const int32_t key0 = EndKeys.AddPointName(end0), key1 = EndKeys.AddPointName(end1);
    if (key0 == 0 || key1 == 0) {
        // A section without both end points joins nothing: it is named, and the check fails.
        AddSectionMessage(GlobalErrorCode::MissingEndPoint, edge, edge.Description(), 3, store);
        RaiseErrorLevel(1);
    } else if (key0 == key1) {
        AddSectionMessage(GlobalErrorCode::EqualEnds, edge, edge.Description(), 3, store);
        RaiseErrorLevel(1);
    } else {
        TGrafEdgeEnds ends;
        ends.Key[0] = key0;
        ends.Key[1] = key1;
        SetSectionEnds(edge, ends);
        EdgeEnds.push_back(ends);
        Edges.push_back(edge);  // a copy: edge is the loaded section's message edge
    }
    return true;
}

float TNetworkGraf::PressureDifference(const QString& name1, const QString& name2) const {
    float p1 = 0, p2 = 0;
    int tree1 = 0, tree2 = 0;
    for (int t = 0; t < TreeCount; ++t) {
        for (const TGrafNode& point : Trees[t]->Points) {
            const QString key = point.NameKey();
            if (key == name1) {
                p1 = point.ShownPressure;
                tree1 = t;
            }
            if (key == name2) {
                p2 = point.ShownPressure;
                tree2 = t;
            }
        }
    }
    return tree1 == tree2 ? std::fabs(p1 - p2) : 0.0f;
}

QStringList TNetworkGraf::NodeNames() const {
    QStringList names;
    for (const auto& tree : Trees) names += tree->NodeNames();
    return names;
}
