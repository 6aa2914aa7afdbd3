// The graph view window (TNetworkGrafViewForm): one stored graph view of the calculated network, its
// background picture with the labels drawn over it, magnified by the view's zoom; the controls of the label
// categories, the magnifier (TEnlargingForm), the mouse editing of labels, the generated drawing, the export
// as an enhanced metafile (0.32 mm per pixel, our own writer) and the printed one-page graph report.
//
// Drawing of one label (DrawPictItem), with a = Angle, u = (cos a, -sin a) along the text and d = (sin a,
// cos a) across it, all in device pixels: the text in Arial at FontSize x zoom pixels character height,
// rotated by a, its lower edge centred on the anchor, in the category's colour; a section label's flow arrow
// 25 units long, 12 units back along the text from the anchor and 5 units above the text, its head at the end
// chosen by the label's Options, turned when the section runs from the child point to its parent in the tree
// and again when the calculated flow is negative; the 30 x 8 handle box when the view shows frames (never
// while printing or copying). Coordinates are truncated towards zero.
#pragma once
#include "results/Grafviewinfo.h"
#include "results/Networkgrafview.h"
#include "results/Multipicture.h"

#include <QByteArray>
#include <QDialog>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class FileDialogTexts;
class QFrame;
class QLabel;
class QMenu;
class QPagedPaintDevice;
class TBReport;
class QPainter;
class QPushButton;
class QScrollArea;
class QStatusBar;
class TNetwork;
class TNetworkTree;
class TGrafLabelIndex;

// The first spanning tree of a calculated network; null when there is none.
const TNetworkTree* GrafViewTree(const TNetwork* network);

// index: the labels' items in the calculated tree (null: no tree, labels draw nothing).
void DrawPictItem(QPainter& painter, const TPictItem& label, const TGrafLabelIndex* index, const TGrafViewInfo& view,
                  double zoom, int left, int top);
// The picture into rect, then every label at zoom with rect's top-left corner as offset. A zoom that is not
// a positive finite number draws nothing.
void DrawGrafView(QPainter& painter, const TMultiPicture& picture, const TGrafViewInfo& view,
                  const TNetworkTree* tree, const QRect& rect, double zoom);
// The enhanced metafile of the view at zoom 1.0, of the picture's size.
QByteArray ExportGrafViewEmf(const TMultiPicture& picture, const TGrafViewInfo& view, const TNetworkTree* tree);
// The rectangle a picture of pw x ph takes when fitted into rect, keeping its proportions (top-left kept).
QRect FitPictureRect(const QRect& rect, int pw, int ph);

class TNetworkGrafViewForm;
// The one-page graph report of a view window (printer: the program's printer when null), and its
// registration with the print dialog for the graph view table kind (3).
std::unique_ptr<TBReport> MakeGrafViewReport(TNetworkGrafViewForm* view, QPagedPaintDevice* printer = nullptr);
void RegisterGrafViewReport();

class TEnlargingForm : public QWidget {
    Q_OBJECT
public:
    explicit TEnlargingForm(QWidget* owner);
    // What the view last drew into the magnifier.
    QImage Picture;

protected:
    void paintEvent(QPaintEvent*) override;
};

class TGrafPaintBox;

class TNetworkGrafViewForm : public QWidget, public TMetafileTextOwner {
    Q_OBJECT
public:
    TNetworkGrafViewForm(QWidget* owner, const QString& viewName, TNetwork* network);
    ~TNetworkGrafViewForm() override;

    // Writes the view into its kind-65 entry when the project still holds it.
    Q_INVOKABLE bool StoreViewInfo();
    void Redraw();
    // The main window's refresh: redraws, and after a language switch fills the data-mode lists anew.
    Q_INVOKABLE void RefreshChildWindow();
    Q_INVOKABLE void PrintWindow() { PrintView(); }
    void PrintView();
    // One page of the graph report; true while further pages follow.
    bool PrintPage(QPainter& painter, QRect rect, int& pageCounter);
    void DrawView(QPainter& painter, const QRect& rect, double zoom);
    bool ReplaceMetafileText(QString& text) override;

    bool ReadControls();
    void ReadEnlargement();
    void ResizePaintBox();
    void LoadBackground();
    void ShowSelectedLabel();

    // Handlers.
    void PaintBoxPaint(QPainter& painter);
    void SectionsDataModeChange();
    void EnlargementChange();
    void ChangeColor(int category);
    void LoadPictureButtonClick();
    void Export1Click();
    // Writes the export to a file; false with a message when it cannot be written.
    bool ExportToFile(const QString& fileName);
    void EnlargingCheckBoxClick();
    void Enlargement2Change();
    void PaintBoxMouseMove(int x, int y);
    void PaintBoxMouseDown(Qt::MouseButton button, bool doubleClick, int x, int y);
    void PaintBoxMouseUp(Qt::MouseButton button, int x, int y);
    void GenerateButtonClick();
    void PosCorrectionButtonClick();
    // The generation after its dialog: tree 0, mode 0 point names or 1 point items, size of the picture; the
    // drawing is written to fileName. False (nothing changed) when the coordinates or the size do not serve.
    bool GenerateDrawing(int mode, int size, const QString& fileName);
    // Its two steps: the coordinates and the layout (false, nothing changed, when they do not serve), then
    // the drawing written to fileName and taken as the view's picture with a label for every item.
    bool PrepareDrawing(int mode, int size, TGeneratedLayout& layout);
    bool WriteDrawing(const TGeneratedLayout& layout, const QString& fileName);

    TGrafViewInfo& ViewInfo() { return *viewInfo_; }
    const TMultiPicture& Picture() const { return *picture_; }
    TNetwork* Network() const { return network_; }
    const TNetworkTree* Tree() const;
    int SelectedLabel() const { return selectedLabel_; }

    QPushButton *LoadPictureButton = nullptr, *GenerateButton = nullptr, *PosCorrectionButton = nullptr;
    QComboBox *Enlargement = nullptr, *FontSize = nullptr, *Enlargement2 = nullptr;
    QCheckBox *WithDimensions = nullptr, *WithFrame = nullptr, *EnlargingCheckBox = nullptr;
    QCheckBox* CategoryCheckBox[GrafLabel::CategoryCount] = {};
    QFrame* CategoryColor[GrafLabel::CategoryCount] = {};
    QComboBox* CategoryDataMode[GrafLabel::CategoryCount] = {};
    QScrollArea* ScrollBox = nullptr;
    TGrafPaintBox* PaintBox = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel[9] = {};
    QMenu* EditMenu = nullptr;
    TEnlargingForm* Magnifier = nullptr;
    FileDialogTexts *OpenDialog = nullptr, *SaveDialog = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The view is stored as the window closes, inside the store step of the command that closes it (the
    // window itself goes later).
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void SetColorSquare(int category, int32_t color);
    // The data-mode lists and the colour squares' hint in the interface language, selections kept.
    void FillLanguageTexts();
    int32_t ColorOf(int category) const;
    bool OpenItemChoice(int x, int y);
    void EditLabelsAt(int px, int py);

    std::unique_ptr<TGrafViewInfo> viewInfo_;
    TNetwork* network_;
    std::unique_ptr<TMultiPicture> picture_;
    int printPageCount_ = 1;
    int selectedLabel_ = -1;
    int dragX_ = 0, dragY_ = 0;
    float magnifierFactor_ = 1.0f;
    bool initialised_ = false;
    bool magnifierPlaced_ = false;
    QString language_;  // the interface language of the data-mode lists
    int32_t colors_[GrafLabel::CategoryCount] = {};
};

// The paint box of the view: draws through the window and passes its mouse events on.
class TGrafPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TGrafPaintBox(TNetworkGrafViewForm* view);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TNetworkGrafViewForm* view_;
};
