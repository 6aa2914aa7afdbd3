// Column layout files (.hdr) as the program loads them: the whole-file check, the layouts written into the
// registry, and every layout applied to a table's column format, as a table opening with it does. A layout a
// format has taken must store and read back unchanged.
#include "Fuzzsupport.h"

#include "app/Headerfiles.h"
#include "foundation/Listheaderformat.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace {
const QString kProgramKey = QStringLiteral("Pelmarindax");
const QStringList kTemplates = {QStringLiteral("NETWORKSECTIONSTITLE"), QStringLiteral("NETWORKPOINTSTITLE"),
                                QStringLiteral("ERRORTITLE"), QStringLiteral("SECTIONSLISTTITLE")};

// The built-in format a layout belongs to: its name without the trailing digits, else the section table's.
TListHeaderFormat FormatFor(const QString& layout) {
    TListHeaderFormat format;
    QString name = layout;
    name.remove(QRegularExpression(QStringLiteral("[0-9]+$")));
    format.LoadFormat(name);
    if (format.ColumnCount == 0) format.LoadFormat(kTemplates.front());
    return format;
}

QStringList LayoutOf(const TListHeaderFormat& format) {
    QStringList out;
    for (short p = 0; p < format.ColumnCount; ++p)
        if (const TListHeaderFormatCol* col = format.GetColumn(p))
            out << QString::number(col->ID) + QLatin1Char('=') + col->RegistryValue();
    return out;
}
}  // namespace

void FuzzSeeds(const SeedSink& seed) {
    DeleteHeaderLayouts();
    for (int i = 0; i < kTemplates.size(); ++i) {
        TListHeaderFormat format;
        format.LoadFormat(kTemplates[i]);
        if (format.ColumnCount > 2) {
            format.SwapColumns(0, 2);
            TListHeaderFormatCol* col = format.GetColumn(1);
            col->Visible = false;
            col = format.GetColumn(2);
            col->UserDefined = true;
            col->UserTitles[0] = QStringLiteral("Saját");
            col->UserTitles[1] = QStringLiteral("kg/h");
            col->UserFactor = 3.6f;
            col->UserOffset = -1.5f;
        }
        format.SaveLayoutToRegistry(kProgramKey, kTemplates[i] + QString::number(i + 1));
    }
    const QString file = Fuzz::FreshFolder() + QStringLiteral("/layouts.hdr");
    SaveHeaderLayouts(file);
    seed(QStringLiteral("tables"), Fuzz::ReadFile(file));
    THeaderLayoutFile small;
    small.Set(QStringLiteral("NetworkSectionsTitle2"), QStringLiteral("Order"), QStringLiteral("0,30,22,28,29,2,11,31,32"));
    small.Set(QStringLiteral("NetworkSectionsTitle2"), QStringLiteral("30"), QStringLiteral("20lls@Megjegyzés@@1@0"));
    small.Set(QStringLiteral("ErrorList"), QStringLiteral("0"), QStringLiteral("-20lls"));
    seed(QStringLiteral("layouts"), WriteHeaderLayoutFile(small));
    DeleteHeaderLayouts();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString file = Fuzz::WriteFile(Fuzz::FreshFolder(), QStringLiteral("in.hdr"), Fuzz::Bytes(data, size));
    THeaderLayoutFile parsed;
    bool loaded = false;
    Fuzz::Guarded([&] {
        parsed = ParseHeaderLayoutFile(Fuzz::Bytes(data, size), file);
        WriteHeaderLayoutFile(parsed);
        LoadHeaderLayouts(file);
        loaded = true;
    });
    if (loaded) {
        for (const auto& section : parsed.Sections) {
            TListHeaderFormat format = FormatFor(section.first);
            format.LoadLayoutFromRegistry(kProgramKey, section.first);
            format.RtfTitle(QByteArray(), 1);
            const QStringList taken = LayoutOf(format);
            const QList<short> order = format.Order;
            format.SaveLayoutToRegistry(kProgramKey, section.first);
            TListHeaderFormat again = FormatFor(section.first);
            again.LoadLayoutFromRegistry(kProgramKey, section.first);
            if (LayoutOf(again) != taken || again.Order != order) {
                std::fprintf(stderr, "the layout %s does not read back\n", qPrintable(section.first));
                std::abort();
            }
        }
    }
    DeleteHeaderLayouts();
    return 0;
}
