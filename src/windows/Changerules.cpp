// Type-change rules and rule files.
#include "windows/Changerules.h"

#include "foundation/Vqlanguages.h"
#include "platform/Codepage.h"
#include "platform/Exception.h"
#include "platform/Safefile.h"
#include "platform/Systemtext.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QStringDecoder>

namespace {
// Converts type-change rules between text lines and ChangeHydraulicsItem values, and merges rule
// sets by kind, old code and old name. Loading runs from the raw bytes through FileLines and Parse
// to a list of rules, which ApplyRules then lays over the rules already listed. Saving goes the
// other way: SaveRuleFile first reads the rules of an existing file, MergedRuleFileBytes puts the
// listed ones over them and formats the result, and only then is the file written.
const QChar kSeparator = QLatin1Char('#');

// The byte order mark picks the decoding: UTF-8, UTF-16 little endian, or code page 1250 when
// neither mark is there. Blank lines inside the text stay in the list, so an index still gives the
// line's place in the file.
QStringList FileLines(const QByteArray& bytes) {
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    else
        text = FromCp1250(bytes);
    // CR LF has to be folded before single CRs; the other way round each CR LF would turn into two
    // line ends and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text that ends with a line end splits into one empty piece too many. An empty file also
    // gives a single empty piece, so after this its list is empty, which the callers test for.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}
}  // namespace

QString ChangeHydraulicsItem::KeyText() const {
    return QString::number(Kind) + kSeparator + OldCode + kSeparator + OldName;
}

QString ChangeHydraulicsItem::ValueText() const { return NewCode + kSeparator + NewName; }

bool ChangeHydraulicsItem::Matches(int32_t kind, const QString& oldCode, const QString& oldName) const {
    return Kind == kind && OldCode == oldCode && OldName == oldName;
}

// text keys: IDS_KOMPLEXTYPES+0..15
QString ChangeHydraulicsItem::KindText() const { return LangText(QStringLiteral("IDS_KOMPLEXTYPES+"), Kind); }
QString ChangeHydraulicsItem::OldText() const { return OldCode + QLatin1Char(' ') + OldName; }
QString ChangeHydraulicsItem::NewText() const { return NewCode + QLatin1Char(' ') + NewName; }

// Cuts four fields off the front and keeps the remainder as the new name, which may therefore hold
// the separator itself: "3#A1#Old#B2#New#x" gives kind 3, "A1", "Old", "B2" and "New#x".
ChangeHydraulicsItem ChangeHydraulicsItem::Parse(const QString& line) {
    ChangeHydraulicsItem rule;
    QString rest = line;
    // Slot 0 is null because the kind is converted to a number before the array is used.
    QString* fields[] = {nullptr, &rule.OldCode, &rule.OldName, &rule.NewCode};
    for (int i = 0; i < 4; ++i) {
        const qsizetype at = rest.indexOf(kSeparator);
        // A short line is no error: "3#A1#Old" returns kind 3 and old code "A1" with the other
        // texts empty, and a blank line returns a default rule.
        if (at < 0) return rule;
        const QString piece = rest.left(at);
        rest = rest.mid(at + 1);
        if (i == 0) {
            bool ok = false;
            const int kind = piece.trimmed().toInt(&ok);
            if (!ok) throw Exception(LangFormat(QStringLiteral("IDS_RULEKINDERROR"), {piece}));
            rule.Kind = kind;
        } else {
            *fields[i] = piece;
        }
    }
    rule.NewName = rest;
    return rule;
}

QString ChangeHydraulicsItem::Format() const { return KeyText() + kSeparator + ValueText(); }

std::vector<ChangeHydraulicsItem> ReadRuleFileBytes(const QByteArray& bytes, const QString& fileName) {
    const QStringList lines = FileLines(bytes);
    std::vector<ChangeHydraulicsItem> rules;
    if (lines.isEmpty() || lines[0] != RuleFileMagic) return rules;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        try {
            rules.push_back(ChangeHydraulicsItem::Parse(lines[i]));
        } catch (const Exception& e) {
            throw Exception(LangFormat(QStringLiteral("IDS_RULEFILELINEERROR"),
                                       {QFileInfo(fileName).fileName(), QString::number(i + 1), e.Message()}));
        }
    }
    return rules;
}

std::vector<ChangeHydraulicsItem> ReadRuleFile(const QString& fileName) {
    const QByteArray bytes = ReadWholeFile(fileName, MaxRuleFileSize);
    // The first line is tested here as well because ReadRuleFileBytes answers a foreign file with
    // an empty list, which could not be told from a rule file without rules.
    const QStringList lines = FileLines(bytes);
    // text keys: IDS_RULEFILENOTRULES
    if (lines.isEmpty() || lines[0] != RuleFileMagic)
        throw Exception(PlatformText(QStringLiteral("IDS_RULEFILENOTRULES"),
                                     QStringLiteral("%s is not a rule file: its first line is not \"%s\". No rule was loaded."),
                                     {QDir::toNativeSeparators(fileName), RuleFileMagic}));
    return ReadRuleFileBytes(bytes, fileName);
}

// If the file has two rules with one key, both are applied to the same listed rule, the later one
// stays, and both count. A file rule with an empty new code is applied too and clears the listed
// one.
int ApplyRules(std::vector<ChangeHydraulicsItem>& listed, const std::vector<ChangeHydraulicsItem>& fromFile) {
    int applied = 0;
    for (const ChangeHydraulicsItem& rule : fromFile) {
        for (ChangeHydraulicsItem& target : listed) {
            if (!target.Matches(rule)) continue;
            target.NewCode = rule.NewCode;
            target.NewName = rule.NewName;
            ++applied;
            break;
        }
    }
    return applied;
}

QByteArray MergedRuleFileBytes(const std::vector<ChangeHydraulicsItem>& inFile,
                               const std::vector<ChangeHydraulicsItem>& listed) {
    std::vector<ChangeHydraulicsItem> merged = inFile;
    for (const ChangeHydraulicsItem& rule : listed) {
        // A listed rule without a replacement must not touch the file's rule of the same key, so
        // what was saved earlier survives.
        if (rule.NewCode.isEmpty()) continue;
        auto it = std::find_if(merged.begin(), merged.end(), [&rule](const ChangeHydraulicsItem& m) { return m.Matches(rule); });
        if (it != merged.end()) {
            it->NewCode = rule.NewCode;
            it->NewName = rule.NewName;
        } else {
            merged.push_back(rule);
        }
    }
    QString text = RuleFileMagic + QStringLiteral("\r\n");
    for (const ChangeHydraulicsItem& rule : merged)
        if (!rule.NewCode.isEmpty()) text += rule.Format() + QStringLiteral("\r\n");
    return ToCp1250(text);
}

// The old content is read and parsed completely before writing starts; if one of its rule lines
// has a bad kind, the exception leaves the file as it was.
void SaveRuleFile(const QString& fileName, const std::vector<ChangeHydraulicsItem>& listed) {
    std::vector<ChangeHydraulicsItem> inFile;
    // A file of another kind keeps none of its lines (the user agreed to replace it).
    if (QFileInfo::exists(fileName)) inFile = ReadRuleFileBytes(ReadWholeFile(fileName, MaxRuleFileSize), fileName);
    SafeWriteFile(fileName, MergedRuleFileBytes(inFile, listed));
}
