// The language manager: loaded languages and text lookup by key.
// (Minimal form; the full manager with loading, selection, placeholders and form translation follows.)
#pragma once
#include <QMap>
#include <QString>

class TVQLanguages {
public:
    TVQLanguages();
    ~TVQLanguages();
    static TVQLanguages* Instance;

    QString GetText(const QString& key) const;
    void SetTextForTest(const QString& key, const QString& text) { strings_[key] = text; }

private:
    QMap<QString, QString> strings_;
};

// The text of key in the current language; "" when there is no language manager or no such key.
QString LangText(const QString& key);
