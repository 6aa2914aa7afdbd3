// The program's one error list: the messages of the network check and of the network calculation, each
// with a numeric code whose category (the language text of "IDS_GLOBALERRORS+" and the code) is a path of
// levels separated by "\". The error window shows the categories as a tree with counts and the messages of
// the chosen category as a table.
//
// The list implements the project model's CalcMessageSink, so that the hydraulic element (project/) can add
// its calculation errors without knowing this layer. The category tree is built here as plain data; the
// error window copies it into its tree widget.
#pragma once
#include "project/Calcservices.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QObject;
class TGrafEdge;
class TListHeaderFormat;
class TNormalSection;
struct TListRow;

// One message; copied and compared whole.
class TGlobalErrorItem {
public:
    int32_t Code = 0;        // 1..18
    int16_t ObjectType = 0;  // project item kind of the named item (51 sections)
    int32_t ObjectKey = 0;   // key of the group that holds the item
    QString Name;            // column 0
    QString GroupPath;       // column 1: group names each followed by "\"
    QString Comment;         // column 2
    int16_t Flag = 0;        // 0: Extra is the section's graph edge; 3: found through the project store only
    void* Extra = nullptr;   // the TGrafEdge of the section when Flag is 0

    bool operator==(const TGlobalErrorItem& other) const = default;
    // Column ID 0 name, 1 group path, 2 comment; other IDs leave text unchanged.
    void CellText(int column, QString& text) const;
    // The row of the error table by the visible columns of format: display position 0 gives the caption,
    // every later one a sub-item; nothing without a format.
    void FillListItem(TListRow& row, const TListHeaderFormat* format) const;
};

// Message codes and their use.
namespace GlobalErrorCode {
constexpr int Unreached = 4;         // no path from the connection point reaches the section
constexpr int DeadEnd = 5;           // a tree leaf that ends no loop edge
constexpr int EqualEnds = 6;         // both end points carry one name
constexpr int LevelConflict = 7;     // conflicting level heights of a point
constexpr int HydraulicFirst = 8;    // 8 + b: calculation error bit b (0..3) of a hydraulic element
// 13..15: the calculation's own faults (a matrix that cannot be inverted, a flow or residual that is no
// finite number, an iteration that ended above the residual limit); see CalcMessageCode in Networkgraf.h.
constexpr int UnknownTemperature = 16;  // a section's temperature symbol names no temperature (comment: the symbol)
constexpr int RootNotInNetwork = 17;    // the connection point is the end of no section (name: the point)
constexpr int MissingEndPoint = 18;     // a section without both end point names
constexpr int Count = 18;
}  // namespace GlobalErrorCode

class TGlobalMessages : public CalcMessageSink {
public:
    // Bit value 8 of Flags: the project check has run (set by Clear and ProjectCheck, never cleared).
    static constexpr uint16_t ProjectChecked = 8;

    TGlobalMessages();
    ~TGlobalMessages() override;
    TGlobalMessages(const TGlobalMessages&) = delete;
    TGlobalMessages& operator=(const TGlobalMessages&) = delete;

    // The one list of the run; created on first use and installed as the project model's message sink.
    static TGlobalMessages& Instance();

    uint16_t Flags = 0;
    std::vector<TGlobalErrorItem> Items;  // in the order of adding

    void AddError(int code, int16_t objectType, int32_t objectKey, const QString& name, const QString& groupPath,
                  const QString& comment, int16_t flag, void* extra) override;
    void Clear();
    // The held network goes: every message keeps its section by name and group only (flag 3, no extra).
    void ForgetNetwork();
    bool HasErrors() const { return !Items.empty(); }
    // Runs ProjectCheck when a project is open and the check has not run yet.
    void CheckProject(bool projectOpen);
    void ProjectCheck() { Flags |= ProjectChecked; }
    // Notification after items were modified, moved, cut, pasted or deleted; nothing to do.
    void ItemsChanged(int16_t itemType) {}
    // The indexes of the items of one code, in list order (the rows of the error table).
    std::vector<int> ItemIndexes(int code) const;
    // Number of items per code; index 0 unused, codes outside 1..Count not counted.
    std::vector<int> CountsPerCode() const;
    // The rows of the items of one code, in list order, each with the item's index in the list.
    std::vector<std::pair<TListRow, int>> FillList(int code, const TListHeaderFormat* format) const;
    // The section a message names, loaded from the open project's store (type is set to the item's object
    // type); null for another type, an index outside the list, or an entry that is gone.
    std::unique_ptr<TNormalSection> LoadItem(int index, int16_t& type) const;
    // For a message that points at a live graph edge (flag 0): edits the section behind it in the held network
    // and returns the dialog's result; false for any other message.
    bool EditThroughGraph(QObject* owner, int index) const;
    // The live graph edge of a message: its extra (flag 0), else the edge of the loaded section it names
    // (flag 3: the check's messages); null when the network is gone or did not load the section.
    TGrafEdge* EdgeOf(int index) const;
};

// The category tree of the error window as plain data. Nodes are kept in creation order (the "absolute
// index order" of the tree); Parent is an index or -1 for a top-level node.
struct TErrorCategoryNode {
    QString Text;      // the level name, with " [n]" appended by UpdateCategoryCounts
    int Parent = -1;
    int Code = 0;      // the message code when this node is a category's last level, else 0
    int Total = 0;     // its code's count plus the counts of all codes below it
};

struct TErrorCategoryTree {
    std::vector<TErrorCategoryNode> Nodes;
    void Clear() { Nodes.clear(); }
    // The node's own text without the " [n]" count.
    static QString PlainText(const QString& text);
};

// The fixed order in which the codes claim their category paths.
extern const int GlobalErrorCreationOrder[GlobalErrorCode::Count];

// Creates the category nodes on an empty tree from the language texts of "IDS_GLOBALERRORS+" and the codes.
void FillCategoryTree(TErrorCategoryTree& tree);
// Runs CheckProject, recounts the messages per code and relabels every node "text [total]".
void UpdateCategoryCounts(TErrorCategoryTree& tree, TGlobalMessages& messages, bool projectOpen);
