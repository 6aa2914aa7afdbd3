// The language-file fuzz targets (plain, packed and compiled) share how a file is loaded and used and where
// their seeds come from: the shipped language files.
#pragma once
#include "foundation/Vqlanguages.h"

#include <QByteArray>
#include <QString>
#include <deque>

namespace Fuzz {
// Loads bytes as the only language file fileName in a fresh folder, then selects every language read and
// looks texts up, expands placeholders and translates column titles with it.
void LoadLanguageFile(const QString& fileName, const QByteArray& bytes);
// The shipped language files (XML).
QList<QByteArray> ShippedLanguageFiles();
// The languages of the shipped files as the loader reads them.
std::deque<TLanguage> ShippedLanguages();
}  // namespace Fuzz
