// Program options: registry transfer, unit labels and factors.
#include "app/Programoptions.h"
#include "results/ui/Report.h"

#include "foundation/Base.h"
#include "foundation/Vqlanguages.h"
#include "platform/Registry.h"
#include "project/Programsettings.h"

#include <algorithm>

// Constructing a TProgramOptions does not set this pointer. Other objects of the class can
// therefore exist beside the global one, such as the working copy the dialog makes when OK is
// pressed.
TProgramOptions* TheProgramOptions = nullptr;

namespace {
const QString kKey = QStringLiteral("ProgramOptions");

// A stored index outside its table would select a missing unit: the default is taken instead.
short IndexOr(const Registry& reg, const QString& name, int count, short fallback) {
    const int v = reg.ReadIntegerOr(name, fallback);
    // The count is exclusive: with a count of 3 a stored 2 is kept, while 3 or -1 gives the
    // fallback.
    return (v >= 0 && v < count) ? static_cast<short>(v) : fallback;
}

short ShortOr(const Registry& reg, const QString& name, short fallback) {
    const int v = reg.ReadIntegerOr(name, fallback);
    // The range is tested before the cast because narrowing would wrap: 70000 would become 4464, a
    // plausible but wrong value. Such a number gives the fallback instead.
    return (v >= -32768 && v <= 32767) ? static_cast<short>(v) : fallback;
}

short ClampedOr(const Registry& reg, const QString& name, short fallback, int low, int high) {
    // Unlike IndexOr, a number out of range moves to the nearer bound: a margin of 500 becomes
    // 100. The bounds must satisfy low <= high, as std::clamp requires, and must fit a short.
    return static_cast<short>(std::clamp(reg.ReadIntegerOr(name, fallback), low, high));
}

QStringList LinesOr(const Registry& reg, const QString& name) {
    const auto text = reg.ReadStringIfExists(name);
    return text ? SplitStoredLines(*text) : QStringList();
}
}  // namespace

QStringList SplitStoredLines(const QString& text) {
    QString t = text;
    // CR LF has to be folded before the lone CR. The other way round "a\r\nb" would become
    // "a\n\nb" and gain an empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // split would turn an empty text into one empty line, so no lines is answered here.
    // JoinStoredLines writes an empty list as an empty text, which therefore comes back as an
    // empty list.
    if (t.isEmpty()) return {};
    // Just one final break is removed, so deliberate empty lines at the end survive: "a\n\n" gives
    // "a" and "". A single break gives one empty line.
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    return t.split(QLatin1Char('\n'));
}

// The last line gets its break as well. That is what lets SplitStoredLines tell one empty line
// ("\r\n") from no lines at all ("").
QString JoinStoredLines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    return text;
}

TProgramOptions::TProgramOptions() { Load(); }

// The reset goes through the private NoLoad constructor because the public one calls Load and
// would recurse without end. It also clears what an earlier load left behind, so a repeated Load
// does not mix old and new values.
void TProgramOptions::Load() {
    *this = TProgramOptions(NoLoad{});  // every value starts from its default
    Registry reg;
    if (OpenProgramSubKey(reg, kKey)) {
        Planer = LinesOr(reg, QStringLiteral("Planer"));
        InitDate = reg.ReadBoolOr(QStringLiteral("InitDate"), true);
        ViewProjektData = reg.ReadBoolOr(QStringLiteral("ViewProjektData"), true);
        DefaultOptionsFile = reg.ReadStringOr(QStringLiteral("DefaultOptionsFile"), QString());
        using namespace ProgramOptionLimits;
        // The fallbacks passed here repeat the member initialisers in the header, which apply when
        // the key cannot be opened. Change both together, or a missing value and a missing key
        // would give different defaults.
        LeftMargin = ClampedOr(reg, QStringLiteral("LeftMargin"), 20, MarginMin, MarginMax);
        TopMargin = ClampedOr(reg, QStringLiteral("TopMargin"), 20, MarginMin, MarginMax);
        RightMargin = ClampedOr(reg, QStringLiteral("RightMargin"), 15, MarginMin, MarginMax);
        BottomMargin = ClampedOr(reg, QStringLiteral("BottomMargin"), 20, MarginMin, MarginMax);
        ForceNewPage = reg.ReadBoolOr(QStringLiteral("ForceNewPage"), false);
        ColorPrinting = reg.ReadBoolOr(QStringLiteral("ColorPrinting"), false);
        ProgramSign = reg.ReadBoolOr(QStringLiteral("ProgramSign"), true);
        FirmaHeaderPageMode = IndexOr(reg, QStringLiteral("FirmaHeaderPageMode"), 3, 0);
        FirmaHeaderText = LinesOr(reg, QStringLiteral("FirmaHeaderText"));
        FirmaHeaderFontSize = ClampedOr(reg, QStringLiteral("FirmaHeaderFontSize"), 12, FontSizeMin, FontSizeMax);
        FirmaHeaderLogoMode = IndexOr(reg, QStringLiteral("FirmaHeaderLogoMode"), 3, 0);
        FirmaHeaderLogoName = reg.ReadStringOr(QStringLiteral("FirmaHeaderLogoName"), QString());
        FirmaHeaderLogoResolution =
            ClampedOr(reg, QStringLiteral("FirmaHeaderLogoResolution"), 300, ResolutionMin, ResolutionMax);
        ConvertPointNames = reg.ReadBoolOr(QStringLiteral("ConvertPointNames"), false);
        PowerUnit = IndexOr(reg, QStringLiteral("PowerUnit"), kPowerUnitCount, 0);
        VolumeUnit = IndexOr(reg, QStringLiteral("VolumeUnit"), kVolumeUnitCount, 0);
        PressureUnit = IndexOr(reg, QStringLiteral("PressureUnit"), kPressureUnitCount, 0);
        // A scaling of 0 or less would shrink every window to nothing; one beyond the range is clamped.
        DialogsScaling = ShortOr(reg, QStringLiteral("DialogsScaling"), 100);
        // A stored 30 becomes 50 and 500 becomes 400. A number too large for a short, such as
        // 70000, was already replaced by 100 in ShortOr and is not clamped to 400.
        DialogsScaling = DialogsScaling <= 0 ? short(100) : static_cast<short>(std::clamp<int>(DialogsScaling, ScalingMin, ScalingMax));
        if (TVQLanguages::Instance) {
            // The interface language is set before the printing language, because a missing
            // PrintingLanguageID takes over whatever GetLanguage then answers.
            TVQLanguages::Instance->SetLanguage(reg.ReadStringOr(QStringLiteral("LanguageID"), QStringLiteral("Magyar")));
            const auto second = reg.ReadStringIfExists(QStringLiteral("PrintingLanguageID"));
            TVQLanguages::Instance->SetSecondLanguage(second ? *second : TVQLanguages::Instance->GetLanguage());
        }
        // Save writes CheckUpdate, so after a successful save the value exists and the next Load
        // leaves this flag false. It is also false when the key could not be opened.
        AskForUpdateCheck = !reg.ValueExists(QStringLiteral("CheckUpdate"));
        CheckUpdate = reg.ReadBoolOr(QStringLiteral("CheckUpdate"), true);
        // Read after CheckUpdate because it falls back on it: with update checks stored as off and
        // no ReadNews value, news is off too.
        ReadNews = reg.ReadBoolOr(QStringLiteral("ReadNews"), CheckUpdate);
        UseChecksum = reg.ReadBoolOr(QStringLiteral("UseChecksum"), false);
        const QString sequence = reg.ReadStringOr(QStringLiteral("MaintainerSequence"), QString());
        // An empty stored text counts as missing and keeps the built-in sequence.
        if (!sequence.isEmpty()) MaintainerSequence = sequence;
        ServerAddress = reg.ReadStringOr(QStringLiteral("ServerAddress"), QString()).trimmed();
    }
    // Outside the block on purpose: the defaults have to reach the lower layers even when the key
    // could not be opened.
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
    // Without a language manager there is no selection to write, so the stored language values
    // stay as they are.
    if (TVQLanguages::Instance) {
        reg.WriteString(QStringLiteral("LanguageID"), TVQLanguages::Instance->GetLanguage());
        reg.WriteString(QStringLiteral("PrintingLanguageID"), TVQLanguages::Instance->GetSecondLanguage());
    }
    reg.WriteBool(QStringLiteral("CheckUpdate"), CheckUpdate);
    reg.WriteBool(QStringLiteral("ReadNews"), ReadNews);
    reg.WriteBool(QStringLiteral("UseChecksum"), UseChecksum);
    reg.WriteString(QStringLiteral("ServerAddress"), ServerAddress);
    reg.Flush();
    Publish();
}

// The receivers hold copies of these values. Assigning a member of this class therefore changes
// nothing for them until Load or Save publishes again. A new option that reports or projects need
// must be copied here as well.
void TProgramOptions::Publish() const {
    SetConvertPointNames(ConvertPointNames);
    SetDialogsScaling(DialogsScaling);
    TProjectProgramSettings& project = ProjectProgramSettings();
    project.DefaultOptionsFile = DefaultOptionsFile;
    project.Planer = Planer;
    project.InitDate = InitDate;
    project.PressureUnit = PressureUnit;
    project.VolumeUnit = VolumeUnit;
    // The factor is derived from the same index as the VolumeUnit handed over just above, so the
    // two agree in the project settings.
    project.VolumeUnitFactor = VolumeUnitFactor();
    TReportOptions& report = ReportOptions();
    report.LeftMargin = LeftMargin;
    report.TopMargin = TopMargin;
    report.RightMargin = RightMargin;
    report.BottomMargin = BottomMargin;
    report.ForceNewPage = ForceNewPage;
    report.ProgramSign = ProgramSign;
    report.FirmaHeaderPageMode = FirmaHeaderPageMode;
    report.FirmaHeaderText = FirmaHeaderText;
    report.FirmaHeaderFontSize = FirmaHeaderFontSize;
    report.FirmaHeaderLogoMode = FirmaHeaderLogoMode;
    report.FirmaHeaderLogoName = FirmaHeaderLogoName;
    report.FirmaHeaderLogoResolution = FirmaHeaderLogoResolution;
}

QString TProgramOptions::PowerUnitText() const { return PowerUnitTextOf(PowerUnit); }
QString TProgramOptions::VolumeUnitText() const { return VolumeUnitTextOf(VolumeUnit); }
QString TProgramOptions::PressureUnitText() const { return PressureUnitTextOf(PressureUnit); }
// An index set out of range by a caller falls back to the first unit instead of reading past the table.
double TProgramOptions::VolumeUnitFactor() const { return VolumeUnitFactorOf(VolumeUnit); }
double TProgramOptions::PressureUnitFactor() const { return PressureUnitFactorOf(PressureUnit); }
