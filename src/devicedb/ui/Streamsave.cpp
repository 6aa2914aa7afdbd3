// Saved tree states (see the header).
#include "devicedb/ui/Streamsave.h"

#include <QList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <cstring>

namespace {
// Flattens a tree into text lines and a block of integers, and builds it again from them. SaveNode
// writes both in the same top-down order, and Restore reads them in step, taking the parent from
// the number of leading tabs. Tabs and line feeds are therefore escaped inside node texts, where
// they would be taken for structure. TStreamSave keeps the copies in slots and stamps each with
// its generation, which must still match on restoring.
QString Escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

// Reads escapes in one pass from the left, so an escaped backslash followed by the letter t stays
// those two characters and does not become a tab. A single backslash at the end is kept.
QString Unescaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        out += next == QLatin1Char('t') ? QChar('\t') : next == QLatin1Char('n') ? QChar('\n') : next;
    }
    return out;
}

// A node A with a child B gives the line A, then a tab and B, and 8 bytes of data.
void SaveNode(const QTreeWidgetItem* node, int depth, QString& text, QByteArray& data) {
    text += QString(depth, QLatin1Char('\t')) + Escaped(node->text(0)) + QLatin1Char('\n');
    const int32_t value = node->data(0, Qt::UserRole).toInt();
    data.append(reinterpret_cast<const char*>(&value), sizeof value);
    for (int i = 0; i < node->childCount(); ++i) SaveNode(node->child(i), depth + 1, text, data);
}
}  // namespace

void TStreamSaveItem::Save(const QTreeWidget* tree, int32_t generation) {
    Key = generation;
    QString text;
    NodeData.clear();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) SaveNode(tree->topLevelItem(i), 0, text, NodeData);
    TreeText = text.toUtf8();
}

bool TStreamSaveItem::Restore(QTreeWidget* tree, int32_t generation) const {
    if (Key != generation) return false;
    tree->clear();
    QList<QTreeWidgetItem*> open;  // the last node of each depth
    qsizetype dataAt = 0;
    const QStringList lines = QString::fromUtf8(TreeText).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        int depth = 0;
        while (depth < line.size() && line[depth] == QLatin1Char('\t')) ++depth;
        // A line more than one level deeper than the last node is attached to that node, which
        // keeps the index into open in range.
        if (depth > open.size()) depth = static_cast<int>(open.size());
        QTreeWidgetItem* node = depth == 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(open[depth - 1]);
        node->setText(0, Unescaped(line.mid(depth)));
        int32_t value = 0;
        // When the data runs out, the remaining nodes get 0.
        if (dataAt + qsizetype(sizeof value) <= NodeData.size()) {
            std::memcpy(&value, NodeData.constData() + dataAt, sizeof value);
            dataAt += sizeof value;
        }
        node->setData(0, Qt::UserRole, value);
        // Drops the deeper nodes before adding this one: after A, B, C at depths 0, 1, 2, a node D
        // at depth 1 goes under A and leaves A, D.
        open.resize(depth);
        open.append(node);
    }
    // Open states are not saved, so only the first top-level node is opened.
    if (tree->topLevelItemCount() > 0) tree->topLevelItem(0)->setExpanded(true);
    return true;
}

int TStreamSave::Save(const QTreeWidget* tree, int slot) {
    if (slot >= kSlots) return -1;
    if (slot < 0) {
        if (used_ >= kSlots) return -1;
        // used_ never goes down, so a caller should pass its slot again when it saves anew.
        slot = used_++;
    }
    // Saving into a stale slot stamps it with the current generation and makes it restorable
    // again.
    slots_[slot].Save(tree, generation_);
    return slot;
}

bool TStreamSave::Restore(QTreeWidget* tree, int slot) const {
    if (slot < 0 || slot >= kSlots) return false;
    // A slot never saved has key -1 and is refused, as generations count up from 0.
    return slots_[slot].Restore(tree, generation_);
}

TStreamSave& StreamSave() {
    static TStreamSave states;
    return states;
}
