// Program options: registry transfer, unit labels and factors.
#include "app/Programoptions.h"

#include "foundation/Base.h"
#include "foundation/Vqlanguages.h"
#include "platform/Registry.h"
#include "project/Programsettings.h"

TProgramOptions* TheProgramOptions = nullptr;

namespace {
const QString kKey = QStringLiteral("ProgramOptions");

// Factors from kg/h to the mass-flow units kg/s, kg/h, t/h, and from Pa to kPa, MPa, bar, Pa.
constexpr double kVolumeFactors[] = {1.0 / 3600.0, 1.0, 0.001};
constexpr double kPressureFactors[] = {0.001, 0.000001, 0.00001, 1.0};
constexpr int kPowerUnits = 2;

// A stored index outside its table would select a missing unit: the default is taken instead.
short IndexOr(const Registry& reg, const QString& name, int count, short fallback) {
    const int v = reg.ReadIntegerOr(name, fallback);
    return (v >= 0 && v < count) ? static_cast<short>(v) : fallback;
}

short ShortOr(const Registry& reg, const QString& name, short fallback) {
    const int v = reg.ReadIntegerOr(name, fallback);
    return (v >= -32768 && v <= 32767) ? static_cast<short>(v) : fallback;
}

QStringList LinesOr(const Registry& reg, const QString& name) {
    const auto text = reg.ReadStringIfExists(name);
    return text ? SplitStoredLines(*text) : QStringList();
}
}  // namespace

QStringList SplitStoredLines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.isEmpty()) return {};
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    return t.split(QLatin1Char('\n'));
}

QString JoinStoredLines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    return text;
}

TProgramOptions::TProgramOptions() { Load(); }

void TProgramOptions::Load() {
    *this = TProgramOptions(NoLoad{});  // every value starts from its default
    Registry reg;
    if (OpenProgramSubKey(reg, kKey)) {
        Planer = LinesOr(reg, QStringLiteral("Planer"));
        InitDate = reg.ReadBoolOr(QStringLiteral("InitDate"), true);
        ViewProjektData = reg.ReadBoolOr(QStringLiteral("ViewProjektData"), true);
        DefaultOptionsFile = reg.ReadStringOr(QStringLiteral("DefaultOptionsFile"), QString());
        LeftMargin = reg.ReadIntegerOr(QStringLiteral("LeftMargin"), 20);
        TopMargin = reg.ReadIntegerOr(QStringLiteral("TopMargin"), 20);
        RightMargin = reg.ReadIntegerOr(QStringLiteral("RightMargin"), 15);
        BottomMargin = reg.ReadIntegerOr(QStringLiteral("BottomMargin"), 20);
        ForceNewPage = reg.ReadBoolOr(QStringLiteral("ForceNewPage"), false);
        ColorPrinting = reg.ReadBoolOr(QStringLiteral("ColorPrinting"), false);
        ProgramSign = reg.ReadBoolOr(QStringLiteral("ProgramSign"), true);
        FirmaHeaderPageMode = IndexOr(reg, QStringLiteral("FirmaHeaderPageMode"), 3, 0);
        FirmaHeaderText = LinesOr(reg, QStringLiteral("FirmaHeaderText"));
        FirmaHeaderFontSize = ShortOr(reg, QStringLiteral("FirmaHeaderFontSize"), 12);
        FirmaHeaderLogoMode = IndexOr(reg, QStringLiteral("FirmaHeaderLogoMode"), 3, 0);
        FirmaHeaderLogoName = reg.ReadStringOr(QStringLiteral("FirmaHeaderLogoName"), QString());
        FirmaHeaderLogoResolution = ShortOr(reg, QStringLiteral("FirmaHeaderLogoResolution"), 300);
        ConvertPointNames = reg.ReadBoolOr(QStringLiteral("ConvertPointNames"), false);
        PowerUnit = IndexOr(reg, QStringLiteral("PowerUnit"), kPowerUnits, 0);
        VolumeUnit = IndexOr(reg, QStringLiteral("VolumeUnit"), 3, 0);
        PressureUnit = IndexOr(reg, QStringLiteral("PressureUnit"), 4, 0);
        DialogsScaling = ShortOr(reg, QStringLiteral("DialogsScaling"), 100);
        // A scaling of 0 or less would shrink every window to nothing.
        if (DialogsScaling <= 0) DialogsScaling = 100;
        if (TVQLanguages::Instance) {
            TVQLanguages::Instance->SetLanguage(reg.ReadStringOr(QStringLiteral("LanguageID"), QStringLiteral("Magyar")));
            const auto second = reg.ReadStringIfExists(QStringLiteral("PrintingLanguageID"));
            TVQLanguages::Instance->SetSecondLanguage(second ? *second : TVQLanguages::Instance->GetLanguage());
        }
        AskForUpdateCheck = !reg.ValueExists(QStringLiteral("CheckUpdate"));
        CheckUpdate = reg.ReadBoolOr(QStringLiteral("CheckUpdate"), true);
        ReadNews = reg.ReadBoolOr(QStringLiteral("ReadNews"), CheckUpdate);
        UseChecksum = reg.ReadBoolOr(QStringLiteral("UseChecksum"), false);
        const QString sequence = reg.ReadStringOr(QStringLiteral("MaintainerSequence"), QString());
        if (!sequence.isEmpty()) MaintainerSequence = sequence;
        ServerAddress = reg.ReadStringOr(QStringLiteral("ServerAddress"), QString()).trimmed();
    }
    Publish();
}

void TProgramOptions::Save() const {
    Registry reg;
    if (!OpenProgramSubKey(reg, kKey)) return;
    reg.WriteString(QStringLiteral("Planer"), JoinStoredLines(Planer));
    reg.WriteBool(QStringLiteral("InitDate"), InitDate);
    reg.WriteBool(QStringLiteral("ViewProjektData"), ViewProjektData);
    reg.WriteString(QStringLiteral("DefaultOptionsFile"), DefaultOptionsFile);
    reg.WriteInteger(QStringLiteral("LeftMargin"), LeftMargin);
    reg.WriteInteger(QStringLiteral("TopMargin"), TopMargin);
    reg.WriteInteger(QStringLiteral("RightMargin"), RightMargin);
    reg.WriteInteger(QStringLiteral("BottomMargin"), BottomMargin);
    reg.WriteBool(QStringLiteral("ForceNewPage"), ForceNewPage);
    reg.WriteBool(QStringLiteral("ColorPrinting"), ColorPrinting);
    reg.WriteBool(QStringLiteral("ProgramSign"), ProgramSign);
    reg.WriteString(QStringLiteral("FirmaHeaderText"), JoinStoredLines(FirmaHeaderText));
    reg.WriteInteger(QStringLiteral("FirmaHeaderPageMode"), FirmaHeaderPageMode);
    reg.WriteInteger(QStringLiteral("FirmaHeaderFontSize"), FirmaHeaderFontSize);
    reg.WriteInteger(QStringLiteral("FirmaHeaderLogoMode"), FirmaHeaderLogoMode);
    reg.WriteString(QStringLiteral("FirmaHeaderLogoName"), FirmaHeaderLogoName);
    reg.WriteInteger(QStringLiteral("FirmaHeaderLogoResolution"), FirmaHeaderLogoResolution);
    reg.WriteBool(QStringLiteral("ConvertPointNames"), ConvertPointNames);
    reg.WriteInteger(QStringLiteral("PowerUnit"), PowerUnit);
    reg.WriteInteger(QStringLiteral("VolumeUnit"), VolumeUnit);
    reg.WriteInteger(QStringLiteral("PressureUnit"), PressureUnit);
    reg.WriteInteger(QStringLiteral("DialogsScaling"), DialogsScaling);
    if (TVQLanguages::Instance) {
        reg.WriteString(QStringLiteral("LanguageID"), TVQLanguages::Instance->GetLanguage());
        reg.WriteString(QStringLiteral("PrintingLanguageID"), TVQLanguages::Instance->GetSecondLanguage());
    }
    reg.WriteBool(QStringLiteral("CheckUpdate"), CheckUpdate);
    reg.WriteBool(QStringLiteral("ReadNews"), ReadNews);
    reg.WriteBool(QStringLiteral("UseChecksum"), UseChecksum);
    reg.Flush();
    Publish();
}

void TProgramOptions::Publish() const {
    SetConvertPointNames(ConvertPointNames);
    SetDialogsScaling(DialogsScaling);
    TProjectProgramSettings& project = ProjectProgramSettings();
    project.DefaultOptionsFile = DefaultOptionsFile;
    project.Planer = Planer;
    project.InitDate = InitDate;
    project.VolumeUnit = VolumeUnit;
    project.VolumeUnitFactor = VolumeUnitFactor();
}

// text keys: IDS_POWERUNITS+0..1 IDS_VOLUMEUNITS+0..2 IDS_PRESSUREUNITS+0..3
QString TProgramOptions::PowerUnitText() const { return LangText(QStringLiteral("IDS_POWERUNITS+%1").arg(PowerUnit)); }
QString TProgramOptions::VolumeUnitText() const { return LangText(QStringLiteral("IDS_VOLUMEUNITS+%1").arg(VolumeUnit)); }
QString TProgramOptions::PressureUnitText() const {
    return LangText(QStringLiteral("IDS_PRESSUREUNITS+%1").arg(PressureUnit));
}
// An index set out of range by a caller falls back to the first unit instead of reading past the table.
double TProgramOptions::VolumeUnitFactor() const {
    return kVolumeFactors[(VolumeUnit >= 0 && VolumeUnit < 3) ? VolumeUnit : 0];
}
double TProgramOptions::PressureUnitFactor() const {
    return kPressureFactors[(PressureUnit >= 0 && PressureUnit < 4) ? PressureUnit : 0];
}
