// Helpers shared by the tests: hex literals, source and build folders, a temporary folder per test.
#pragma once
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

inline QByteArray Hex(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }
inline QString SourceDir() { return QStringLiteral(VISTREL_SOURCE_DIR); }
inline QString BinaryDir() { return QStringLiteral(VISTREL_BINARY_DIR); }

// Records the URLs the program asks the desktop to open (install with QDesktopServices::setUrlHandler(scheme,
// &recorder, "Open")).
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }
};
