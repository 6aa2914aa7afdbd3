// Build tool: makes the starter device database from device XML sources with the program's own import, so
// that a fresh installation calculates at once.
//
//   vistrel_devicedb_build OUTPUT_FOLDER LANGUAGE_MASK SOURCE.xml...
//
// The database file is made anew in OUTPUT_FOLDER (an old one and its backup are removed first). The item
// texts are chosen by the language that LANGUAGE_MASK (e.g. languages/*.xm?) loads as the default. Every
// problem of the import is printed and fails the tool, so that a broken source fails the build.
#include "devicedb/Devicedbimport.h"
#include "devicedb/Devicedbxml.h"
#include "devicedb/Mydevicedb.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: vistrel_devicedb_build OUTPUT_FOLDER LANGUAGE_MASK SOURCE.xml...\n");
        return 2;
    }
    const QString folder = args[0];
    QDomDocument document;
    TVQLanguages languages;
    languages.PackedOnlyForInterface = false;
    languages.LoadLanguages(document, args[1]);
    languages.SetLanguage(QString());  // the default language of the files
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    const QString file = QDir(folder).filePath(QLatin1String(kDeviceDatabaseFileName));
    QFile::remove(file);
    QFile::remove(file + QStringLiteral(".bak"));
    try {
        TDeviceDataModuleForm store(folder, QLatin1String(kDeviceDatabaseFileName));
        ItemMacros.clear();
        GlobalMacros.clear();
        TDeviceImport import(store);
        for (const QString& source : args.mid(2)) import.AddFile(source);
        const TDeviceImportReport& report = import.Run();
        for (const QString& problem : report.Problems) std::fprintf(stderr, "%s\n", qPrintable(problem));
        store.SaveDatabase();
        QFile::remove(file + QStringLiteral(".bak"));  // the empty file the store began with
        std::printf("%s: %d items from %d files\n", qPrintable(file), report.Stored, report.Files);
        if (!report.Problems.isEmpty() || report.Failed > 0 || report.Stored == 0) {
            QFile::remove(file);
            return 1;
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        QFile::remove(file);
        return 1;
    }
    return 0;
}
