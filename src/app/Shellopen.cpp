// Checked opening of web, mail and help addresses.
#include "app/Shellopen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// Turns text into a URL and hands it to an exchangeable opener. WebAddressUrl and MailAddressUrl
// answer unsuitable text with an invalid URL, which ShellOpen refuses, so their results can be
// passed on unchecked. ShellOpen tests the scheme again itself, since a caller may bring a URL
// from elsewhere. The opener lives in one static, made on first use.
UrlOpenerFunction& Opener() {
    static UrlOpenerFunction opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}
}  // namespace

UrlOpenerFunction SetUrlOpener(UrlOpenerFunction opener) {
    UrlOpenerFunction old = std::move(Opener());
    // An empty function brings the desktop opener back, so the slot does not end up holding an
    // empty std::function, whose call would throw.
    Opener() = opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return old;
}

QUrl WebAddressUrl(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(QRegularExpression(QStringLiteral("\\s")))) return {};
    const bool hasScheme = t.contains(QStringLiteral("://"));
    QUrl url(hasScheme ? t : QStringLiteral("https://") + t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return url;
}

QUrl MailAddressUrl(const QString& address) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._%+\\-]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}$"));
    const QString a = address.trimmed();
    if (!plain.match(a).hasMatch()) return {};
    return QUrl(QStringLiteral("mailto:") + a, QUrl::StrictMode);
}

bool ShellOpen(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto") &&
        scheme != QLatin1String("file"))
        return false;
    if (scheme == QLatin1String("file")) {
        // Only the part after the last dot counts: "help.html.exe" yields "exe" and is refused.
        const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
        if (suffix != QLatin1String("htm") && suffix != QLatin1String("html")) return false;
    }
    return Opener()(url);
}
