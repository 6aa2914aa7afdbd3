// Type-change rules and rule files (*.tzk). A rule replaces the element type (old code and name) of one kind
// by a new one. A rule file is text in code page 1250 with CR LF line ends:
//   line 1      "Change_Rules"
//   each next   kind#old code#old name#new code#new name
// The first four fields hold no "#"; the new name is the rest of the line. A line with fewer separators sets
// the fields before the first missing one only (the field at it and the text after the last separator are
// not stored).
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct ChangeHydraulicsItem {
    int32_t Kind = 0;
    QString OldCode, OldName, NewCode, NewName;

    QString KeyText() const;    // kind#old code#old name
    QString ValueText() const;  // new code#new name
    bool Matches(int32_t kind, const QString& oldCode, const QString& oldName) const;
    bool Matches(const ChangeHydraulicsItem& other) const { return Matches(other.Kind, other.OldCode, other.OldName); }
    QString KindText() const;  // the text of IDS_KOMPLEXTYPES+kind
    QString OldText() const;   // old code, a blank, old name
    QString NewText() const;
    // Parses one rule line; raises Exception when the kind is not an integer.
    static ChangeHydraulicsItem Parse(const QString& line);
    QString Format() const;
};

inline const QString RuleFileMagic = QStringLiteral("Change_Rules");

// Rule files are a few lines per element type: anything larger is no rule file.
constexpr qint64 MaxRuleFileSize = 16ll << 20;

// The rules of a rule file, for loading into the wizard. Raises Exception naming the file when it cannot be
// read, is larger than MaxRuleFileSize, is empty or does not begin with the line "Change_Rules", and for a
// line whose kind is not an integer (naming the line's number too).
std::vector<ChangeHydraulicsItem> ReadRuleFile(const QString& fileName);
// The rules of a rule file's bytes; none when its first line is not "Change_Rules" (or it is empty).
std::vector<ChangeHydraulicsItem> ReadRuleFileBytes(const QByteArray& bytes, const QString& fileName);
// Loading into the wizard's list: the first listed rule that matches a file rule takes its new code and
// name; file rules that match none are not added. Returns the number of rules that took a replacement.
int ApplyRules(std::vector<ChangeHydraulicsItem>& listed, const std::vector<ChangeHydraulicsItem>& fromFile);
// Saving: the file's own rules, the listed rules with a new code merged in (the first matching file rule
// takes the new code and name, others are appended), then every rule with a new code written.
QByteArray MergedRuleFileBytes(const std::vector<ChangeHydraulicsItem>& inFile,
                               const std::vector<ChangeHydraulicsItem>& listed);
// Merges into fileName (its rules kept when it is a rule file) and writes it safely; raises Exception when
// the existing file cannot be read or the new one cannot be written. The caller asks before replacing an
// existing file.
void SaveRuleFile(const QString& fileName, const std::vector<ChangeHydraulicsItem>& listed);
