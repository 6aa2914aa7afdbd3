// Opening addresses outside the program (web and mail links, help pages) through the desktop. Only the
// kinds of address the program offers are opened: http/https pages, mailto addresses and local HTML
// pages; anything else is refused, so that a text from a language file or the registry cannot start a
// program or open an arbitrary file.
#pragma once
#include <QString>
#include <QUrl>
#include <functional>

// The opener behind ShellOpen (QDesktopServices::openUrl unless a test installed another); returns the
// previous one.
using UrlOpenerFunction = std::function<bool(const QUrl&)>;
UrlOpenerFunction SetUrlOpener(UrlOpenerFunction opener);

// A web address as shown on a label ("www.example.org" or "https://..."): the http/https URL, or an
// invalid URL when the text is no web address.
QUrl WebAddressUrl(const QString& text);
// "mailto:" + a plain mail address; an invalid URL for anything else (blanks, "?", more than one "@").
QUrl MailAddressUrl(const QString& address);

// Opens an http, https, mailto or file URL; false (nothing opened) for any other or an invalid URL.
bool ShellOpen(const QUrl& url);
