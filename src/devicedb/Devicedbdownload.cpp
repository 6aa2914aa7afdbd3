// The download of the device database archive (see Devicedbdownload.h).
#include "devicedb/Devicedbdownload.h"

#include "devicedb/Devicedbtext.h"
#include "devicedb/Ziparchive.h"
#include "platform/Exception.h"
#include "platform/Systemtext.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

// Checks the base and the name first and returns an empty URL at the first failure, so callers
// test the result for validity.
QUrl DatabaseArchiveUrl(const QString& serverBase, const QString& archiveName) {
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    const QString base = serverBase.trimmed();
    // The pattern allows dots inside a name, so "a..b" would match; the separate test for ".."
    // rejects it.
    if (base.isEmpty() || !plainName.match(archiveName).hasMatch() || archiveName.contains(QLatin1String(".."))) return {};
    QUrl url(base, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    // With the trailing slashes gone, a base path of "/prefix//" gives "/prefix/database/" and the
    // name, and an empty path gives "/database/" and the name.
    url.setPath(path + QStringLiteral("/database/") + archiveName);
    return url;
}

namespace {
// text keys: IDS_DOWNLOADDEADLINE IDS_DOWNLOADSTATUS IDS_DOWNLOADTIMEOUT IDS_DOWNLOADTOOLARGE IDS_DOWNLOADSHORT IDS_DOWNLOADFAILED
[[noreturn]] void Fail(const QString& key, const QString& fallback, std::initializer_list<QString> values) {
    throw Exception(DeviceDBMessage(key, fallback, values));
}
}  // namespace

// The request runs asynchronously while a local event loop waits for it. The handlers cannot throw
// through the loop, so they record the reason in a flag and abort the reply; the flags, status and
// error are turned into a result or an exception after the loop ends.
std::optional<QByteArray> DownloadArchive(const QUrl& url, const TDownloadLimits& limits, const DownloadProgress& progress) {
    const QString address = url.toDisplayString();
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    request.setTransferTimeout(limits.TimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = manager.get(request);
    QByteArray body;
    bool cancelled = false, tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray chunk = reply->readAll();
        // The size is tested before appending, so body never grows past MaxArchiveSize, even when
        // no length was announced.
        if (body.size() + chunk.size() > limits.MaxArchiveSize) {
            // The flag is set before abort(), because abort() ends the reply and the code after
            // the loop must find the reason.
            tooLarge = true;
            reply->abort();
            return;
        }
        body += chunk;
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        // An unknown total arrives as -1 and passes this test; the check on received data then
        // enforces the cap.
        if (total > limits.MaxArchiveSize) {
            tooLarge = true;
            reply->abort();
            return;
        }
        if (progress && !progress(received, total)) {
            cancelled = true;
            reply->abort();
        }
    });
    // An announced length over the cap is refused with the headers, before any of the body is waited for.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        bool ok = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && announced > limits.MaxArchiveSize) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A server that sends a byte now and then is never idle long enough for the time-out: the whole transfer
    // has a deadline of its own.
    bool pastDeadline = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        pastDeadline = true;
        reply->abort();
    });
    deadline.start(limits.MaxTransferMs);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, so entering the loop then
    // would wait forever. User input is held back meanwhile, while network events and timers still
    // run.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    // Picks up data still buffered when the reply finished, under the same cap. An aborted reply
    // may already be closed, hence the isOpen test.
    if (!tooLarge && !cancelled && reply->isOpen()) {
        const QByteArray rest = reply->readAll();
        if (body.size() + rest.size() > limits.MaxArchiveSize)
            tooLarge = true;
        else
            body += rest;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    reply->deleteLater();
    // The order of the tests from here on matters. An abort by the handlers leaves the reply with
    // a cancellation error, which would be reported as a time-out further down, so the flags are
    // examined before the error.
    if (cancelled) return std::nullopt;
    if (pastDeadline && !tooLarge)
        Fail(QStringLiteral("IDS_DOWNLOADDEADLINE"), QStringLiteral("The download of %s did not finish within %s seconds; it was stopped."),
             {address, QString::number(limits.MaxTransferMs / 1000.0)});
    if (tooLarge)
        Fail(QStringLiteral("IDS_DOWNLOADTOOLARGE"), QStringLiteral("The archive %s is larger than %s; it is not loaded."),
             {address, SizeText(limits.MaxArchiveSize)});
    // Qt also reports such a status as a network error; testing it first gives the message with
    // the status number.
    if (status >= 400)
        Fail(QStringLiteral("IDS_DOWNLOADSTATUS"), QStringLiteral("The server answered %s for %s."),
             {QString::number(status), address});
    bool ok = false;
    const qint64 length = announced.toLongLong(&ok);
    const bool lengthKnown = announced.isValid() && ok;
    // A connection closed before the announced length arrived is a short read.
    if (lengthKnown && length != body.size() &&
        (error == QNetworkReply::NoError || error == QNetworkReply::RemoteHostClosedError))
        Fail(QStringLiteral("IDS_DOWNLOADSHORT"), QStringLiteral("The archive %s arrived incomplete (%s of %s bytes)."),
             {address, QString::number(body.size()), QString::number(length)});
    // Cancelling, the deadline and the size cap have been dealt with above, so a cancellation
    // still seen here comes from the transfer time-out.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        Fail(QStringLiteral("IDS_DOWNLOADTIMEOUT"), QStringLiteral("The server %s did not answer in time."), {address});
    if (error != QNetworkReply::NoError)
        Fail(QStringLiteral("IDS_DOWNLOADFAILED"), QStringLiteral("The archive %s cannot be downloaded: %s"),
             {address, errorText});
    // Status 0 means that no HTTP status was received; a 3xx status is a redirect that was not
    // followed to an end. Neither carries an archive.
    if (status == 0 || status >= 300)
        Fail(QStringLiteral("IDS_DOWNLOADSTATUS"), QStringLiteral("The server answered %s for %s."),
             {QString::number(status), address});
    if (lengthKnown && length != body.size())
        Fail(QStringLiteral("IDS_DOWNLOADSHORT"), QStringLiteral("The archive %s arrived incomplete (%s of %s bytes)."),
             {address, QString::number(body.size()), QString::number(length)});
    return body;
}

// One TDeviceImport takes all the entries, so its report covers the whole run. Extraction problems
// never reach it; they are collected separately and merged into the report at the end.
TDeviceImportReport LoadZipEntries(TZipArchive& archive, const QVector<int>& indices, TDeviceDataModuleForm& store,
                                   const TDownloadLimits& limits, DeviceOverwriteQuestion ask,
                                   std::function<void(const QString&)> warn) {
    TDeviceImport import(store, std::move(ask), warn);
    QStringList extractProblems;
    qint64 total = 0;
    for (int index : indices) {
        // Folders and indices outside the archive are passed over without a warning and do not
        // count as failures.
        if (index < 0 || index >= archive.Count() || archive.EntryAt(index).IsFolder) continue;
        const TZipArchive::Entry& entry = archive.EntryAt(index);
        QByteArray document;
        try {
            // An entry that claims more than any entry may hold is refused by itself (Extract names it); it
            // counts nothing toward the total, so the entries after it still load.
            if (entry.Size <= limits.MaxEntrySize && total + entry.Size > limits.MaxTotalSize)
                Fail(QStringLiteral("IDS_ZIPTOTALTOOLARGE"),
                     QStringLiteral("The chosen entries inflate to more than %s; %s and the entries after it are not loaded."),
                     {SizeText(limits.MaxTotalSize), entry.Name});
            document = archive.Extract(index);
            // The total grows by the bytes really extracted, and only after Extract succeeded, so
            // a failed entry uses up none of it.
            total += document.size();
        } catch (const Exception& e) {
            extractProblems << e.Message();
            if (warn) warn(e.Message());
            // Repeats the test that raised the total-size message, to tell it from a failed
            // extraction; total is unchanged in between. With a cap of 256 MiB and 250 MiB loaded,
            // an entry of 10 MiB ends the loop, while a damaged one of 3 MiB is skipped and the
            // next is tried.
            if (entry.Size <= limits.MaxEntrySize && total + entry.Size > limits.MaxTotalSize) break;
            continue;
        }
        import.ReadDocument(document, entry.Name);
    }
    TDeviceImportReport report = import.Report();
    report.Failed += extractProblems.size();
    report.Problems << extractProblems;
    return report;
}
