// Start-up shared by the fuzz targets and the seed writing (see Fuzzsupport.h).
#include "Fuzzsupport.h"

#include "foundation/Listheaderformat.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "project/Projektoptions.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
QTemporaryDir* gScratch = nullptr;

// Fuzzed readers save and sync their files many times a second; on a shared disk one sync can stall for
// seconds and pass for a hang. The scratch folder lies in memory (/dev/shm) where there is one, and it is
// removed when the target ends.
QTemporaryDir* NewScratch() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    if (shm.isDir() && shm.isWritable()) {
        auto* dir = new QTemporaryDir(shm.filePath() + QStringLiteral("/vistrel-fuzz-XXXXXX"));
        if (dir->isValid()) return dir;
        delete dir;
    }
    return new QTemporaryDir();
}

void RemoveScratch() {
    delete gScratch;
    gScratch = nullptr;
}

void WriteSeedsAndExit(const char* folder) {
    QDir().mkpath(QString::fromLocal8Bit(folder));
    int count = 0;
    FuzzSeeds([&](const QString& name, const QByteArray& bytes) {
        Fuzz::WriteFile(QString::fromLocal8Bit(folder), name, bytes);
        ++count;
    });
    std::printf("%d seeds written to %s\n", count, folder);
    std::fflush(stdout);
    RemoveScratch();
    std::_Exit(0);
}
}  // namespace

// Fontconfig keeps the patterns of every font family it was asked for until the process ends; fuzzed
// metafiles and RTF texts ask for many faces and sizes. Those are the library's caches, not leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    gScratch = NewScratch();
    std::atexit(RemoveScratch);
    const QString home = gScratch->path();
    setenv("XDG_CONFIG_HOME", qPrintable(home + "/config"), 1);
    setenv("XDG_DATA_HOME", qPrintable(home + "/data"), 1);
    setenv("XDG_CACHE_HOME", qPrintable(home + "/cache"), 1);
    setenv("XDG_DATA_DIRS", qPrintable(home + "/system"), 1);
    QDir().mkpath(home + "/runtime");
    QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", qPrintable(home + "/runtime"), 1);
    // Qt's warnings on odd input (a font without OpenType tables, a painter on an empty picture) come by the
    // thousand and only slow the run; critical and fatal messages still reach the log.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    static int appArgc = 1;
    static char* appArgv[] = {(*argv)[0], nullptr};
    new QApplication(appArgc, appArgv);
    SetMessageBoxHandler([](const QString&, const QString&, int flags) { return DefaultMessageBoxAnswer(flags); });
    // The shipped English texts, so that readers format their messages as in the program.
    auto* languages = new TVQLanguages();
    languages->PackedOnlyForInterface = false;
    QDomDocument document;
    languages->LoadLanguages(document, QStringLiteral(VISTREL_SOURCE_DIR "/languages/English.xml"));
    if (!languages->Languages.empty()) languages->SetLanguage(languages->Languages.front().Id);
    CurrentProjektOptions = new TProjektOptions(false);
    // Column formats come from the built-in templates with this program's columns, as in the program.
    ColumnModuleMask = 2;
    ListHeaderXMLDocument = new QDomDocument();
    if (const char* seeds = std::getenv("VISTREL_FUZZ_SEEDS")) WriteSeedsAndExit(seeds);
    return 0;
}

namespace Fuzz {
QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

QString FreshFolder() {
    const QString folder = gScratch->path() + QStringLiteral("/input");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

QString WriteFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray SourceFile(const QString& relativePath) {
    return ReadFile(QStringLiteral(VISTREL_SOURCE_DIR "/") + relativePath);
}
}  // namespace Fuzz
