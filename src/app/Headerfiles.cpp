// Column layout files (see Headerfiles.h).
#include "app/Headerfiles.h"

#include "foundation/Vqlanguages.h"
#include "platform/Codepage.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "platform/Safefile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

namespace {
// Carries column layouts between the "Headers" key of the program's registry and an INI-like text
// file. Both directions go through THeaderLayoutFile, which keeps sections and entries in file
// order. Loading parses and checks the complete file before it opens the registry, so a damaged
// line raises an exception with nothing stored. Saving first reads an existing file and then lays
// the registry's values over it. Parsing, not writing, is where names and values are checked.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;
constexpr int kMaxLayoutName = 64;
constexpr int kMaxValueLength = 1024;
const QString kHeaders = QStringLiteral("Headers");

// Control characters break the line structure of the file; a TAB inside a value (a user title may hold one)
// does not, so values may keep it.
bool HasControl(const QString& text, bool tabAllowed = false) {
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && !(tabAllowed && c == QLatin1Char('\t'))) || c.unicode() == 0x7F) return true;
    return false;
}

bool IsColumnId(const QString& text) {
    bool ok = false;
    const int id = text.toInt(&ok);
    // Comparing with the number written back refuses other spellings of the same id, such as "007"
    // or "+5", which would otherwise become separate entries for one column.
    return ok && id >= 0 && id <= 32767 && text == QString::number(id);
}

bool LayoutNameAcceptable(const QString& name) {
    // A layout name becomes one step of a registry path in LoadHeaderLayouts. A slash or backslash
    // in it would lead to another key, so both are refused.
    return !name.isEmpty() && name.size() <= kMaxLayoutName && !HasControl(name) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..");
}

bool EntryAcceptable(const QString& name, const QString& value) {
    if (value.size() > kMaxValueLength || HasControl(value, true)) return false;
    if (name == QLatin1String("Order")) {
        if (value.isEmpty()) return true;
        const QStringList ids = value.split(QLatin1Char(','));
        // Blanks around ids are allowed, so "3, 5" passes, but "3,,5" fails because the empty id
        // is no number. Any entry name other than "Order" must itself be a column id.
        for (const QString& id : ids)
            if (!IsColumnId(id.trimmed())) return false;
        return true;
    }
    return IsColumnId(name);
}

[[noreturn]] void RaiseDamaged(const QString& fileName, int line) {
    QString text = LangFormat(QStringLiteral("IDS_HEADERFILEERROR"), {fileName, QString::number(line)});
    // The built-in English text stands in when the language text comes back empty, so the
    // exception always carries a message.
    if (text.isEmpty()) text = QStringLiteral("The column layout file %1 is damaged (line %2); nothing was loaded.").arg(fileName).arg(line);
    throw Exception(text);
}

QByteArray ReadFileCapped(const QString& fileName) {
    QFile f(fileName);
    // The size is checked before reading, so an oversized file is never loaded into memory. A file
    // of exactly 4 MiB still passes.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileSize) {
        QString text = LangFormat(QStringLiteral("IDS_HEADERFILEREAD"), {fileName});
        if (text.isEmpty()) text = QStringLiteral("The column layout file %1 cannot be read.").arg(fileName);
        throw Exception(text);
    }
    return f.readAll();
}
}  // namespace

THeaderLayoutFile::Entries& THeaderLayoutFile::Section(const QString& name) {
    const auto found = sectionIndex_.constFind(name);
    if (found != sectionIndex_.constEnd()) return Sections[*found].second;
    // Sections, sectionIndex_ and entryIndex_ must grow together: entryIndex_[i] belongs to
    // Sections[i]. Use the returned reference only until the next section is added, as that can
    // move the storage.
    sectionIndex_.insert(name, Sections.size());
    Sections.append({name, {}});
    entryIndex_.append(QHash<QString, qsizetype>());
    return Sections.last().second;
}

void THeaderLayoutFile::Set(const QString& section, const QString& name, const QString& value) {
    // Section must run first, because it creates the index slot that the next line looks up.
    Entries& entries = Section(section);
    QHash<QString, qsizetype>& index = entryIndex_[sectionIndex_.value(section)];
    const auto found = index.constFind(name);
    if (found != index.constEnd()) {
        // A repeated name takes the later value but keeps its first position, so the order of the
        // entries in the file stays stable.
        entries[*found].second = value;
        return;
    }
    index.insert(name, entries.size());
    entries.append({name, value});
}

namespace {
// The file's text: UTF-8 (after a byte-order mark) when it is valid UTF-8, else code page 1250, the form
// layout files written by older programs have.
QString DecodeLayoutText(const QByteArray& bytes) {
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray data = bom ? bytes.mid(3) : bytes;
    // Stateless makes a sequence cut off at the end of the data count as an error instead of being
    // held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(data);
    // A byte-order mark settles the encoding, so invalid bytes after it stay as replacement
    // characters, which ParseHeaderLayoutFile refuses. Without the mark, a lone byte 0xE1 is
    // invalid UTF-8 and is read as "á" from code page 1250.
    if (!utf8.hasError() || bom) return text;
    return FromCp1250(data);
}

// The first column of every table (the item's name) stays first and shown, as the column dialog keeps it.
QString FirstColumnFirst(const QString& order) {
    QStringList ids = order.split(QLatin1Char(','));
    for (QString& id : ids) id = id.trimmed();
    // "3,0, 5" becomes "0,3,5", and repeated zeros shrink to one. An order without column 0 is
    // returned unchanged.
    if (ids.removeAll(QStringLiteral("0")) == 0) return order;
    ids.prepend(QStringLiteral("0"));
    return ids.join(QLatin1Char(','));
}
}  // namespace

THeaderLayoutFile ParseHeaderLayoutFile(const QByteArray& bytes, const QString& fileName) {
    const QString text = DecodeLayoutText(bytes);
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
            // "[Pipes]" gives "Pipes". "[]" gives an empty name, which the next check refuses, so
            // an empty section later on can only mean that no header has been read yet.
            section = trimmed.mid(1, trimmed.size() - 2);
            if (!LayoutNameAcceptable(section)) RaiseDamaged(fileName, i + 1);
            // The section is registered even if no entry follows, so a file with a bare header
            // does not count as empty in LoadHeaderLayouts.
            file.Section(section);
            continue;
        }
        // Only the first '=' divides the line, so a value may contain more of them.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (section.isEmpty() || eq < 0) RaiseDamaged(fileName, i + 1);
        const QString name = line.left(eq).trimmed();
        // "name = value" as INI files are often written: the blanks around the value are no part of it (a
        // stored value begins with its width and ends with a number).
        QString value = line.mid(eq + 1).trimmed();
        if (!EntryAcceptable(name, value)) RaiseDamaged(fileName, i + 1);
        // These changes come after the check and bring column 0 into line: it moves to the front
        // of the order, and a leading minus of its value is dropped, so "-80" becomes "80".
        if (name == QLatin1String("Order")) value = FirstColumnFirst(value);
        else if (name == QLatin1String("0") && value.startsWith(QLatin1Char('-'))) value.remove(0, 1);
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
    // No byte-order mark is written; the decoder recognises the text as valid UTF-8 without one.
    return text.toUtf8();
}

void SaveHeaderLayouts(const QString& fileName) {
    Registry reg;
    if (!OpenProgramSubKey(reg, kHeaders)) return;
    // The path is noted before the loop because each OpenKey in it moves the registry object to a
    // layout's key.
    const QString headers = reg.CurrentPath();
    const QStringList layouts = reg.GetKeyNames();
    if (layouts.isEmpty()) return;  // nothing to write: the file stays as it was
    THeaderLayoutFile file;
    // Layouts that only the file holds survive the save. If the file is damaged, the exception
    // leaves it untouched.
    if (QFile::exists(fileName)) file = ParseHeaderLayoutFile(ReadFileCapped(fileName), fileName);
    for (const QString& layout : layouts) {
        if (!reg.OpenKey(QLatin1Char('\\') + headers + QLatin1Char('\\') + layout, false)) continue;
        for (const QString& name : reg.GetValueNames()) file.Set(layout, name, reg.ReadString(name));
    }
    SafeWriteFile(fileName, WriteHeaderLayoutFile(file));
}

void LoadHeaderLayouts(const QString& fileName) {
    const THeaderLayoutFile file = ParseHeaderLayoutFile(ReadFileCapped(fileName), fileName);
    // This is reached by a file of blank lines and comments alone, which parses without error.
    if (file.Sections.isEmpty()) {
        QString text = LangFormat(QStringLiteral("IDS_HEADERFILEEMPTY"), {fileName});
        if (text.isEmpty()) text = QStringLiteral("The file %1 holds no column layout; nothing was loaded.").arg(fileName);
        throw Exception(text);
    }
    // One registry object for the whole file, written out once: opening and flushing per layout rewrites
    // the settings file each time.
    Registry reg;
    if (!OpenProgramSubKey(reg, kHeaders)) return;
    const QString headers = QLatin1Char('\\') + reg.CurrentPath() + QLatin1Char('\\');
    for (const auto& [section, entries] : file.Sections) {
        if (!reg.OpenKey(headers + section, true)) continue;
        // Only the entries in the file are written; other values already stored for the layout are
        // not removed. A layout whose key cannot be opened is passed over and the rest still load.
        for (const auto& [name, value] : entries) reg.WriteString(name, value);
    }
    reg.Flush();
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
    // The three keys sit directly under the program key, so the column layouts under "Headers" are
    // not touched.
    for (const char* key : {"FormPosition", "FormMaximalization", "SplitPositions"}) reg.DeleteKey(QLatin1String(key));
    reg.Flush();
}
