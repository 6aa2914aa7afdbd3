// The string table, read once from the resources ":/strings/*.xml" (format in Stringtable.h).
#include "foundation/Stringtable.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QHash>

namespace {
// Parses the string resources into one hash the first time Table is called and serves later
// lookups from it. The lookup and the test setter share this function-local static, so whichever
// runs first triggers the read, and a test entry lands on top of the loaded texts.
QHash<int, QString>& Table() {
    static QHash<int, QString> table = [] {
        QHash<int, QString> t;
        const QDir dir(QStringLiteral(":/strings"));
        for (const QString& name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            QDomDocument doc;
            if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file)) {
                qWarning("String table %s is not readable XML", qPrintable(name));
                continue;
            }
            for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("string")); !e.isNull();
                 e = e.nextSiblingElement(QStringLiteral("string"))) {
                bool ok = false;
                const int id = e.attribute(QStringLiteral("id")).toInt(&ok);
                // An entry whose id is missing or not a whole number is left out without a
                // message.
                if (ok) t.insert(id, e.text());
            }
        }
        return t;
    }();
    return table;
}
}  // namespace

QString LoadResourceString(int id) { return Table().value(id); }

void SetResourceStringForTest(int id, const QString& text) { Table().insert(id, text); }
