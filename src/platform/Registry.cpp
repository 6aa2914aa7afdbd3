// Registry layer over QSettings (INI format). Keys map to INI groups; "\" separators become "/".
// Empty keys exist as a marker value named "." so that a created key is seen by KeyExists.
#include "platform/Registry.h"

#include "platform/Exception.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {
// GetValueNames takes this name out of its result; ValueExists and DeleteValue treat it like an
// ordinary value.
const QString kMarker = QStringLiteral(".");

// Brings a path to the form QSettings uses for groups: "\Software\\Tarvoni\" becomes
// "Software/Tarvoni". The doubled separators are replaced in a loop because one pass over "////"
// still leaves "//".
QString Normalize(QString path) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.contains(QStringLiteral("//"))) path.replace(QStringLiteral("//"), QStringLiteral("/"));
    while (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}
}  // namespace

QString Registry::FileName() {
    // The generic location does not include the application's name, so the path stays the same
    // whatever name the running program has set for itself.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/Tarvoni/Pelmarindax.ini");
}

Registry::Registry() : settings_(std::make_unique<QSettings>(FileName(), QSettings::IniFormat)) {}
Registry::~Registry() { settings_->sync(); }

QString Registry::Resolve(const QString& path) const {
    // This has to be tested before Normalize, which strips the leading separator that marks a path
    // from the root. With "Software/Tarvoni" open, "Headers" gives "Software/Tarvoni/Headers", but
    // "\Headers" gives "Headers".
    const bool absolute = path.startsWith(QLatin1Char('\\')) || path.startsWith(QLatin1Char('/'));
    const QString rel = Normalize(path);
    if (absolute || current_.isEmpty()) return rel;
    // An empty relative path means the open key itself; joining it would leave a trailing "/".
    if (rel.isEmpty()) return current_;
    return current_ + QLatin1Char('/') + rel;
}

QString Registry::Full(const QString& name) const {
    // The name is joined as it stands, without Normalize, so a "/" inside it reaches into a
    // subgroup. At the root no "/" is put in front.
    return current_.isEmpty() ? name : current_ + QLatin1Char('/') + name;
}

bool Registry::KeyExists(const QString& path) const {
    const QString key = Resolve(path);
    // The root counts as existing even in an empty file, so opening it writes no marker.
    if (key.isEmpty()) return true;
    settings_->beginGroup(key);
    // QSettings knows a group only by its contents, so either a value or a subgroup proves the
    // key. A parent that holds nothing but subkeys therefore exists too.
    const bool any = !settings_->childKeys().isEmpty() || !settings_->childGroups().isEmpty();
    settings_->endGroup();
    return any;
}

bool Registry::OpenKey(const QString& path, bool create) {
    const QString key = Resolve(path);
    // KeyExists gets the unresolved path because it resolves it itself; a relative key resolved
    // twice would carry the current path twice. On a failed open current_ keeps its old value.
    if (!KeyExists(path)) {
        if (!create) return false;
        settings_->setValue(key + QLatin1Char('/') + kMarker, QString());
    }
    current_ = key;
    return true;
}

void Registry::CloseKey() {
    settings_->sync();
    current_.clear();
}

bool Registry::DeleteKey(const QString& path) {
    const QString key = Resolve(path);
    // The root is refused because QSettings::remove with an empty key clears all settings.
    if (key.isEmpty() || !KeyExists(path)) return false;
    // Removes the whole group with its values and subgroups. current_ is not changed, even when it
    // names the removed key.
    settings_->remove(key);
    return true;
}

bool Registry::ValueExists(const QString& name) const { return settings_->contains(Full(name)); }

bool Registry::DeleteValue(const QString& name) {
    if (!ValueExists(name)) return false;
    settings_->remove(Full(name));
    return true;
}

QStringList Registry::GetValueNames() const {
    // Each beginGroup needs its endGroup before any other access: Full builds keys from the root,
    // and a group left open would be prefixed to them.
    settings_->beginGroup(current_);
    QStringList names = settings_->childKeys();
    settings_->endGroup();
    names.removeAll(kMarker);
    return names;
}

QStringList Registry::GetKeyNames() const {
    settings_->beginGroup(current_);
    QStringList names = settings_->childGroups();
    settings_->endGroup();
    return names;
}

std::optional<QString> Registry::ReadStringIfExists(const QString& name) const {
    const QString full = Full(name);
    if (!settings_->contains(full)) return std::nullopt;
    const QVariant v = settings_->value(full);
    // An unquoted hand-edited value "a,b" is parsed by the INI reader as a list; it is one string here.
    if (v.metaType().id() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

QString Registry::ReadString(const QString& name) const { return ReadStringIfExists(name).value_or(QString()); }

void Registry::WriteString(const QString& name, const QString& value) { settings_->setValue(Full(name), value); }

int Registry::ReadInteger(const QString& name) const {
    const auto s = ReadStringIfExists(name);
    // Stays false when the value is missing, so a missing value raises the same Exception as a
    // malformed one.
    bool ok = false;
    const int v = s ? s->trimmed().toInt(&ok) : 0;
    if (!ok) throw Exception(QStringLiteral("Invalid integer value in the settings: %1").arg(name));
    return v;
}

void Registry::WriteInteger(const QString& name, int value) { settings_->setValue(Full(name), QString::number(value)); }

double Registry::ReadFloat(const QString& name) const {
    const auto s = ReadStringIfExists(name);
    bool ok = false;
    QString t = s ? s->trimmed() : QString();
    // Accepts a decimal comma. A hand-edited 1,5 arrives as a list, is joined back to "1,5" by
    // ReadStringIfExists and becomes "1.5" here. A text with both signs, such as "1,234.5", turns
    // into "1.234.5" and raises.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const double v = t.toDouble(&ok);
    if (!ok) throw Exception(QStringLiteral("Invalid number in the settings: %1").arg(name));
    return v;
}

void Registry::WriteFloat(const QString& name, double value) {
    // 17 significant digits are enough for a double to read back as exactly the same value.
    settings_->setValue(Full(name), QString::number(value, 'g', 17));
}

bool Registry::ReadBool(const QString& name) const {
    const auto s = ReadStringIfExists(name);
    // The words are matched without regard to case. Other text, and a missing value, goes on to
    // ReadInteger: "2" is true, "0" is false and "yes" raises.
    if (s) {
        const QString t = s->trimmed().toLower();
        if (t == QLatin1String("true")) return true;
        if (t == QLatin1String("false")) return false;
    }
    return ReadInteger(name) != 0;
}

void Registry::WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

int Registry::ReadIntegerOr(const QString& name, int fallback) const {
    // A missing value is answered here without raising; the catch below is left for text that is
    // not an integer.
    if (!ValueExists(name)) return fallback;
    try {
        return ReadInteger(name);
    } catch (const Exception&) {
        return fallback;
    }
}

bool Registry::ReadBoolOr(const QString& name, bool fallback) const {
    if (!ValueExists(name)) return fallback;
    try {
        return ReadBool(name);
    } catch (const Exception&) {
        return fallback;
    }
}

QString Registry::ReadStringOr(const QString& name, const QString& fallback) const {
    // A stored empty string is returned as it is; the fallback replaces a missing value only.
    return ReadStringIfExists(name).value_or(fallback);
}

void Registry::Flush() { settings_->sync(); }

bool OpenProgramKey(Registry& reg) {
    // Writes pending changes and returns to the root before the program key is opened by its
    // absolute path.
    reg.CloseKey();
    return reg.OpenKey(QStringLiteral("\\Software\\Tarvoni\\Pelmarindax"), true);
}

bool OpenProgramSubKey(Registry& reg, const QString& subkey) {
    if (!OpenProgramKey(reg)) return false;
    // The subkey has to be relative: with a leading "\" it would be resolved from the root and not
    // below the program key.
    return reg.OpenKey(subkey, true);
}
