// Label texts, metafile placeholders and generated layouts of graph views (see Networkgrafview.h).
#include "results/Networkgrafview.h"

#include "calc/Networkgraf.h"
#include "calc/Networktree.h"
#include "foundation/Arithmetic.h"
#include "foundation/Base.h"
#include "project/Grouppathdictionary.h"
#include "project/Hydraulic.h"
#include "project/Myprojektdb.h"
#include "project/Point.h"

#include <algorithm>
#include <cmath>

namespace {
const TGrafEdge* ChordEdge(const TNetworkTree& tree, int j) { return &tree.Chords[size_t(j)].Edge; }
}  // namespace

// Builds the lookup tables once, so that the other methods need no search through the tree. An
// edge is stored as a code whose sign tells its origin: node i's edge as i, from 1 up, and chord j
// as -1 - j, so chord 0 is -1 and chord 2 is -3. The code 0 is never stored.
TGrafLabelIndex::TGrafLabelIndex(const TNetworkTree& tree) : tree_(tree) {
    const QString dash = QString(QChar(0x2014));
    const auto add = [this, &dash](const TGrafEdge& edge, int code) {
        const QString head = edge.SectionName() + QStringLiteral(" # ");
        // Four spellings lead to the same edge: a section name S1 with ends A and B is found as
        // "S1 # A-B" and "S1 # B-A", and as the same two with the long dash.
        for (const QString& separator : {dash, QStringLiteral("-")}) {
            sections_.insert(head + edge.EndNames[0] + separator + edge.EndNames[1], code);
            sections_.insert(head + edge.EndNames[1] + separator + edge.EndNames[0], code);
        }
    };
    // Inserted from the last to the first (a later insert replaces), so that the first edge that accepts an
    // ID is the one kept.
    for (int j = int(tree.Chords.size()) - 1; j >= 0; --j) add(tree.Chords[size_t(j)].Edge, -1 - j);
    // Tree edges go in after the chords and so win when both give the same text, the precedence
    // FindSectionLabelEdge has too. Node 0 is left out, as in the other edge loops here.
    for (int i = tree.NodeCount() - 1; i >= 1; --i) add(tree.GetNode(i).Edge, i);
    // Here node 0 counts. Of several nodes with the same key the lowest index remains, as in the
    // forward search of PointLabelText.
    for (int i = tree.NodeCount() - 1; i >= 0; --i) points_.insert(tree.GetNode(i).NameKey(), i);
}

const TGrafEdge* TGrafLabelIndex::Section(const QString& id, int* node) const {
    const auto it = sections_.constFind(id);
    // The node is 0 both for an unknown ID and for a chord; only the returned pointer tells the
    // two apart.
    if (node) *node = it == sections_.constEnd() || *it < 0 ? 0 : *it;
    if (it == sections_.constEnd()) return nullptr;
    // Undoes the coding of the constructor: 5 is the edge of node 5, -3 is chord -1 + 3 = 2.
    return *it > 0 ? &tree_.GetNode(*it).Edge : &tree_.Chords[size_t(-1 - *it)].Edge;
}

// Unknown IDs give -1, because 0 is a valid node.
int TGrafLabelIndex::Point(const QString& id) const { return points_.value(id, -1); }

// Data index 0 stands for the section's display name; other indexes go to LabelText. When the ID
// is unknown, text is left as it was.
bool TGrafLabelIndex::SectionText(const QString& id, int dataIndex, bool withUnit, QString& text) const {
    const TGrafEdge* edge = Section(id);
    if (!edge) return false;
    text = dataIndex == 0 ? edge->DisplayName() : edge->LabelText(dataIndex, withUnit);
    return true;
}

// Unlike for sections, index 0 has no special case here and goes to the node's own LabelText.
bool TGrafLabelIndex::PointText(const QString& id, int dataIndex, bool withUnit, QString& text) const {
    const int i = Point(id);
    if (i < 0) return false;
    text = tree_.GetNode(i).LabelText(dataIndex, withUnit);
    return true;
}

// Starts from "keeps" and turns the answer once for each condition that holds, so two turns cancel
// out. An unknown ID gives true.
bool TGrafLabelIndex::ArrowKeepsDirection(const QString& id) const {
    int d = 0;
    const TGrafEdge* edge = Section(id, &d);
    bool keep = true;
    // Only tree edges have a node above 0, so for a chord the sign of the volume alone decides.
    if (d > 0) {
        const TGrafNode& node = tree_.GetNode(d);
        if (!node.Edge.LoopFlag && node.Edge.EndName(0) == node.NameKey()) keep = !keep;
    }
    // Missing hydraulic data and a volume of exactly zero leave the direction as it is.
    if (edge)
        if (const THydraulic* h = edge->GetHydraulic(); h && h->GetVolume() < 0) keep = !keep;
    return keep;
}

int FindSectionEdge(const TNetworkTree& tree, const QString& id) {
    for (int i = 1; i < tree.NodeCount(); ++i)
        if (tree.GetNode(i).Edge.MatchesName(id)) return i;
    for (int j = 0; j < int(tree.Chords.size()); ++j)
        if (ChordEdge(tree, j)->MatchesName(id)) return -j;
    return 0;
}

// Searches the tree edges before the chords and returns the first that accepts the ID, or null.
// Matching is left to the edge's MatchesName, so no index has to be built.
const TGrafEdge* FindSectionLabelEdge(const TNetworkTree& tree, const QString& id) {
    for (int i = 1; i < tree.NodeCount(); ++i)
        if (tree.GetNode(i).Edge.MatchesName(id)) return &tree.GetNode(i).Edge;
    for (int j = 0; j < int(tree.Chords.size()); ++j)
        if (ChordEdge(tree, j)->MatchesName(id)) return ChordEdge(tree, j);
    return nullptr;
}

// Gives the same kind of text as TGrafLabelIndex::SectionText, but walks the tree on each call;
// the index pays off when many labels are looked up.
bool SectionLabelText(const TNetworkTree& tree, const QString& id, int dataIndex, bool withUnit, QString& text) {
    const TGrafEdge* edge = FindSectionLabelEdge(tree, id);
    if (!edge) return false;
    text = dataIndex == 0 ? edge->DisplayName() : edge->LabelText(dataIndex, withUnit);
    return true;
}

bool PointLabelText(const TNetworkTree& tree, const QString& id, int dataIndex, bool withUnit, QString& text) {
    for (int i = 0; i < tree.NodeCount(); ++i) {
        const TGrafNode& node = tree.GetNode(i);
        if (node.NameKey() == id) {
            text = node.LabelText(dataIndex, withUnit);
            return true;
        }
    }
    return false;
}

// Takes apart "<", a kind letter P or S, an optional selector in brackets, a name, ">" and
// trailing text. "<S[m]S1 # A-B> kg" gives kind S, data index 1, name "S1 # A-B" and the rest "
// kg". The text is written only at the very end, so each false return leaves it untouched.
bool ReplaceMetafilePlaceholder(const TNetworkTree& tree, const TGrafViewInfo& view, QString& text) {
    if (!text.startsWith(QLatin1Char('<'))) return false;
    // The first ">" closes the placeholder, so a name cannot contain one.
    const qsizetype close = text.indexOf(QLatin1Char('>'));
    if (close < 0) return false;
    const QString inner = text.mid(1, close - 1);
    const QString rest = text.mid(close + 1);
    if (inner.isEmpty()) return false;
    const QChar kind = inner.at(0);
    QString name = inner.mid(1);
    int dataIndex = -1;
    if (inner.size() > 1 && inner.at(1) == QLatin1Char('[')) {
        const qsizetype end = inner.indexOf(QLatin1Char(']'));
        // Without a closing bracket the "[" simply belongs to the name. Empty brackets keep -1,
        // the view's own choice, while an unknown selector refuses the placeholder.
        if (end >= 0) {
            const QString selector = inner.mid(2, end - 2);
            name = inner.mid(end + 1);
            if (selector == QLatin1String("N")) dataIndex = 0;
            else if (selector == QLatin1String("m") || selector == QLatin1String("P")) dataIndex = 1;
            else if (selector == QLatin1String("M")) dataIndex = 2;
            else if (!selector.isEmpty()) return false;
        }
    }
    const bool withUnit = view.WithDimension != 0;
    QString value;
    bool found = false;
    if (kind == QLatin1Char('P')) {
        // A placeholder without a selector shows what the view has set for its labels of this
        // type.
        if (dataIndex < 0) dataIndex = view.GetViewOptions(GrafLabel::Points).DataIndex;
        found = PointLabelText(tree, name, dataIndex, withUnit, value);
    } else if (kind == QLatin1Char('S')) {
        if (dataIndex < 0) dataIndex = view.GetViewOptions(GrafLabel::Sections).DataIndex;
        found = SectionLabelText(tree, name, dataIndex, withUnit, value);
    }
    // Reached with found still false for an unknown name and also for a kind letter other than P
    // and S.
    if (!found) return false;
    if (withUnit) {
        // A placeholder followed by its unit in the picture's own text keeps that one unit, not two.
        QString bare;
        if (kind == QLatin1Char('P')) PointLabelText(tree, name, dataIndex, false, bare);
        else SectionLabelText(tree, name, dataIndex, false, bare);
        // The unit is what remains of the value after its form without unit. With "12.5 kg" and
        // "12.5" it is "kg"; if the rest is " kg", the bare value is used and the result reads
        // "12.5 kg". A text that has no unit, such as a section name, gives an empty one and stays
        // as it is.
        const QString unit = value.startsWith(bare) ? value.mid(bare.size()).trimmed() : QString();
        if (!unit.isEmpty() && rest.trimmed().startsWith(unit)) value = bare;
    }
    text = value + rest;
    return true;
}

// Appends to both lists without clearing them, so the caller passes empty ones for a fresh result.
// Points are listed by key, sections by display name, with tree edges before chords.
void ListUnplacedItems(const TNetworkTree& tree, const TGrafViewInfo& view, QStringList& sections, QStringList& points) {
    const std::vector<TPictItem>& labels = view.Labels();
    const auto hasPointLabel = [&](const QString& key) {
        return std::any_of(labels.begin(), labels.end(),
                           [&](const TPictItem& l) { return l.Type == GrafLabel::Points && l.ID == key; });
    };
    const auto hasSectionLabel = [&](const TGrafEdge& edge) {
        // The edge itself judges the label's ID, so a label counts as placed in whichever spelling
        // MatchesName accepts. Points are compared by their exact key.
        return std::any_of(labels.begin(), labels.end(),
                           [&](const TPictItem& l) { return l.Type == GrafLabel::Sections && edge.MatchesName(l.ID); });
    };
    for (int i = 0; i < tree.NodeCount(); ++i)
        if (const QString key = tree.GetNode(i).NameKey(); !hasPointLabel(key)) points << key;
    for (int i = 1; i < tree.NodeCount(); ++i)
        if (!hasSectionLabel(tree.GetNode(i).Edge)) sections << tree.GetNode(i).Edge.DisplayName();
    for (const TLoopEdgeInfo& chord : tree.Chords)
        if (!hasSectionLabel(chord.Edge)) sections << chord.Edge.DisplayName();
}

// ---- coordinates ----

namespace {
// The text up to its first character that is no digit, "." or ",".
QString NumberPrefix(const QString& text) {
    // A sign or blank in front stops the scan at once: "100.5 m" gives "100.5", but "-5" gives an
    // empty text, which the caller refuses.
    qsizetype n = 0;
    while (n < text.size() && (text.at(n).isDigit() || text.at(n) == QLatin1Char('.') || text.at(n) == QLatin1Char(',')))
        ++n;
    return text.left(n);
}

// Puts the points in node order, which GenerateLayout requires. Gaps and duplicates are not looked
// for here; GenerateLayout refuses them.
void SortAndCheck(std::vector<TDPoint>& points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const TDPoint& a, const TDPoint& b) { return a.NodeIndex < b.NodeIndex; });
}
}  // namespace

// Reads coordinates out of node names of the form x;y, so "100.5;200 A" supplies "100.5" and
// "200". One unsuitable name fails the whole collection, and points may then hold the nodes read
// before it; use them only after true.
bool CollectNodePointsFromNames(const TNetworkTree& tree, std::vector<TDPoint>& points) {
    points.clear();
    // NodeIndex is 16 bits wide, so a larger tree would have its indexes cut off by the casts
    // below.
    if (tree.NodeCount() > INT16_MAX) return false;
    try {
        for (int i = 0; i < tree.NodeCount(); ++i) {
            const QString name = tree.GetNode(i).NameKey();
            const qsizetype semicolon = name.indexOf(QLatin1Char(';'));
            if (semicolon < 0) return false;
            const QString xText = NumberPrefix(name.left(semicolon)), yText = NumberPrefix(name.mid(semicolon + 1));
            if (xText.isEmpty() || yText.isEmpty()) return false;  // a coordinate is needed, not taken as 0
            TDPoint p;
            p.x = StrToValue(xText, ValueMode::NonNegative);
            p.y = StrToValue(yText, ValueMode::NonNegative);
            p.NodeIndex = int16_t(i);
            points.push_back(p);
        }
    } catch (...) {
        return false;
    }
    SortAndCheck(points);
    return true;
}

bool CollectNodePointsFromProject(const TNetworkTree& tree, TDataModuleForm& store, std::vector<TDPoint>& points,
                                  QStringList& missing) {
    // Both lists are emptied first, so after a false return missing says nothing about which
    // points lack a counterpart.
    points.clear();
    missing.clear();
    if (tree.NodeCount() > INT16_MAX) return false;
    const TGroupPathDictionary groups(TPointName::GroupKind, &store);
    std::vector<Reference> refs;
    store.ListTables(TPointName::ItemKind, refs);
    std::vector<bool> found(size_t(tree.NodeCount()), false);
    try {
        for (const Reference& r : refs) {
            // An entry that cannot be found or loaded is passed over instead of ending the run;
            // its node then turns up in missing unless another point matches it.
            if (!store.FindTable(TPointName::ItemKind, r.key, r.name)) continue;
            TPointName point;
            point.SetNameAndId(store.CurrentName(), store.CurrentId());
            if (!point.LoadFromProject(store)) continue;
            const TPathDictionaryItem* group = groups.Find(r.key);
            // The paths are set before the derived name is taken, as that name is what gets
            // compared with the node keys. A point whose group is not found gets empty paths.
            point.SetPathMacros(group ? group->FullPath() : QString(), group ? group->path : QString());
            const QString derived = point.GetDerivedName();
            for (int i = 0; i < tree.NodeCount(); ++i) {
                if (tree.GetNode(i).NameKey() != derived) continue;
                // The first stored point with a matching name supplies the coordinates. Later ones
                // of the same name are ignored, and their coordinates are not even looked at.
                if (!found[size_t(i)]) {
                    // Only a point that takes part needs its coordinates; empty ones are not taken as 0.
                    if (point.x.trimmed().isEmpty() || point.y.trimmed().isEmpty()) return false;
                    TDPoint p;
                    p.x = StrToValue(point.x, ValueMode::Any);
                    p.y = StrToValue(point.y, ValueMode::Any);
                    p.NodeIndex = int16_t(i);
                    points.push_back(p);
                    found[size_t(i)] = true;
                }
                // Only the first node with this name is served; a second node with the same key
                // would be listed as missing.
                break;
            }
        }
    } catch (...) {
        return false;
    }
    SortAndCheck(points);
    // Missing points do not make the result false. The caller has to look at the list, because
    // GenerateLayout refuses a set that lacks a node.
    for (int i = 0; i < tree.NodeCount(); ++i)
        if (!found[size_t(i)]) missing << tree.GetNode(i).NameKey();
    return true;
}

// ---- layout ----

namespace {
constexpr int Margin = 32;
constexpr double RadiansToDegrees = 180.0 / 3.14159265358979323846;

// Truncation towards zero of a position; a value a rounding error short of a whole number counts as that
// number, so that a point on the margin lies on it.
int Trunc(double v) {
    // The limits lie within the range of int, since converting a larger double would be undefined.
    v = std::clamp(v, -2.0e9, 2.0e9);
    // 31.9999999 becomes 32, while 31.99 still becomes 31.
    return int(std::trunc(v + (v < 0 ? -1e-6 : 1e-6)));
}

// A section label at the middle of a and b, its text along the line from a to b, kept readable (between
// -79 and 100 degrees) with the arrow mode turned each time the direction is turned.
TPictItem SectionLabel(const TDPoint& a, const TDPoint& b, double scale, const QString& id, int16_t options) {
    TPictItem label;
    label.Type = GrafLabel::Sections;
    label.x = Trunc((a.x + b.x) * scale / 2);
    label.y = Trunc((a.y + b.y) * scale / 2);
    label.ID = id;
    // The points already have y growing downwards, so the minus makes angles count
    // counter-clockwise: from (0, 0) to (100, -100), up to the right, gives 45.
    int angle = Trunc(-std::atan2(b.y - a.y, b.x - a.x) * RadiansToDegrees);
    while (angle < 0) {
        angle += 180;
        // Swaps the modes 1 and 2, so options must be one of these. A line to (100, 100) starts at
        // -45, becomes 135 with the mode swapped, then -45 again below with the mode swapped back.
        // A line straight down goes from -90 to 90 and stays swapped.
        options = int16_t(3 - options);
    }
    while (angle > 100) {
        angle -= 180;
        options = int16_t(3 - options);
    }
    label.Angle = angle;
    label.Options = options;
    return label;
}
}  // namespace

// Scales the points into a picture whose longer side is size and places a label for each node and
// section. The points come by value because they are shifted and mirrored here. Each node must
// appear exactly once, in index order, so that points[i] belongs to node i.
bool GenerateLayout(const TNetworkTree& tree, std::vector<TDPoint> points, int size, TGeneratedLayout& layout) {
    if (size <= 2 * Margin || points.empty() || int(points.size()) != tree.NodeCount()) return false;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].NodeIndex != int(i)) return false;
    for (TDPoint& p : points) p.y = -p.y;  // north up
    double minX = points[0].x, minY = points[0].y, maxX = minX, maxY = minY;
    for (const TDPoint& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    const double extent = std::max(maxX - minX, maxY - minY);
    // Refuses points that all lie on one spot, which would divide by zero below, and through the
    // negated comparison also an extent that is not a number.
    if (!(extent > 0) || !std::isfinite(extent)) return false;
    // One scale for both directions keeps the proportions. With size 864 and points spread 400 by
    // 200, the scale is 800 / 400 = 2.
    const double scale = (size - 2 * Margin) / extent;
    // The margin is turned into the points' own units before shifting. In that example it is 32 /
    // 2 = 16, so the left-most point lands at 16 * 2 = 32 and the right-most at 416 * 2 = 832,
    // giving a width of 864 and a height of 464.
    minX -= Margin / scale;
    minY -= Margin / scale;
    for (TDPoint& p : points) {
        p.x -= minX;
        p.y -= minY;
    }
    maxX -= minX;
    maxY -= minY;

    // Replaced only after the checks above, so a refused call leaves the caller's layout alone.
    layout = TGeneratedLayout();
    // The margin on the right and at the bottom too, so that the right-most and the lowest point with their
    // circles and labels lie inside the picture instead of on its edge.
    layout.Width = std::max(1, Trunc(maxX * scale) + Margin);
    layout.Height = std::max(1, Trunc(maxY * scale) + Margin);
    for (const TDPoint& p : points) layout.Positions.emplace_back(Trunc(p.x * scale), Trunc(p.y * scale));
    for (int i = 0; i < tree.NodeCount(); ++i) {
        TPictItem label;
        label.Type = GrafLabel::Points;
        label.x = Trunc(points[size_t(i)].x * scale);
        label.y = Trunc(points[size_t(i)].y * scale);
        label.ID = tree.GetNode(i).NameKey();
        layout.Labels.push_back(label);
    }
    for (int i = 1; i < tree.NodeCount(); ++i) {
        const TGrafNode& node = tree.GetNode(i);
        // The line runs from parent to node, and the arrow mode 1 or 2 is meant relative to that
        // direction before SectionLabel turns it.
        const TDPoint& parent = points[size_t(node.Parent)];
        layout.Labels.push_back(SectionLabel(parent, points[size_t(i)], scale, node.Edge.DisplayName(),
                                             node.Edge.Orientation ? 2 : 1));
    }
    for (const TLoopEdgeInfo& chord : tree.Chords) {
        // A chord has no parent node, so both ends are looked up by name.
        const int a = tree.FindPoint(ConvertPointName(chord.Edge.EndName(0)));
        const int b = tree.FindPoint(ConvertPointName(chord.Edge.EndName(1)));
        // A chord with an end that is not found gets no label, and the layout still succeeds.
        if (a < 0 || b < 0) continue;
        layout.Labels.push_back(SectionLabel(points[size_t(a)], points[size_t(b)], scale, chord.Edge.DisplayName(), 1));
    }
    return true;
}
