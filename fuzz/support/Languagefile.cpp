// The language-file fuzz targets' loading and seeds (see Languagefile.h).
#include "Languagefile.h"

#include "Fuzzsupport.h"

#include <QDomDocument>

namespace {
// Three columns of two title lines.
class Titles : public ColumnTitleTarget {
public:
    int TitleColumnCount() const override { return 3; }
    int TitleRowCount() const override { return 2; }
    int TitleColumnId(int column) const override { return column + 1; }
    void SetTitleLine(int column, int line, const QString& text) override { lines_[column % 3][line % 2] = text; }

private:
    QString lines_[3][2];
};

// Loads every file in folder that matches the pattern and uses each language as both first and
// second language. It catches nothing, so an Exception from loading or from a lookup reaches the
// caller.
std::deque<TLanguage> Load(const QString& folder) {
    TVQLanguages languages;
    languages.PackedOnlyForInterface = false;
    QDomDocument document;
    languages.LoadLanguages(document, folder + QStringLiteral("/*.xm?"));
    for (const TLanguage& l : languages.Languages) {
        languages.SetLanguage(l.Id);
        languages.SetSecondLanguage(l.Id);
        languages.GetText(QStringLiteral("IDS_DATAREADERROR"));
        languages.GetText(QStringLiteral("IDS_BRIVOLATYPES+"), 1);
        // Two complete placeholders, then a single # with no partner, so the unpaired case is
        // expanded too.
        languages.ExpandText(QStringLiteral("#IDS_DATAREADERROR# and #IDS_VERSIONERR#, #"));
        Titles titles;
        for (const TLanguageTitle& t : l.Titles) languages.TranslateTitle(titles, t.Name);
    }
    // Returned by value, because the loader that owns the list ends with this function.
    return languages.Languages;
}
}  // namespace

namespace Fuzz {
void LoadLanguageFile(const QString& fileName, const QByteArray& bytes) {
    const QString folder = FreshFolder();
    WriteFile(folder, fileName, bytes);
    Load(folder);
}

QList<QByteArray> ShippedLanguageFiles() {
    return {SourceFile(QStringLiteral("languages/English.xml")), SourceFile(QStringLiteral("languages/Magyar.xml"))};
}

std::deque<TLanguage> ShippedLanguages() {
    const QString folder = FreshFolder();
    int n = 0;
    // The files become L0.xml and L1.xml in one folder, both in place before the single Load, so
    // one loader reads them together.
    for (const QByteArray& xml : ShippedLanguageFiles()) WriteFile(folder, QStringLiteral("L%1.xml").arg(n++), xml);
    return Load(folder);
}
}  // namespace Fuzz
