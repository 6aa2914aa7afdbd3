// Column layout files (see Headerfiles.h).
#include "app/Headerfiles.h"

#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "platform/Safefile.h"

#include <QFile>
#include <QStringList>

namespace {
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;
constexpr int kMaxLayoutName = 64;
constexpr int kMaxValueLength = 1024;
const QString kHeaders = QStringLiteral("Headers");

bool HasControl(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

bool IsColumnId(const QString& text) {
    bool ok = false;
    const int id = text.toInt(&ok);
    return ok && id >= 0 && id <= 32767 && text == QString::number(id);
}

bool LayoutNameAcceptable(const QString& name) {
    return !name.isEmpty() && name.size() <= kMaxLayoutName && !HasControl(name) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..");
}

bool EntryAcceptable(const QString& name, const QString& value) {
    if (value.size() > kMaxValueLength || HasControl(value)) return false;
    if (name == QLatin1String("Order")) {
        if (value.isEmpty()) return true;
        const QStringList ids = value.split(QLatin1Char(','));
        for (const QString& id : ids)
            if (!IsColumnId(id.trimmed())) return false;
        return true;
    }
    return IsColumnId(name);
}

[[noreturn]] void RaiseDamaged(const QString& fileName, int line) {
    QString text = LangFormat(QStringLiteral("IDS_HEADERFILEERROR"), {fileName, QString::number(line)});
    if (text.isEmpty()) text = QStringLiteral("The column layout file %1 is damaged (line %2); nothing was loaded.").arg(fileName).arg(line);
    throw Exception(text);
}

QByteArray ReadFileCapped(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileSize) {
        QString text = LangFormat(QStringLiteral("IDS_HEADERFILEREAD"), {fileName});
        if (text.isEmpty()) text = QStringLiteral("The column layout file %1 cannot be read.").arg(fileName);
        throw Exception(text);
    }
    return f.readAll();
}
}  // namespace

THeaderLayoutFile::Entries& THeaderLayoutFile::Section(const QString& name) {
    for (auto& s : Sections)
        if (s.first == name) return s.second;
    Sections.append({name, {}});
    return Sections.last().second;
}

void THeaderLayoutFile::Set(const QString& section, const QString& name, const QString& value) {
    Entries& entries = Section(section);
    for (auto& e : entries)
        if (e.first == name) {
            e.second = value;
            return;
        }
    entries.append({name, value});
}

THeaderLayoutFile ParseHeaderLayoutFile(const QByteArray& bytes, const QString& fileName) {
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    const QString text = QString::fromUtf8(data);
    if (text.contains(QChar::ReplacementCharacter)) RaiseDamaged(fileName, 1);
    THeaderLayoutFile file;
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))) continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            if (!trimmed.endsWith(QLatin1Char(']'))) RaiseDamaged(fileName, i + 1);
            section = trimmed.mid(1, trimmed.size() - 2);
            if (!LayoutNameAcceptable(section)) RaiseDamaged(fileName, i + 1);
            file.Section(section);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (section.isEmpty() || eq < 0) RaiseDamaged(fileName, i + 1);
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        if (!EntryAcceptable(name, value)) RaiseDamaged(fileName, i + 1);
        file.Set(section, name, value);
    }
    return file;
}

QByteArray WriteHeaderLayoutFile(const THeaderLayoutFile& file) {
    QString text;
    for (const auto& [section, entries] : file.Sections) {
        text += QLatin1Char('[') + section + QStringLiteral("]\r\n");
        for (const auto& [name, value] : entries) text += name + QLatin1Char('=') + value + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

void SaveHeaderLayouts(const QString& fileName) {
    Registry reg;
    if (!OpenProgramSubKey(reg, kHeaders)) return;
    const QStringList layouts = reg.GetKeyNames();
    if (layouts.isEmpty()) return;  // nothing to write: the file stays as it was
    THeaderLayoutFile file;
    if (QFile::exists(fileName)) file = ParseHeaderLayoutFile(ReadFileCapped(fileName), fileName);
    for (const QString& layout : layouts) {
        Registry sub;
        if (!OpenProgramSubKey(sub, kHeaders + QLatin1Char('\\') + layout)) continue;
        for (const QString& name : sub.GetValueNames()) file.Set(layout, name, sub.ReadString(name));
    }
    SafeWriteFile(fileName, WriteHeaderLayoutFile(file));
}

void LoadHeaderLayouts(const QString& fileName) {
    const THeaderLayoutFile file = ParseHeaderLayoutFile(ReadFileCapped(fileName), fileName);
    for (const auto& [section, entries] : file.Sections) {
        Registry reg;
        if (!OpenProgramSubKey(reg, kHeaders + QLatin1Char('\\') + section)) continue;
        for (const auto& [name, value] : entries) reg.WriteString(name, value);
        reg.Flush();
    }
}

void DeleteHeaderLayouts() {
    Registry reg;
    if (!OpenProgramKey(reg)) return;
    reg.DeleteKey(kHeaders);
    reg.Flush();
}

void DeleteFormPositions() {
    Registry reg;
    if (!OpenProgramKey(reg)) return;
    for (const char* key : {"FormPosition", "FormMaximalization", "SplitPositions"}) reg.DeleteKey(QLatin1String(key));
    reg.Flush();
}
