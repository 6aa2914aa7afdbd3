// The error list and its category tree (see Globalerror.h).
#include "calc/Globalerror.h"

#include "calc/Networkgraf.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Vqlanguages.h"
#include "project/Dbitem.h"
#include "project/Myprojektdb.h"
#include "project/Section.h"

// Collects error messages by code and presents them as list rows and as a category tree with
// totals. AddError appends to Items, and the position there is the index that FillList hands out
// and LoadItem and EdgeOf take back; it holds until Clear. The codes from 1 to Count tie messages
// to tree nodes. FillCategoryTree builds the nodes in the order given here and has to run before
// UpdateCategoryCounts, which may start the project check and then writes the totals into the node
// texts.
const int GlobalErrorCreationOrder[GlobalErrorCode::Count] = {3, 2, 5, 6, 1, 4, 7, 8, 9, 10, 11, 12,
                                                                13, 14, 15, 16, 17, 18};

void TGlobalErrorItem::CellText(int column, QString& text) const {
    switch (column) {
    case 0: text = Name; break;
    case 1: text = GroupPath; break;
    case 2: text = Comment; break;
    default: break;
    }
}

void TGlobalErrorItem::FillListItem(TListRow& row, const TListHeaderFormat* format) const {
    if (!format) return;
    for (short pos = 0; pos < format->ColumnCount; ++pos) {
        const TListHeaderFormatCol* column = format->GetColumn(pos);
        if (!column || !column->Visible) continue;
        QString text;
        // The column's ID picks the text and its position picks the cell: ID 1 at position 0 puts
        // the group path into Caption.
        CellText(column->ID, text);
        if (pos == 0)
            row.Caption = text;
        else
            row.SubItems << text;
    }
}

TGlobalMessages::TGlobalMessages() = default;

TGlobalMessages::~TGlobalMessages() {
    // Withdraws the registration so that no pointer to a destroyed list remains; another
    // registered list keeps its place.
    if (CalcMessages() == this) SetCalcMessages(nullptr);
}

TGlobalMessages& TGlobalMessages::Instance() {
    static TGlobalMessages list;
    // Registers the static list only when none is registered, so one set earlier is not displaced.
    if (CalcMessages() == nullptr) SetCalcMessages(&list);
    return list;
}

void TGlobalMessages::AddError(int code, int16_t objectType, int32_t objectKey, const QString& name,
                               const QString& groupPath, const QString& comment, int16_t flag, void* extra) {
    TGlobalErrorItem item;
    item.Code = code;
    item.ObjectType = objectType;
    item.ObjectKey = objectKey;
    item.Name = name;
    item.GroupPath = groupPath;
    item.Comment = comment;
    item.Flag = flag;
    item.Extra = extra;
    // A message equal to a stored one is dropped, so reporting it again does not raise the counts.
    for (const TGlobalErrorItem& existing : Items)
        if (existing == item) return;
    Items.push_back(std::move(item));
}

void TGlobalMessages::Clear() {
    Items.clear();
    // An emptied list counts as checked: CheckProject does not start ProjectCheck while this flag
    // is set.
    Flags |= ProjectChecked;
}

void TGlobalMessages::CheckProject(bool projectOpen) {
    if (projectOpen && !(Flags & ProjectChecked)) ProjectCheck();
}

std::vector<int> TGlobalMessages::ItemIndexes(int code) const {
    std::vector<int> out;
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].Code == code) out.push_back(static_cast<int>(i));
    return out;
}

std::vector<int> TGlobalMessages::CountsPerCode() const {
    // One slot more than there are codes, so that a code is its own index; slot 0 stays zero.
    std::vector<int> counts(GlobalErrorCode::Count + 1, 0);
    for (const TGlobalErrorItem& item : Items)
        if (item.Code >= 1 && item.Code <= GlobalErrorCode::Count) ++counts[item.Code];
    return counts;
}

std::vector<std::pair<TListRow, int>> TGlobalMessages::FillList(int code, const TListHeaderFormat* format) const {
    std::vector<std::pair<TListRow, int>> rows;
    for (const int index : ItemIndexes(code)) {
        TListRow row;
        Items[size_t(index)].FillListItem(row, format);
        // The row carries its place in Items, not its row number: with codes 5, 7, 5 the rows for
        // code 5 carry 0 and 2.
        rows.emplace_back(std::move(row), index);
    }
    return rows;
}

std::unique_ptr<TNormalSection> TGlobalMessages::LoadItem(int index, int16_t& type) const {
    type = 0;
    if (index < 0 || size_t(index) >= Items.size()) return nullptr;
    const TGlobalErrorItem& item = Items[size_t(index)];
    // Set before the checks that follow, so the caller learns the kind even when no section is
    // returned; 0 means the index was out of range.
    type = item.ObjectType;
    TDataModuleForm* store = OpenProjectStore();
    if (type != TNormalSection::ItemKind || !store) return nullptr;
    if (!store->FindTable(TNormalSection::ItemKind, item.ObjectKey, item.Name)) return nullptr;
    auto section = std::make_unique<TNormalSection>();
    section->SetGroup(QString(), item.ObjectKey);
    // Name and id come from the store's current record, so this has to follow the successful
    // FindTable.
    section->SetNameAndId(store->CurrentName(), store->CurrentId());
    if (!section->LoadFromProject(*store)) return nullptr;
    return section;
}

TGrafEdge* TGlobalMessages::EdgeOf(int index) const {
    if (index < 0 || size_t(index) >= Items.size()) return nullptr;
    const TGlobalErrorItem& item = Items[size_t(index)];
    // Flag 0 means that Extra refers to the edge, which is resolved through LiveGrafEdge; with any
    // other flag the edge is looked up by type, key and name.
    if (item.Flag == 0) return LiveGrafEdge(item.Extra);
    return LoadedSectionEdge(item.ObjectType, item.ObjectKey, item.Name);
}

void TGlobalMessages::ForgetNetwork() {
    for (TGlobalErrorItem& item : Items) {
        // Any value but 0 makes EdgeOf search by key, so the edge pointers dropped here are not
        // used again.
        item.Flag = 3;
        item.Extra = nullptr;
    }
}

bool TGlobalMessages::EditThroughGraph(QObject* owner, int index) const {
    // A message of an earlier network (its edge is gone) opens nothing.
    const TGrafEdge* edge = EdgeOf(index);
    return edge && edge->EditSection(owner);
}

QString TErrorCategoryTree::PlainText(const QString& text) {
    // "Valves [3]" gives "Valves". The cut is at the first " [", so a level name must not contain
    // that itself.
    const qsizetype cut = text.indexOf(QStringLiteral(" ["));
    return cut >= 0 ? text.left(cut) : text;
}

// Splits each category text at its backslashes and walks down level by level. "A\B" for code 2
// creates A and, below it, B; "A\C" for code 5 then finds A and adds only C. The tree must not
// bear counts yet, because "A [3]" would no longer match "A".
void FillCategoryTree(TErrorCategoryTree& tree) {
    for (int code : GlobalErrorCreationOrder) {
        // text keys: IDS_GLOBALERRORS+1..18
        QString text = LangText(QStringLiteral("IDS_GLOBALERRORS+") + QString::number(code));
        int parent = -1;
        while (!text.isEmpty()) {
            const qsizetype slash = text.indexOf(QLatin1Char('\\'));
            QString part;
            if (slash >= 0) {
                part = text.left(slash);
                text = text.mid(slash + 1);
            } else {
                part = text;
                text.clear();
            }
            // The search runs over the whole tree, so equal level names anywhere share one node.
            int found = -1;
            for (size_t i = 0; i < tree.Nodes.size(); ++i) {
                if (QString::localeAwareCompare(tree.Nodes[i].Text, part) == 0) {
                    found = static_cast<int>(i);
                    break;
                }
            }
            if (found >= 0) {
                parent = found;
                continue;
            }
            TErrorCategoryNode node;
            node.Text = part;
            node.Parent = parent;
            // Only the last level carries the code; 0 marks a level above it, which has no
            // messages of its own.
            node.Code = text.isEmpty() ? code : 0;
            tree.Nodes.push_back(node);
            parent = static_cast<int>(tree.Nodes.size()) - 1;
        }
    }
}

void UpdateCategoryCounts(TErrorCategoryTree& tree, TGlobalMessages& messages, bool projectOpen) {
    // Has to come before the counting, since the check may add messages.
    messages.CheckProject(projectOpen);
    const std::vector<int> counts = messages.CountsPerCode();
    // Cleared in a pass of its own: the next loop adds to parents too, and clearing there would
    // wipe sums already passed up.
    for (TErrorCategoryNode& node : tree.Nodes) node.Total = 0;
    for (size_t i = 0; i < tree.Nodes.size(); ++i) {
        const int code = tree.Nodes[i].Code;
        if (code < 1 || code > GlobalErrorCode::Count) continue;
        const int count = counts[code];
        tree.Nodes[i].Total += count;
        // Guard against a parent chain that loops, which a well-formed tree never has.
        int steps = 0;
        // Passes the count to every level above: 2 messages in B and 3 in C give their parent A a
        // total of 5.
        for (int p = tree.Nodes[i].Parent; p >= 0 && steps < static_cast<int>(tree.Nodes.size());
             p = tree.Nodes[p].Parent, ++steps)
            tree.Nodes[p].Total += count;
    }
    for (TErrorCategoryNode& node : tree.Nodes)
        node.Text = TErrorCategoryTree::PlainText(node.Text) + QStringLiteral(" [") + QString::number(node.Total) +
                    QStringLiteral("]");
}
