// Debug flags: one text of named on/off switches, "Name=1;Other=0;", kept in the registry value DebugFlags
// of the program key and settable from the command line; the debug window shows them as a check list and
// collects diagnostic lines. A flag is on only when its value is exactly "1"; blanks around names and
// values are ignored, empty entries (";;") skipped, and the first entry of a name decides.
#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>

class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;

struct DebugFlagEntry {
    QString name;
    bool on = false;
};

// The entries of a flag text in order (entries without a name are left out).
QList<DebugFlagEntry> ParseDebugFlags(const QString& text);
// The flag text of entries: "name=1;" or "name=0;" each.
QString ComposeDebugFlags(const QList<DebugFlagEntry>& entries);
// Looks the name up; found tells whether the text holds an entry of that name.
bool DebugFlagValue(const QString& text, const QString& name, bool* found = nullptr);

// The debug window: the flags as a check list on the right, the collected messages filling the rest.
class TDebugForm : public QWidget {
    Q_OBJECT
public:
    explicit TDebugForm(QWidget* owner);
    // Refills the check list from a flag text; filling does not count as the user ticking.
    void SetFlags(const QString& text);
    void AddMessage(const QString& text);
    QString MessagesText() const;
    QListWidget* FlagsList() const { return Flags; }

signals:
    // The user ticked or unticked a flag: the new flag text.
    void FlagsChanged(const QString& text);
    void Hidden();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void FlagsClickCheck(QListWidgetItem* item);

    QListWidget* Flags = nullptr;
    QPlainTextEdit* Messages = nullptr;
    bool ready_ = false;
};
