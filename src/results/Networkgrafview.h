// What a graph view reads of the calculated network, without drawing: the label texts of sections and points
// from the spanning tree, the placeholder texts of metafile backgrounds, and the layout that a generated
// drawing takes from point coordinates.
//
// Section labels name their edge by its display text (section " # " end 0, an em dash, end 1), point labels
// by the point's name key. Data indexes: sections 0 the display text, 1..6 the edge's label values; points
// 0 the name, 1 the pressure.
//
// Metafile placeholders: a text "<" kind [ "[" selector "]" ] name ">" rest, kind P (point) or S (section);
// the selector N (index 0), m (1), M (2) or P (1), or empty for the view's data index of the category. The
// text becomes the value followed by rest (with units on, the value's unit is left out when rest begins
// with it); an unknown item, kind or selector leaves the text as it is.
//
// Generated layout: one position per tree point (from "x;y" point names or from the project's point items),
// y turned north up, scaled so that the larger extent fills the drawing less a margin of 32 pixels at each
// side (the picture keeps that margin beyond the right-most and the lowest point too); a label for every
// point, every tree edge and every chord, with text directions between -79 and 100 degrees and the flow
// arrow turned with them.
#pragma once
#include "results/Grafviewinfo.h"

#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TDataModuleForm;
class TNetworkTree;
class TGrafEdge;

// The section labels' and point labels' items of a tree by their label IDs, worked out once for a redraw, so
// that drawing n labels takes n look-ups instead of n walks over the tree. A look-up gives what the walk in
// tree order gives: the first tree edge, then the first chord, that accepts the ID.
class TGrafLabelIndex {
public:
    explicit TGrafLabelIndex(const TNetworkTree& tree);
    const TNetworkTree& Tree() const { return tree_; }
    // The edge a section label names; null when none. node receives the tree point whose edge it is (> 0),
    // 0 for a chord.
    const TGrafEdge* Section(const QString& id, int* node = nullptr) const;
    // The tree point a point label names; -1 when none.
    int Point(const QString& id) const;

    bool SectionText(const QString& id, int dataIndex, bool withUnit, QString& text) const;
    bool PointText(const QString& id, int dataIndex, bool withUnit, QString& text) const;
    // True when a section label's arrow head stays where its Options put it: turned when the section runs
    // from the child point to its parent on a tree edge off the loops, and again when its flow is negative.
    bool ArrowKeepsDirection(const QString& id) const;

private:
    const TNetworkTree& tree_;
    QHash<QString, int> sections_;  // ID -> point index (> 0) or -1 - chord index
    QHash<QString, int> points_;    // name key -> point index
};

bool SectionLabelText(const TNetworkTree& tree, const QString& id, int dataIndex, bool withUnit, QString& text);
bool PointLabelText(const TNetworkTree& tree, const QString& id, int dataIndex, bool withUnit, QString& text);
// The tree point (> 0) whose edge to its parent matches id, or minus the matching chord (<= 0); 0 when none.
int FindSectionEdge(const TNetworkTree& tree, const QString& id);
// The edge a section label names; null when none.
const TGrafEdge* FindSectionLabelEdge(const TNetworkTree& tree, const QString& id);

// The placeholder replacement; true when text was replaced.
bool ReplaceMetafilePlaceholder(const TNetworkTree& tree, const TGrafViewInfo& view, QString& text);

// The items of the network that have no label yet, for the item choice dialog.
void ListUnplacedItems(const TNetworkTree& tree, const TGrafViewInfo& view, QStringList& sections, QStringList& points);

// One point of a generated drawing.
struct TDPoint {
    double x = 0, y = 0;
    int16_t NodeIndex = 0;
};

// Coordinates of every tree point from its name "x;y" (the texts cut at their first character that is no
// digit, "." or ","; not negative). False when a name has no ";" or a coordinate is no number.
bool CollectNodePointsFromNames(const TNetworkTree& tree, std::vector<TDPoint>& points);
// Coordinates from the project's point items (kind 77), matched by their derived names to the tree points'
// name keys; every point found once. False when a coordinate of a matched point is empty or no number.
// missing receives the name keys of the tree points without a point item.
bool CollectNodePointsFromProject(const TNetworkTree& tree, TDataModuleForm& store, std::vector<TDPoint>& points,
                                  QStringList& missing);

// A generated drawing: the picture size, the scaled position of every tree point (by point index) and the
// labels.
struct TGeneratedLayout {
    int Width = 0, Height = 0;
    std::vector<QPoint> Positions;
    std::vector<TPictItem> Labels;
};
// Lays the drawing out for a picture of size pixels; false (nothing computed) when size is not above the
// margins, the points do not match the tree or all points coincide.
bool GenerateLayout(const TNetworkTree& tree, std::vector<TDPoint> points, int size, TGeneratedLayout& layout);
