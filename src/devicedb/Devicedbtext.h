// Message texts of the device database: the language text of a key with its "%s" placeholders filled in by
// our own code (language texts are never used as printf formats). While no language is loaded (tools, tests)
// an English fallback stands in, so that a message is never empty.
#pragma once
#include <QString>
#include <QStringList>
#include <initializer_list>

// The language text of key, or fallback when the language has none.
QString DeviceDBText(const QString& key, const QString& fallback);
// text with its first "%s" replaced by value (text unchanged when it holds none).
QString ReplaceFirstPlaceholder(const QString& text, const QString& value, const QString& placeholder = QStringLiteral("%s"));
// One term of a sub-element's description as the user reads it: "label: value unit", the label the language
// text of key (fallback without a language), the value with four significant digits and the user's decimal
// separator; no unit when unit is empty.
QString DescriptionTerm(const QString& key, const QString& fallback, double value, const QString& unit = {});
// The terms of a description joined by "; ".
QString JoinDescription(const QStringList& terms);
// DeviceDBText with its placeholders ("%s", "%d", "%1"..) filled by FillText; inserted texts are not scanned again.
QString DeviceDBMessage(const QString& key, const QString& fallback, std::initializer_list<QString> values);
