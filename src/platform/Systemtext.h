// Texts of the platform layer in the user's language. The platform layer lies below the language manager, so
// it asks for a text through a formatter that the language manager installs (key and arguments in, the filled
// language text out, "" when the language has no such key); without one, or without the key, the English
// fallback is filled in. The system's own reason for a failed file operation (an errno value) becomes a
// sentence part of the user's language where the program knows the cause, so that no English reason stands
// inside a Hungarian sentence.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

using PlatformTextFormatter = std::function<QString(const QString& key, const QStringList& args)>;
void SetPlatformTextFormatter(PlatformTextFormatter formatter);

// The language text of key with its "%s" markers filled by args, else fallback filled the same way.
QString PlatformText(const QString& key, const QString& fallback, const QStringList& args = {});

// The reason of an errno value: the language text "IDS_SYSERROR+" followed by the number, else the system's
// (English) description.
QString SystemErrorText(int err);

// A byte count for people: "512 bytes", "12 KB", "3.5 MB", "2 GB" (1 KB = 1024 bytes).
QString SizeText(qint64 bytes);

// One message for the problems of one command: the first `shown` texts, each on its own paragraph, and when
// there are more, a closing line with the count of the others and of all; empty for no problems.
QString ProblemSummary(const QStringList& problems, int shown = 5);
