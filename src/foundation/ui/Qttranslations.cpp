// Qt's translation catalogue of the user-interface language, swapped when the language changes.
#include "foundation/ui/Qttranslations.h"

#include "foundation/Vqlanguages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {
// Keeps at most one Qt catalogue installed, held in a function-local static. Installing removes
// the old translator before trying the new one, so a failed load leaves no catalogue. The overload
// without a locale passes the C locale when no language is set, which ends after the removal.
std::unique_ptr<QTranslator>& Installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
}  // namespace

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool InstallQtTranslations(const QLocale& locale) {
    std::unique_ptr<QTranslator>& installed = Installed();
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (locale.language() == QLocale::C || !QCoreApplication::instance()) return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QtTranslationsFolder()))
        return false;
    // The application does not take ownership, so the translator must live on in the static.
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

bool InstallQtTranslations() {
    const TVQLanguages* languages = TVQLanguages::Instance;
    return InstallQtTranslations(languages && languages->Language ? languages->Language->QtLocale() : QLocale::c());
}
