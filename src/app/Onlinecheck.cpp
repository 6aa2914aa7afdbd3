// The start-up update check and news: requests, answers, the first-run question and the news window.
#include "app/Onlinecheck.h"

#include "app/Globals.h"
#include "app/Main.h"
#include "app/Programoptions.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Codepage.h"
#include "platform/Messagebox.h"
#include "platform/Registry.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTimer>
#include <QListWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// AdviceFor also expects this name as the first line of the version answer, so the posted name and
// the check on the reply change together.
const QString kVersionProgramName = QStringLiteral("Pelmarindax");
const QString kNewsProgramName = QStringLiteral("Vistrel");

// Only the leading digits count: "9b" gives 9, while "b9" and an empty part give 0. Reading stops
// after 18 digits because every 18-digit number fits a qint64, so the conversion cannot overflow.
qint64 PartNumber(const QString& part) {
    qsizetype digits = 0;
    while (digits < part.size() && digits < 18 && part[digits].isDigit()) ++digits;
    return digits ? part.left(digits).toLongLong() : 0;
}

QStringList AnswerLines(const QString& text) {
    QString t = text;
    // The pair CR LF has to go first; replacing single CRs before it would turn each pair into two
    // line breaks, and the extra empty lines would shift the date and text pairs of the news.
    // Empty lines inside the text stay, since the readers go by position.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// An answer whose content type does not name utf-8, or that has none, is decoded as code page
// 1250.
QString AnswerText(const QByteArray& bytes, const QString& contentType) {
    if (contentType.contains(QLatin1String("utf-8"), Qt::CaseInsensitive)) return QString::fromUtf8(bytes);
    return FromCp1250(bytes);
}

QNetworkAccessManager& Network() {
    static QNetworkAccessManager* manager = new QNetworkAccessManager();  // keeps its cookies for the run
    return *manager;
}
}  // namespace

// "3.0.1" against "3" compares 3 with 3, then 0 with the missing part's 0, then 1 with 0, and
// returns 1.
int CompareVersions(const QString& a, const QString& b) {
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const qint64 x = i < pa.size() ? PartNumber(pa[i]) : 0;
        const qint64 y = i < pb.size() ? PartNumber(pb[i]) : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

QStringList NewsItemsSince(const QStringList& answerLines, const QDate& last) {
    QStringList items;
    // Lines are taken in steps of two, date then text, so one surplus line in the middle of an
    // answer would misalign every later pair.
    for (qsizetype i = 0; i + 1 < answerLines.size(); i += 2) {
        const QString dateLine = answerLines[i].trimmed();
        const QDate date = QDate::fromString(dateLine, Qt::ISODate);
        // The day of the last check is included, so an item published later that same day is still
        // shown at the next check.
        const bool show = !last.isValid() || (date.isValid() && date >= last);
        if (show) items << dateLine + QLatin1Char('\t') + answerLines[i + 1];
    }
    return items;
}

// With the lines Pelmarindax, 5.2, 5.0, a running 5.2 gets None, 5.1 gets Update and 4.9 gets
// Install. The name test keeps an unrelated page that arrives without an HTTP error from being
// read as versions.
VersionAdvice AdviceFor(const QStringList& lines, const QString& currentVersion) {
    if (lines.size() < 3 || lines[0].trimmed() != kVersionProgramName) return VersionAdvice::None;
    if (CompareVersions(lines[1], currentVersion) <= 0) return VersionAdvice::None;
    return CompareVersions(lines[2], currentVersion) > 0 ? VersionAdvice::Install : VersionAdvice::Update;
}

// Starts the request, then runs a local event loop until the reply finishes, fails, grows too
// large or runs out of time. The answer is filled only on success; a partial one is cleared.
bool PostForm(const QString& url, const QList<QPair<QString, QString>>& fields, const TOnlineLimits& limits,
              QByteArray& answer, QString* contentType) {
    answer.clear();
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid() || target.host().isEmpty() ||
        (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https")))
        return false;
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain; charset=utf-8"));
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(value.toUtf8());
        form->append(part);
    }
    QNetworkRequest request(target);
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setTransferTimeout(limits.timeoutMs);
    QNetworkReply* reply = Network().post(request, form);
    // The reply reads the form while sending, so the form must live as long as the reply; as its
    // child it is freed by the deleteLater below.
    form->setParent(reply);

    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The size is tested as data arrives, so an endless answer is cut off early. abort() makes the
    // reply emit finished, which ends the loop.
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        answer += reply->readAll();
        if (answer.size() > limits.maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    // The transfer time-out above starts anew whenever bytes move; this timer bounds the whole
    // request, so a server that trickles data cannot hold up the start.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(limits.timeoutMs);
    // A reply that has already finished would never quit the loop, hence the test. User input is
    // held back so that no command can start during the wait.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!tooLarge) answer += reply->readAll();
    // The size is tested again because the bytes read after the loop did not pass through the
    // readyRead handler.
    const bool ok = !tooLarge && answer.size() <= limits.maxBytes && reply->error() == QNetworkReply::NoError;
    if (contentType) *contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    reply->deleteLater();
    if (!ok) answer.clear();
    return ok;
}

void RunOnlineCheck(const TOnlineCheckContext& context) {
    TProgramOptions* options = TheProgramOptions;
    if (!options || !options->CheckUpdate || options->ServerAddress.isEmpty()) return;
    QString server = options->ServerAddress;
    while (server.endsWith(QLatin1Char('/'))) server.chop(1);

    Registry reg;
    // Without the registry key the check still runs, but neither the date nor the user's choice is
    // written here.
    const bool keyOpen = OpenProgramKey(reg) && reg.OpenKey(QStringLiteral("ProgramOptions"), true);
    const QString lastText = keyOpen ? reg.ReadStringOr(QStringLiteral("LastUpdateCheck"), QString()) : QString();
    const QDate last = QDate::fromString(lastText, Qt::ISODate);
    if (last.isValid() && last == context.today) return;

    if (options->AskForUpdateCheck) {
        const bool yes = TMainForm::ShowMessageBox(LangText(QStringLiteral("IDS_ASKFORUPDATECHECK")),
                                                   MessageBoxFlags::IconQuestion | MessageBoxFlags::YesNo) ==
                         MessageBoxResult::Yes;
        // The answer holds for this run as well as for the next starts.
        options->CheckUpdate = yes;
        options->AskForUpdateCheck = false;
        if (keyOpen) {
            reg.WriteBool(QStringLiteral("CheckUpdate"), yes);
            reg.Flush();
        }
        // A refusal returns before the date is written, as no check took place.
        if (!yes) return;
    }

    QByteArray bytes;
    QString type;
    if (PostForm(server + QStringLiteral("/vercheck.php"),
                 {{QStringLiteral("ProgramName"), kVersionProgramName},
                  {QStringLiteral("RequestFields"), QStringLiteral("ProgramName;Version;UpdateMinVersion")}},
                 context.limits, bytes, &type)) {
        // Any answer that arrives counts as today's check, whatever it says. After a failed
        // request the old date stays, and the news is still requested below.
        if (keyOpen) {
            reg.WriteString(QStringLiteral("LastUpdateCheck"), context.today.toString(Qt::ISODate));
            reg.Flush();
        }
        const VersionAdvice advice = AdviceFor(AnswerLines(AnswerText(bytes, type)), context.currentVersion);
        if (advice != VersionAdvice::None)
            TMainForm::ShowMessageBox(LangText(advice == VersionAdvice::Install ? QStringLiteral("IDS_NEWVERSIONINSTALL")
                                                                                : QStringLiteral("IDS_NEWVERSIONUPDATE")),
                                      MessageBoxFlags::IconWarning);
    }

    if (!options->ReadNews) return;
    if (!PostForm(server + QStringLiteral("/readnews.php"),
                  {{QStringLiteral("ProgramName"), kNewsProgramName},
                   {QStringLiteral("RequestFields"), QStringLiteral("Date;Text")}},
                  context.limits, bytes, &type))
        return;
    // Here last is still the date read at the beginning, not the one just written; with today's
    // date, items from the days between would be dropped. On a first run it is invalid and every
    // item is shown.
    const QStringList news = NewsItemsSince(AnswerLines(AnswerText(bytes, type)), last);
    if (news.isEmpty()) return;
    TNewsForm form(context.owner, news);
    ReadFormPlacement(&form);
    form.exec();
    WriteFormPlacement(&form);
}

TNewsForm::TNewsForm(QWidget* owner, const QStringList& news) : QDialog(owner) {
    setObjectName(QStringLiteral("NewsForm"));
    setWindowTitle(QStringLiteral("Aktuális hírek"));
    auto* layout = new QVBoxLayout(this);
    NewsList = new QListWidget(this);
    NewsList->setObjectName(QStringLiteral("NewsList"));
    NewsList->setWordWrap(true);
    // Lays the items out again when the dialog is resized, so the wrapped text follows the new
    // width.
    NewsList->setResizeMode(QListView::Adjust);
    NewsList->setSpacing(3);
    NewsList->setSelectionMode(QAbstractItemView::NoSelection);
    // The list takes no focus, which leaves the keyboard to the default OK button.
    NewsList->setFocusPolicy(Qt::NoFocus);
    // The date and the text of an item, the text shown as it came (plain text, never markup).
    for (const QString& line : news) {
        QString shown = line;
        // The tab is the separator NewsItemsSince puts between date and text.
        shown.replace(QLatin1Char('\t'), QStringLiteral("   "));
        NewsList->addItem(shown);
    }
    layout->addWidget(NewsList);
    auto* note = new QLabel(
        QStringLiteral("A hírek letöltését a program beállítások viselkedés lapján lehet ki illetve bekapcsolni."), this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(560, 320);
    // Comes last, when all child widgets exist and carry their object names.
    TranslateForm(this);
}
