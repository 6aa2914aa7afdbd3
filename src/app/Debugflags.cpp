// Debug-flag text parsing and the debug window.
#include "app/Debugflags.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// The part before the first delimiter, trimmed; text keeps the rest. Without a delimiter the whole text.
QString CutAt(QString& text, QChar delimiter) {
    const qsizetype at = text.indexOf(delimiter);
    QString part;
    if (at < 0) {
        part = text;
        // Clearing the text is what ends the loop in ForEachEntry after the last entry when it has
        // no closing semicolon.
        text.clear();
    } else {
        part = text.left(at);
        text = text.mid(at + 1);
    }
    return part.trimmed();
}

void ForEachEntry(const QString& flagText, const std::function<bool(const QString&, const QString&)>& visit) {
    QString rest = flagText;
    while (!rest.isEmpty()) {
        QString entry = CutAt(rest, QLatin1Char(';'));
        if (entry.isEmpty()) continue;
        // Only the first '=' divides the entry: "A=B=1" has the name "A" and the value "B=1". An
        // entry without '=' is all name with an empty value, and so counts as off.
        const QString name = CutAt(entry, QLatin1Char('='));
        const QString value = entry.trimmed();
        if (!visit(name, value)) return;
    }
}
}  // namespace

QList<DebugFlagEntry> ParseDebugFlags(const QString& text) {
    QList<DebugFlagEntry> out;
    ForEachEntry(text, [&](const QString& name, const QString& value) {
        // "A=1; B = 0 ;=1;C" gives A on, B off and C off; the nameless "=1" is dropped. Repeated
        // names are all kept here, unlike in DebugFlagValue.
        if (!name.isEmpty()) out.append({name, value == QLatin1String("1")});
        return true;
    });
    return out;
}

QString ComposeDebugFlags(const QList<DebugFlagEntry>& entries) {
    QString text;
    // Names are written unchanged, so the text reads back the same only for names without ';', '='
    // or outer blanks. ParseDebugFlags yields only such names.
    for (const DebugFlagEntry& e : entries) text += e.name + (e.on ? QStringLiteral("=1;") : QStringLiteral("=0;"));
    return text;
}

bool DebugFlagValue(const QString& text, const QString& name, bool* found) {
    bool hit = false, on = false;
    ForEachEntry(text, [&](const QString& entryName, const QString& value) {
        if (entryName != name) return true;
        hit = true;
        on = value == QLatin1String("1");
        // Returning false stops the walk, which makes the first entry of a name decide: "X=0;X=1"
        // gives off.
        return false;
    });
    if (found) *found = hit;
    return on;
}

TDebugForm::TDebugForm(QWidget* owner) : QWidget(owner, Qt::Window | Qt::Tool) {
    setObjectName(QStringLiteral("DebugForm"));
    setWindowTitle(QStringLiteral("Hibakeresés"));
    auto* layout = new QHBoxLayout(this);
    Messages = new QPlainTextEdit(this);
    Messages->setObjectName(QStringLiteral("Messages"));
    Messages->setReadOnly(true);
    Messages->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(Messages, 1);
    auto* panel = new QWidget(this);
    panel->setFixedWidth(199);
    auto* right = new QVBoxLayout(panel);
    right->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Kapcsolók:"), panel);
    label->setObjectName(QStringLiteral("Label1"));
    right->addWidget(label);
    Flags = new QListWidget(panel);
    Flags->setObjectName(QStringLiteral("Flags"));
    right->addWidget(Flags, 1);
    layout->addWidget(panel);
    resize(600, 300);
    connect(Flags, &QListWidget::itemChanged, this, &TDebugForm::FlagsClickCheck);
    ready_ = true;
}

void TDebugForm::SetFlags(const QString& text) {
    // itemChanged also fires for changes made by code. While ready_ is false FlagsClickCheck
    // ignores them, so a half-filled list is not sent out as the new flag text.
    ready_ = false;
    Flags->clear();
    for (const DebugFlagEntry& e : ParseDebugFlags(text)) {
        // Giving the list as parent adds the item at once, so the two calls below already raise
        // itemChanged.
        auto* item = new QListWidgetItem(e.name, Flags);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(e.on ? Qt::Checked : Qt::Unchecked);
    }
    ready_ = true;
}

void TDebugForm::AddMessage(const QString& text) { Messages->appendPlainText(text); }

QString TDebugForm::MessagesText() const { return Messages->toPlainText(); }

void TDebugForm::FlagsClickCheck(QListWidgetItem*) {
    if (!ready_) return;
    // The text is composed anew from all rows, not just the changed one, so listeners can replace
    // their whole flag text with it.
    QList<DebugFlagEntry> entries;
    for (int i = 0; i < Flags->count(); ++i)
        entries.append({Flags->item(i)->text(), Flags->item(i)->checkState() == Qt::Checked});
    emit FlagsChanged(ComposeDebugFlags(entries));
}

void TDebugForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit Hidden();
}
