// The one set of program-wide settings of the user, kept in the registry subkey ProgramOptions of the
// program key (Software\Tarvoni\Pelmarindax\ProgramOptions). Every value has a default that applies when
// it is missing or malformed, and to all of them when the key cannot be opened. Line lists (Planer,
// FirmaHeaderText) are stored as one text whose lines each end in CR LF; booleans as 0/1.
// The key also holds LanguageID and PrintingLanguageID, which live in the language manager: Load passes them
// to it, Save writes back what it has selected.
#pragma once
#include <QString>
#include <QStringList>

// The ranges every stored and entered value is held to: a value read from the registry outside its range is
// clamped to it, one entered in the dialog outside it is refused.
namespace ProgramOptionLimits {
constexpr int MarginMin = 0, MarginMax = 100;            // mm
constexpr int FontSizeMin = 4, FontSizeMax = 72;         // points
constexpr int ResolutionMin = 50, ResolutionMax = 2400;  // dpi
constexpr int ScalingMin = 50, ScalingMax = 400;         // percent
}  // namespace ProgramOptionLimits

class TProgramOptions {
public:
    // Creates the options and loads them from the registry.
    TProgramOptions();

    void Load();
    void Save() const;

    QString PowerUnitText() const;
    QString VolumeUnitText() const;
    QString PressureUnitText() const;
    // Factor from kg/h to the chosen mass-flow unit, and from Pa to the chosen pressure unit.
    double VolumeUnitFactor() const;
    double PressureUnitFactor() const;

    QStringList Planer;
    bool InitDate = true;
    bool ViewProjektData = true;
    QString DefaultOptionsFile;
    int LeftMargin = 20, TopMargin = 20, RightMargin = 15, BottomMargin = 20;  // mm
    bool ForceNewPage = false;
    bool ColorPrinting = false;
    bool ProgramSign = true;
    short FirmaHeaderPageMode = 0;  // 0 none, 1 first page, 2 every page
    QStringList FirmaHeaderText;
    short FirmaHeaderFontSize = 12;  // points
    short FirmaHeaderLogoMode = 0;   // 0 none, 1 left, 2 right
    QString FirmaHeaderLogoName;
    short FirmaHeaderLogoResolution = 300;  // dpi
    bool ConvertPointNames = false;
    short PowerUnit = 0;     // 0 kW, 1 MW
    short VolumeUnit = 0;    // 0 kg/s, 1 kg/h, 2 t/h
    short PressureUnit = 0;  // 0 kPa, 1 MPa, 2 bar, 3 Pa
    short DialogsScaling = 100;  // percent
    bool CheckUpdate = true;
    bool AskForUpdateCheck = false;  // not stored: CheckUpdate was missing at load
    bool ReadNews = true;
    bool UseChecksum = false;
    // The base address (http or https) of the program's web server, such as "https://example.org": the device
    // database archive is downloaded from it, the update check and the news ask it. Empty: no server, the
    // download says so and sends nothing, the start-up check makes no request.
    QString ServerAddress;
    // The about box's access sequence for the database maintainer mode: seven column-row digit pairs of a
    // 3 x 3 grid over its picture. Read only (never written back), so the default stays out of the file.
    QString MaintainerSequence = QStringLiteral("11211112112111");

private:
    struct NoLoad {};
    explicit TProgramOptions(NoLoad) {}
    // After every Load and Save: hands the values that lower layers read (dialog scaling, point-name
    // folding, new-project presets) to them.
    void Publish() const;
};

// The program's one options object (null before start-up and after exit).
extern TProgramOptions* TheProgramOptions;

// Lines of a stored text: split at CR LF (a lone LF or CR also ends a line); a final line break adds no line.
QStringList SplitStoredLines(const QString& text);
QString JoinStoredLines(const QStringList& lines);
