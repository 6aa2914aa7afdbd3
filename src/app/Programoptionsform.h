// TProgramOptionsForm: the dialog of the program options (pages: project data, printed page, fonts and
// layouts, behaviour, language). It edits a TProgramOptions: OK checks every field first and assigns them
// only when all are valid (a field out of its range names the field and its range in the status line, and
// nothing changes); the caller then saves the options and re-translates its windows. The list and report
// fonts, the column layouts (saved to and loaded from *.hdr files, deleted) and the deleted window
// placements go to the registry at once.
#pragma once
#include <QDialog>
#include <QRect>
#include <memory>

class ListFontAttributes;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TProgramOptions;

class TProgramOptionsForm : public QDialog {
    Q_OBJECT
public:
    TProgramOptionsForm(QWidget* owner, TProgramOptions* options);
    ~TProgramOptionsForm() override;
    void reject() override;

    // The page that was active when the dialog last closed with OK or Cancel during this run.
    static int LastOptionsPage;

    // The preview's rectangle for a picture of that size in the box: as large as fits, keeping the
    // picture's proportion, centred on the box's centre. The box itself for a picture without height.
    static QRect FitLogoRect(const QRect& box, int width, int height);

    void OKClick();
    void CancelClick();
    void HelpClick();
    void ChangeListFontClick();
    void ChangeReportFontClick();
    void LoadFirmaLogoButtonClick();
    void ProjektOptionsButtonClick();
    void HeadersSaveClick();
    void HeadersLoadClick();
    void DeleteHeadersButtonClick();
    void DeletePositionsButtonClick();
    // The logo that OK will store (chosen in this dialog, or the one of the options).
    QString PendingLogoName() const { return logoName_; }
    // Loads the picture into the preview and fits it; false when it cannot be read.
    bool LoadLogo(const QString& fileName);

    QTabWidget* PageControl = nullptr;
    QPlainTextEdit* Planer = nullptr;
    QCheckBox *InitDate = nullptr, *ViewProjektData = nullptr;
    QLineEdit* OptionsFile = nullptr;
    QLineEdit* ServerAddress = nullptr;  // base address of the device database's server
    QPushButton* ProjektOptionsButton = nullptr;
    QLineEdit *LeftMargin = nullptr, *TopMargin = nullptr, *RightMargin = nullptr, *BottomMargin = nullptr;
    QCheckBox *ForceNewPage = nullptr, *ColorPrinting = nullptr, *ProgramSign = nullptr;
    QPlainTextEdit* FirmaHeaderText = nullptr;
    QRadioButton *NoFirmaHeaderButton = nullptr, *FirstPageFirmaHeaderButton = nullptr, *AllPageFirmaHeaderButton = nullptr;
    QComboBox* FirmaHeaderFontSize = nullptr;
    QLabel* FirmaLogoImage = nullptr;
    QPushButton* LoadFirmaLogoButton = nullptr;
    QRadioButton *NoLogoButton = nullptr, *LogoOnLeftButton = nullptr, *LogoOnRightButton = nullptr;
    QComboBox* FirmaLogoResolution = nullptr;
    QLabel *ListFontName = nullptr, *ReportFontName = nullptr;
    QPushButton *ChangeListFont = nullptr, *ChangeReportFont = nullptr;
    QComboBox* Scaling = nullptr;
    QPushButton *DeletePositionsButton = nullptr, *HeadersLoad = nullptr, *HeadersSave = nullptr,
                *DeleteHeadersButton = nullptr;
    QListWidget* OptionCheckList = nullptr;
    QComboBox *PressureUnits = nullptr, *VolumeUnits = nullptr, *PowerUnits = nullptr;
    QComboBox *UseLanguage = nullptr, *PrintLanguage = nullptr;
    QPushButton *OK = nullptr, *Cancel = nullptr, *Help = nullptr;
    QLabel* StatusLine = nullptr;

private:
    void BuildPages();
    void Fill();
    // The font dialog on one of the two fonts; the label shows the choice (kept by OK).
    void ChangeFont(ListFontAttributes& attributes, QLabel* shown);

    TProgramOptions* options_;
    std::unique_ptr<ListFontAttributes> listFont_, reportFont_;
    QRect logoBox_;     // the preview's designed place
    QString logoName_;  // assigned to the options on OK only
};
