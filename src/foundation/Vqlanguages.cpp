// The language manager (minimal form).
#include "foundation/Vqlanguages.h"

TVQLanguages* TVQLanguages::Instance = nullptr;

TVQLanguages::TVQLanguages() { Instance = this; }
TVQLanguages::~TVQLanguages() {
    if (Instance == this) Instance = nullptr;
}

QString TVQLanguages::GetText(const QString& key) const { return strings_.value(key); }

QString LangText(const QString& key) { return TVQLanguages::Instance ? TVQLanguages::Instance->GetText(key) : QString(); }
