// The registry layer: the current user's settings, kept in an INI file under the XDG config folder
// ($XDG_CONFIG_HOME/Tarvoni/Pelmarindax.ini). Key paths use "\" like the registry
// ("Software\Tarvoni\Pelmarindax\Headers"); a Registry object stands on one open key, as a registry object does.
// A value that exists but is empty is kept apart from a missing one. Integers and booleans are stored as
// decimal texts; a hand-edited string value with commas reads back as one string.
#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Opens a key below the current one (a path beginning with "\" is taken from the root); with create, a
    // missing key is created. Returns false when it does not exist and create is false.
    bool OpenKey(const QString& path, bool create);
    void CloseKey();
    QString CurrentPath() const { return current_; }
    bool KeyExists(const QString& path) const;
    bool DeleteKey(const QString& path);

    bool ValueExists(const QString& name) const;
    bool DeleteValue(const QString& name);
    QStringList GetValueNames() const;
    QStringList GetKeyNames() const;

    QString ReadString(const QString& name) const;  // "" when missing
    std::optional<QString> ReadStringIfExists(const QString& name) const;
    void WriteString(const QString& name, const QString& value);
    // Integers and booleans raise Exception when the stored text is not a number (as the registry's typed
    // readers do); callers that read user-editable values catch it and keep their defaults.
    int ReadInteger(const QString& name) const;
    void WriteInteger(const QString& name, int value);
    double ReadFloat(const QString& name) const;
    void WriteFloat(const QString& name, double value);
    bool ReadBool(const QString& name) const;
    void WriteBool(const QString& name, bool value);
    // Reads with a default for a missing or malformed value.
    int ReadIntegerOr(const QString& name, int fallback) const;
    bool ReadBoolOr(const QString& name, bool fallback) const;
    QString ReadStringOr(const QString& name, const QString& fallback) const;

    void Flush();
    // The INI file behind the layer (for tests and the about box).
    static QString FileName();

private:
    QString Full(const QString& name) const;
    QString Resolve(const QString& path) const;
    std::unique_ptr<QSettings> settings_;
    QString current_;  // "Software/Tarvoni/Pelmarindax" style, "" at the root
};

// Opens (creating where missing) Software\Tarvoni\Pelmarindax; true when the object stands on it.
bool OpenProgramKey(Registry& reg);
// Opens a subkey of the program key (creating it); true on success.
bool OpenProgramSubKey(Registry& reg, const QString& subkey);
