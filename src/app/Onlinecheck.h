// The start-up update check and news. At most once a calendar day (registry value LastUpdateCheck of the
// ProgramOptions key, an ISO date "yyyy-MM-dd") the program posts two small multipart forms to the web
// server of the program setting ServerAddress and shows what they answer as plain text:
//   POST <server>/vercheck.php  ProgramName=Pelmarindax  RequestFields=ProgramName;Version;UpdateMinVersion
//     answer lines: program name, newest version, lowest version from which an update suffices
//   POST <server>/readnews.php  ProgramName=Vistrel      RequestFields=Date;Text
//     answer lines in pairs: an ISO date, the text of that item
// Without a server address no request is made and nothing is asked. Each request has a time-out and a size
// cap; a failure is silent (the version check is tried again at the next start).
#pragma once
#include <QByteArray>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QListWidget;
class QWidget;

// Versions as numbers part by part ("2.10" is newer than "2.9"; a missing part counts as 0; a part's
// leading digits are its number). Negative, zero or positive like a comparison.
int CompareVersions(const QString& a, const QString& b);

// The news items of an answer dated on or after last (every item when last is invalid), as "date\ttext"
// lines. Date lines that are no ISO date are left out unless last is invalid; a final date line without
// its text is left out.
QStringList NewsItemsSince(const QStringList& answerLines, const QDate& last);

// What the version answer asks the user: nothing, an update or a new installation.
enum class VersionAdvice { None, Update, Install };
VersionAdvice AdviceFor(const QStringList& answerLines, const QString& currentVersion);

struct TOnlineLimits {
    int timeoutMs = 10000;
    qint64 maxBytes = 64 * 1024;
};

// Posts the fields as a multipart form to url and waits for the answer (events are served meanwhile).
// False on a network or HTTP error, a time-out, an answer over the size cap or a URL that is not http(s).
bool PostForm(const QString& url, const QList<QPair<QString, QString>>& fields, const TOnlineLimits& limits,
              QByteArray& answer, QString* contentType = nullptr);

struct TOnlineCheckContext {
    QWidget* owner = nullptr;
    QString currentVersion;  // the version text up to its first blank
    QDate today;
    TOnlineLimits limits;
};

// The whole check as the main window runs it at start-up, on TheProgramOptions and the registry.
void RunOnlineCheck(const TOnlineCheckContext& context);

// The news window: the items in a list (date and text, wrapped), a note that news can be switched off, and OK.
class TNewsForm : public QDialog {
    Q_OBJECT
public:
    TNewsForm(QWidget* owner, const QStringList& news);
    QListWidget* NewsList = nullptr;
};
