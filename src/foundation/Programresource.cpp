// Resource lookup by type and name, without regard to case.
#include "foundation/Programresource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Lists one resource directory in name order and returns the bytes of the first file whose name
// matches, with or without its last extension; an empty name, no match or a file that cannot be
// opened gives nullopt.
std::optional<QByteArray> FindProgramResource(const QString& type, const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    const QDir dir(QStringLiteral(":/") + type.toLower());
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& fi : files) {
        if (fi.completeBaseName().compare(name, Qt::CaseInsensitive) != 0 &&
            fi.fileName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QFile f(fi.filePath());
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        return f.readAll();
    }
    return std::nullopt;
}
