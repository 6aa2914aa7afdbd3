// The download of the device database archive: a synchronous HTTP(S) GET into memory, bounded in size and time,
// and the loading of chosen archive entries into the device database through the XML import.
//
// Address: the server's base address (a program setting: an http or https URL, such as
// "https://host/prefix") followed by "/database/" and the archive name. The archive name must be a plain file
// name (letters, digits, ".", "_", "-"), so that no choice can reach another path of the server.
//
// Failures are exceptions with a message: a status of 400 or more, a time-out (no data for TimeoutMs), a
// transfer not finished within MaxTransferMs, a body larger than MaxArchiveSize (refused as soon as the
// headers announce it, or when it is received), a body shorter than its announced length, a network error. A cancelled download gives no bytes and no message.
#pragma once
#include "devicedb/Devicedbimport.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVector>
#include <functional>
#include <optional>

class TZipArchive;

struct TDownloadLimits {
    qint64 MaxArchiveSize = 64ll << 20;  // bytes of the archive
    qint64 MaxEntrySize = 32ll << 20;    // bytes an entry may inflate to
    qint64 MaxTotalSize = 256ll << 20;   // bytes all loaded entries together may inflate to
    int MaxEntries = 10000;
    int TimeoutMs = 30000;        // without any data for this long the download fails
    int MaxTransferMs = 600000;   // the whole transfer must end within this time, however steady the data
};

// The archive's address; an invalid URL when the base is empty or not http/https, or the name is not a plain
// file name.
QUrl DatabaseArchiveUrl(const QString& serverBase, const QString& archiveName);

// Receives the progress (bytes received, bytes announced or -1); returning false cancels the download.
using DownloadProgress = std::function<bool(qint64 received, qint64 total)>;

// GETs url into memory. Nothing (no message) when cancelled; raises Exception on every failure.
std::optional<QByteArray> DownloadArchive(const QUrl& url, const TDownloadLimits& limits,
                                          const DownloadProgress& progress = {});

// Loads the items of the archive entries at indices (in that order) into store, each entry read as one XML
// source named by its entry name (DBReset and DBInclude are not acted on). An entry that cannot be extracted
// (too large, damaged, the total of MaxTotalSize reached) is reported and passed over. Returns the report of
// the import; its Problems hold every warning, also those of the entries.
TDeviceImportReport LoadZipEntries(TZipArchive& archive, const QVector<int>& indices, TDeviceDataModuleForm& store,
                                   const TDownloadLimits& limits, DeviceOverwriteQuestion ask = {},
                                   std::function<void(const QString&)> warn = {});
