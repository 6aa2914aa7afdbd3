// The graph view window, its drawing, metafile export, mouse editing and report (see Networkgrafview.h).
#include "results/ui/Networkgrafview.h"

#include "calc/Network.h"
#include "calc/Networktree.h"
#include "foundation/Base.h"
#include "foundation/Clipboardstream.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Controlvalue.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Messagebox.h"
#include "platform/ui/Filechooser.h"
#include "project/Myprojektdb.h"
#include "results/Networkgrafview.h"
#include "results/ui/Emfwriter.h"
#include "results/ui/Grafviewdialogs.h"
#include "results/ui/Printing.h"
#include "results/ui/Report.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
// Shows a background picture with network labels on it, lets the user place, move, edit and delete
// the labels, and exports or prints the result. Control changes are read into the view info, and
// painting, export, printing and the magnifier all draw from that info, the picture and the
// network's tree. Label positions are kept in unzoomed picture units, so mouse positions are
// divided by the zoom on the way in and multiplied on the way out. The controls are ignored while
// initialised_ is false, so that filling them cannot overwrite the loaded settings. The view info
// goes back to the project when the window is closed or destroyed.
constexpr int EditMenuGroup = 1;  // between the main window's File (0) and Lists (2) menus

// An open or save file dialog through the program's file chooser.
std::optional<QString> ChooseName(QWidget* parent, const FileDialogTexts* texts, const QString& extension) {
    FileDialogRequest request;
    const bool save = texts->DialogKind() == FileDialogTexts::Save;
    request.mode = save ? FileDialogRequest::Mode::Save : FileDialogRequest::Mode::Open;
    request.title = texts->Title();
    request.filter = texts->Filter();
    request.defaultExtension = extension;
    request.mustExist = !save;
    return ChooseFile(parent, request);
}

// Turns a computed coordinate into a pixel, cutting toward zero: 2.7 gives 2 and -2.7 gives -2.
// The clamp comes first because converting a double beyond the range of int is undefined; 5e12
// becomes 1000000000.
int T(double v) { return int(std::trunc(std::clamp(v, -1.0e9, 1.0e9))); }

// Red sits in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue. ToColorRef must keep the
// same byte order, or a colour would change when it is chosen and stored again.
QColor FromColorRef(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
int32_t ToColorRef(const QColor& c) { return c.red() | c.green() << 8 | c.blue() << 16; }

// Mouse positions are divided by the zoom and fonts are scaled with it, so zero, negative,
// infinite and NaN values are turned away.
bool UsableZoom(double zoom) { return std::isfinite(zoom) && zoom > 0; }

// The texts of the category controls and the language keys of their data-mode lists.
struct CategoryDesign {
    // Rows are found by category number, the same index that the view options and the control
    // arrays use, so their order must follow the GrafLabel numbers. entries is the length of the
    // data-mode list, and a list position is what gets stored as DataIndex.
    const char* check;
    const char* color;
    const char* mode;
    const char* caption;
    const char* keyPrefix;
    int entries;
};
// text keys: IDS_BV_SECTIONSGRAFDATA+0..6 IDS_BV_POINTSGRAFDATA+0..1 IDS_CONSUMERSGRAFDATA+0..5
const CategoryDesign Categories[GrafLabel::CategoryCount] = {
    {"SectionsCheckBox", "SectionsColor", "SectionsDataMode", "Szakaszok", "IDS_BV_SECTIONSGRAFDATA+", 7},
    {"PointsCheckBox", "PointsColor", "PointsDataMode", "Csomópontok", "IDS_BV_POINTSGRAFDATA+", 2},
    {"ConsumersCheckBox", "ConsumersColor", "ConsumersDataMode", "Fogyasztók", "IDS_CONSUMERSGRAFDATA+", 6},
    {"ProducersCheckBox", "ProducersColor", "ProducersDataMode", "Termelők", "IDS_CONSUMERSGRAFDATA+", 6},
};

// The graph report: one item, the view's picture fitted into the row area of the one page.
class TNetworkGrafReport : public TBReport {
public:
    TNetworkGrafReport(TNetworkGrafViewForm* view, const QRect& margins, QPagedPaintDevice* printer)
        : TBReport({}, nullptr, margins, printer), view_(view) {}
    // Gives true only on the call that brings CurrentIndex to 0, so the report has a single item.
    // RowPending is set to 1 for PrintPart to pick up.
    bool NextItem() override {
        ++CurrentIndex;
        RowPending = 1;
        return CurrentIndex == 0;
    }
    // Only the row is drawn here; the other parts go to the base class. The result is 1 while
    // PrintPage reports a further page and 2 when the row is finished, which is also the answer
    // without a canvas.
    int PrintPart(ReportPart part, QRect& rect) override {
        if (part != PartRow) return TBReport::PrintPart(part, rect);
        if (RowPending == 1) RowPending = 2;
        if (!Canvas()) return 2;
        return view_->PrintPage(*Canvas(), rect, pageCounter_) ? 1 : 2;
    }

private:
    TNetworkGrafViewForm* view_;
    // Lives in the report and not in the view, so that every new report counts from 0. PrintPage
    // raises it through the reference.
    int pageCounter_ = 0;
};
}  // namespace

std::unique_ptr<TBReport> MakeGrafViewReport(TNetworkGrafViewForm* view, QPagedPaintDevice* printer) {
    return std::make_unique<TNetworkGrafReport>(view, ReportOptions().Margins(), printer);
}

// The factory runs with the print dialog as its argument and finds the view through the dialog's
// owner window. If the owner is another kind of window, the cast gives null and no report is made.
void RegisterGrafViewReport() {
    TPrintingForm::RegisterReport(0, 3, [](TPrintingForm& dialog) -> std::unique_ptr<TBReport> {
        auto* view = qobject_cast<TNetworkGrafViewForm*>(dialog.OwnerWindow());
        return view ? MakeGrafViewReport(view) : nullptr;
    });
}

// Null when there is no network or its first tree slot is empty; callers then draw without label
// texts or refuse the action. The network keeps ownership, so the pointer must not be kept beyond
// the tree's life.
const TNetworkTree* GrafViewTree(const TNetwork* network) {
    return network && network->Graf.Trees[0] ? network->Graf.Trees[0].get() : nullptr;
}

// Draws one label in up to three steps: flow arrow, text and grip frame. The parameters left and
// top are where the picture's corner lies on the painter, and zoom turns label units into painter
// units. Without an index the text stays empty, so at most the frame appears.
void DrawPictItem(QPainter& painter, const TPictItem& label, const TGrafLabelIndex* index, const TGrafViewInfo& view,
                  double zoom, int left, int top) {
    if (!view.CategoryEnabled(label.Type) || !UsableZoom(zoom)) return;
    double sa = 0, ca = 1;
    LabelSinCos(label.Angle, sa, ca);
    QFont font(QStringLiteral("Arial"));
    // Qt needs a pixel size above 0. With font size 10 and zoom 0.05 the product 0.5 is cut to 0,
    // and the maximum makes it 1.
    font.setPixelSize(std::max(1, T(view.FontSize * zoom)));
    font.setWeight(QFont::Normal);

    QString text;
    bool found = false;
    const bool withUnit = view.WithDimension != 0;
    if (index && label.Type == GrafLabel::Sections)
        found = index->SectionText(label.ID, view.GetViewOptions(GrafLabel::Sections).DataIndex, withUnit, text);
    else if (index && label.Type == GrafLabel::Points)
        found = index->PointText(label.ID, view.GetViewOptions(GrafLabel::Points).DataIndex, withUnit, text);

    painter.save();
    painter.setFont(font);
    painter.setBackgroundMode(Qt::TransparentMode);
    // Measured for the device being painted on, so that the centring also fits a printer or
    // metafile whose resolution differs from the screen's.
    const QFontMetrics fm(font, painter.device());
    const int cx = fm.horizontalAdvance(text), cy = fm.height();

    if (found && !text.isEmpty() && label.Type == GrafLabel::Sections && label.Options != 0) {
        // The arrow runs parallel to the text and above it. With sa 0, ca 1, zoom 1, left and top
        // 0, a label at 100,100 and a text height of 10, it starts at 88,85 and ends at 113,85,
        // which is 25 units long. The text height is already in painter units and so is not
        // multiplied by the zoom.
        const int sx = T(zoom * (label.x - 5 * sa - 12 * ca) + left - cy * sa);
        const int sy = T(zoom * (label.y - 5 * ca + 12 * sa) + top - cy * ca);
        const int ex = T(sx + zoom * 25 * ca), ey = T(sy - zoom * 25 * sa);
        // Option 1 puts the head at the end of the line in text direction, and another non-zero
        // option puts it at the start. The index can turn this round for the section: with option
        // 1 and ArrowKeepsDirection false, the head moves to the start.
        bool atEnd = label.Options == 1;
        if (!index->ArrowKeepsDirection(label.ID)) atEnd = !atEnd;
        // The two strokes of the head stand 45 degrees to either side of the line. Sine and cosine
        // of one turned angle serve both, because the strokes are at right angles to each other.
        double s = 0, c = 1;
        LabelSinCos(label.Angle - 45, s, c);
        const double h = zoom * 5;
        // The arrow's pen grows with the zoom like the text does, so that a printed arrow is no hairline.
        QPen pen = painter.pen();
        pen.setWidthF(std::max(1.0, zoom));
        pen.setCosmetic(false);
        painter.setPen(pen);
        painter.drawLine(sx, sy, ex, ey);
        if (atEnd) {
            painter.drawLine(ex, ey, T(ex - h * c), T(ey + h * s));
            painter.drawLine(ex, ey, T(ex + h * s), T(ey + h * c));
        } else {
            painter.drawLine(sx, sy, T(sx + h * c), T(sy - h * s));
            painter.drawLine(sx, sy, T(sx - h * s), T(sy - h * c));
        }
    }
    if (!text.isEmpty()) {
        // Centres the text on the label's point along the text direction and puts its lower edge
        // there. With sa 0, ca 1, zoom 1, left and top 0, a text 40 wide and 10 high on a label at
        // 100,100 has its upper left corner at 80,90.
        const int half = cx / 2;
        const int tx = T(left - (half * ca + cy * sa) + zoom * label.x);
        const int ty = T(top + (half * sa - cy * ca) + zoom * label.y);
        painter.save();
        painter.setPen(FromColorRef(view.GetViewOptions(label.Type).Color));
        painter.translate(tx, ty);
        // Qt turns clockwise for positive angles because y grows downwards. The minus sign makes
        // label angles run counter-clockwise, in step with the signs used for tx and ty.
        painter.rotate(-label.Angle);
        // drawText takes the baseline, while tx,ty is the upper corner of the text, so the ascent
        // is added.
        painter.drawText(0, fm.ascent(), text);
        painter.restore();
    }
    // The frame shows where a label can be gripped with the mouse, so it is left out while
    // printing or copying.
    if (view.WithFrame != 0 && !PrintingOrCopying()) {
        // Converts a distance s along the text and t across it into a painter position, so the
        // frame turns with the label.
        const auto at = [&](double s, double t) {
            return QPoint(T(left + zoom * (label.x + s * ca + t * sa)), T(top + zoom * (label.y - s * sa + t * ca)));
        };
        const QPoint box[5] = {at(0, 0), at(GrafLabel::BoxLength, 0), at(GrafLabel::BoxLength, GrafLabel::BoxHeight),
                               at(0, GrafLabel::BoxHeight), at(0, 0)};
        painter.drawPolyline(box, 5);
    }
    painter.restore();
}

// The picture is stretched to rect while the labels are placed by zoom from its top left corner,
// so the caller must pass a zoom that matches the size of rect. The picture goes first, or it
// would cover the labels. One index is built for each drawing and shared by all labels.
void DrawGrafView(QPainter& painter, const TMultiPicture& picture, const TGrafViewInfo& view,
                  const TNetworkTree* tree, const QRect& rect, double zoom) {
    if (!UsableZoom(zoom)) return;
    picture.DrawMultiPicture(painter, rect);
    const std::unique_ptr<TGrafLabelIndex> index = tree ? std::make_unique<TGrafLabelIndex>(*tree) : nullptr;
    for (const TPictItem& label : view.Labels())
        DrawPictItem(painter, label, index.get(), view, zoom, rect.left(), rect.top());
}

// Draws at zoom 1 on a device of the picture's size, so that one device unit is one label unit.
QByteArray ExportGrafViewEmf(const TMultiPicture& picture, const TGrafViewInfo& view, const TNetworkTree* tree) {
    TEmfPaintDevice device(picture.Width(), picture.Height());
    {
        // The inner block ends the painter before the device's data is read.
        QPainter painter(&device);
        DrawGrafView(painter, picture, view, tree, QRect(0, 0, picture.Width(), picture.Height()), 1.0);
    }
    return device.Data();
}

// Shrinks one side of the rectangle so that it has the picture's proportions, keeping the top left
// corner. A 400 by 400 picture in a 1000 by 500 area gives 400000 > 200000, so the width becomes
// 500 * 400 / 400 = 500 and the height stays. Sizes that are not positive give an empty rectangle,
// which PrintPage takes as nothing to draw. The products are made in 64 bits, as two large int
// sizes could overflow.
QRect FitPictureRect(const QRect& rect, int pw, int ph) {
    QRect fitted = rect;
    if (pw <= 0 || ph <= 0 || rect.width() <= 0 || rect.height() <= 0) return QRect(rect.topLeft(), QSize(0, 0));
    const int64_t w = rect.width(), h = rect.height();
    if (w * ph > h * pw)
        fitted.setWidth(int(h * pw / ph));
    else
        fitted.setHeight(int(w * ph / pw));
    return fitted;
}

// ---- magnifier ----

TEnlargingForm::TEnlargingForm(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("EnlargingForm"));
    setWindowTitle(QStringLiteral("Nagyító"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    resize(300, 200);
    TranslateForm(this);
}

// Only shows the image that PaintBoxMouseMove composed; until the mouse has first moved with the
// window open there is none, and the white background stays.
void TEnlargingForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!Picture.isNull()) painter.drawImage(0, 0, Picture);
}

// ---- paint box ----

TGrafPaintBox::TGrafPaintBox(TNetworkGrafViewForm* view) : QWidget(nullptr), view_(view) {
    setObjectName(QStringLiteral("PaintBox"));
    setCursor(Qt::CrossCursor);
    // Makes move events arrive without a pressed button, which the coordinate display and the
    // magnifier need.
    setMouseTracking(true);
}

void TGrafPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    view_->PaintBoxPaint(painter);
}

void TGrafPaintBox::mousePressEvent(QMouseEvent* e) {
    view_->PaintBoxMouseDown(e->button(), false, e->position().toPoint().x(), e->position().toPoint().y());
}

// Needed because Qt's default treats a double click as another press, which would reach the view
// with the flag false. Qt sends press, release, double click and release, so the view has handled
// a single press by the time this runs.
void TGrafPaintBox::mouseDoubleClickEvent(QMouseEvent* e) {
    view_->PaintBoxMouseDown(e->button(), true, e->position().toPoint().x(), e->position().toPoint().y());
}

void TGrafPaintBox::mouseReleaseEvent(QMouseEvent* e) {
    view_->PaintBoxMouseUp(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
}

void TGrafPaintBox::mouseMoveEvent(QMouseEvent* e) {
    view_->PaintBoxMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}

// ---- window ----

TNetworkGrafViewForm::TNetworkGrafViewForm(QWidget* owner, const QString& viewName, TNetwork* network)
    : QWidget(owner), viewInfo_(std::make_unique<TGrafViewInfo>()), network_(network),
      picture_(std::make_unique<TMultiPicture>()) {
    setObjectName(QStringLiteral("NetworkGrafViewForm"));
    Build();
    TranslateForm(this);  // also the file dialogs' filters
    // The name must be in place before anything is saved, as StoreViewInfo uses it to find the
    // record.
    viewInfo_->ViewName = viewName;
    viewInfo_->MetafileName.clear();
    picture_->SetOwnerView(this);
    setWindowTitle(viewName);
    // Consumers and producers have no items; generation and position correction are kept off the panel.
    for (int c = GrafLabel::Consumers; c <= GrafLabel::Producers; ++c) {
        CategoryCheckBox[c]->hide();
        CategoryColor[c]->hide();
        CategoryDataMode[c]->hide();
    }
    GenerateButton->hide();
    PosCorrectionButton->hide();

    if (TDataModuleForm* store = OpenProjectStore();
        store && store->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, viewName))
        viewInfo_->LoadFromProject(store);

    // Setting the controls below fires their change signals. With the flag down ReadControls and
    // EnlargementChange return at once; otherwise the first control set would cause the
    // half-filled panel to be read back over the loaded values.
    initialised_ = false;
    Enlargement->setCurrentText(QString::number(T(viewInfo_->Enlargement * 100)));
    if (Enlargement2->currentIndex() < 0) Enlargement2->setCurrentIndex(0);
    magnifierFactor_ = 1.0f;
    FontSize->setCurrentText(QString::number(viewInfo_->FontSize));
    WithDimensions->setChecked(viewInfo_->WithDimension != 0);
    WithFrame->setChecked(viewInfo_->WithFrame != 0);
    // Has to come before the data modes are selected: the lists are still empty, and an index
    // cannot be set in an empty list.
    FillLanguageTexts();
    for (int c = 0; c < GrafLabel::CategoryCount; ++c) {
        const TPictItemViewOptions& o = viewInfo_->GetViewOptions(c);
        QComboBox* list = CategoryDataMode[c];
        // A stored index that the list does not have falls back to the first entry.
        list->setCurrentIndex(o.DataIndex >= 0 && o.DataIndex < list->count() ? o.DataIndex : 0);
        SetColorSquare(c, o.Color);
        CategoryCheckBox[c]->setChecked(o.Enabled != 0);
    }
    // LoadBackground ends with ResizePaintBox itself, so the paint box gets its size on both
    // branches.
    if (!viewInfo_->MetafileName.isEmpty()) LoadBackground();
    else ResizePaintBox();
    Magnifier = new TEnlargingForm(this);
    Magnifier->hide();
    initialised_ = true;
}

// Writes the settings here as well as in closeEvent, since a window can be destroyed without
// having been closed.
TNetworkGrafViewForm::~TNetworkGrafViewForm() {
    StoreViewInfo();
    if (Magnifier) Magnifier->close();
}

// Creates the widgets and connects them, but reads no stored settings; the constructor does that
// afterwards. The panel's controls are placed row by row, and the objects that need a later
// translation are children of the form.
void TNetworkGrafViewForm::Build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout();
    outer->addLayout(row, 1);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setBackgroundRole(QPalette::Base);
    QPalette white = ScrollBox->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Window, Qt::white);
    ScrollBox->setPalette(white);
    PaintBox = new TGrafPaintBox(this);
    // The scroll area becomes the owner of the paint box, which was made without a parent.
    ScrollBox->setWidget(PaintBox);
    // The paint box must keep the size that ResizePaintBox gives it from the zoom, or the scroll
    // area would fit it to the visible space.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(ScrollBox, 1);
    // Lets eventFilter see the viewport change size, which the view needs while no picture is
    // loaded.
    ScrollBox->viewport()->installEventFilter(this);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* p = new QVBoxLayout(panel);
    LoadPictureButton = new QPushButton(QStringLiteral("Kép betöltés..."), panel);
    LoadPictureButton->setObjectName(QStringLiteral("LoadPictureButton"));
    p->addWidget(LoadPictureButton);
    auto* grid = new QGridLayout();
    const auto label = [panel](const char* name, const QString& text) {
        auto* l = new QLabel(text, panel);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Enlargement = new QComboBox(panel);
    Enlargement->setObjectName(QStringLiteral("Enlargement"));
    // Editable, so the entries are proposals and any text can arrive; ReadEnlargement deals with
    // the ones that are no usable percentage.
    Enlargement->setEditable(true);
    Enlargement->addItems({"25", "50", "100", "200", "400"});
    grid->addWidget(label("EnlargementLabel", QStringLiteral("Nagyítás:")), 0, 0);
    grid->addWidget(Enlargement, 0, 1);
    grid->addWidget(label("PercentLabel", QStringLiteral("%")), 0, 2);
    FontSize = new QComboBox(panel);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setEditable(true);
    FontSize->addItems({"4", "6", "8", "10", "12", "14", "16", "20"});
    grid->addWidget(label("FontSizeLabel", QStringLiteral("Betűméret:")), 1, 0);
    grid->addWidget(FontSize, 1, 1);
    p->addLayout(grid);
    WithDimensions = new QCheckBox(QStringLiteral("Mértékegységgel"), panel);
    WithDimensions->setObjectName(QStringLiteral("WithDimensions"));
    WithFrame = new QCheckBox(QStringLiteral("Fogópont megjelenítés"), panel);
    WithFrame->setObjectName(QStringLiteral("WithFrame"));
    p->addWidget(WithDimensions);
    p->addWidget(WithFrame);
    for (int c = 0; c < GrafLabel::CategoryCount; ++c) {
        auto* line = new QHBoxLayout();
        CategoryCheckBox[c] = new QCheckBox(QString::fromUtf8(Categories[c].caption), panel);
        CategoryCheckBox[c]->setObjectName(QLatin1String(Categories[c].check));
        CategoryColor[c] = new QFrame(panel);
        CategoryColor[c]->setObjectName(QLatin1String(Categories[c].color));
        CategoryColor[c]->setFixedSize(17, 17);
        CategoryColor[c]->setFrameShape(QFrame::Box);
        // The colour is shown as the frame's background, which is painted only with this switched
        // on.
        CategoryColor[c]->setAutoFillBackground(true);
        // A frame has no click signal, so eventFilter catches its double click and opens the
        // colour choice.
        CategoryColor[c]->installEventFilter(this);
        line->addWidget(CategoryCheckBox[c], 1);
        line->addWidget(CategoryColor[c]);
        p->addLayout(line);
        CategoryDataMode[c] = new QComboBox(panel);
        CategoryDataMode[c]->setObjectName(QLatin1String(Categories[c].mode));
        p->addWidget(CategoryDataMode[c]);
    }
    GenerateButton = new QPushButton(QStringLiteral("Ábra generálás..."), panel);
    GenerateButton->setObjectName(QStringLiteral("GenerateButton"));
    PosCorrectionButton = new QPushButton(QStringLiteral("Pozíció korrekció..."), panel);
    PosCorrectionButton->setObjectName(QStringLiteral("PosCorrectionButton"));
    p->addWidget(GenerateButton);
    p->addWidget(PosCorrectionButton);
    EnlargingCheckBox = new QCheckBox(QStringLiteral("Nagyító ablak"), panel);
    EnlargingCheckBox->setObjectName(QStringLiteral("EnlargingCheckBox"));
    p->addWidget(EnlargingCheckBox);
    auto* magnify = new QHBoxLayout();
    Enlargement2 = new QComboBox(panel);
    Enlargement2->setObjectName(QStringLiteral("Enlargement2"));
    Enlargement2->addItems({"100", "200", "400"});
    magnify->addWidget(label("Enlargement2Label", QStringLiteral("Nagyítás:")));
    magnify->addWidget(Enlargement2);
    magnify->addWidget(label("Percent2Label", QStringLiteral("%")));
    p->addLayout(magnify);
    p->addStretch();
    row->addWidget(panel);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    const int widths[9] = {200, 80, 80, 80, 80, 80, 80, 80, 50};
    // The first panel takes the spare width. Panels 0 to 3 show data of the selected label, and
    // panel 8 shows the mouse position.
    for (int i = 0; i < 9; ++i) {
        StatusPanel[i] = new QLabel(StatusBar1);
        StatusPanel[i]->setMinimumWidth(widths[i]);
        StatusBar1->addWidget(StatusPanel[i], i == 0 ? 1 : 0);
    }
    outer->addWidget(StatusBar1);

    OpenDialog = new FileDialogTexts(this, QStringLiteral("OpenDialog"), FileDialogTexts::Open,
                                     QStringLiteral("Képfájlok (*.wmf, *.emf, *.jpg, *.jpeg, *.bmp)|*.wmf;*.emf;*.jpg;"
                                                    "*.jpeg;*.bmp|Minden fájl (*.*)|*.*"));
    // The export writes an enhanced metafile, so its dialog offers ".emf".
    SaveDialog = new FileDialogTexts(this, QStringLiteral("SaveDialog"), FileDialogTexts::Save,
                                     QStringLiteral("Enhanced Metafile (*.emf)|*.emf|Minden fájl (*.*)|*.*"));
    EditMenu = new QMenu(QStringLiteral("&Szerkesztés"), this);
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    EditMenu->menuAction()->setObjectName(QStringLiteral("EditMenu"));
    EditMenu->setProperty("GroupIndex", EditMenuGroup);
    QAction* exportAction = EditMenu->addAction(QStringLiteral("&Export fájlba..."));
    exportAction->setObjectName(QStringLiteral("Export1"));
    connect(exportAction, &QAction::triggered, this, [this] { Export1Click(); });

    // Connected after the fixed lists are filled, so that their first entry becoming current calls
    // no handler.
    connect(LoadPictureButton, &QPushButton::clicked, this, [this] { LoadPictureButtonClick(); });
    connect(GenerateButton, &QPushButton::clicked, this, [this] { GenerateButtonClick(); });
    connect(PosCorrectionButton, &QPushButton::clicked, this, [this] { PosCorrectionButtonClick(); });
    connect(Enlargement, &QComboBox::currentTextChanged, this, [this] { EnlargementChange(); });
    connect(FontSize, &QComboBox::currentTextChanged, this, [this] { SectionsDataModeChange(); });
    connect(WithDimensions, &QCheckBox::toggled, this, [this] { SectionsDataModeChange(); });
    connect(WithFrame, &QCheckBox::toggled, this, [this] { SectionsDataModeChange(); });
    // All categories share one handler, because ReadControls reads the whole panel again whichever
    // control changed.
    for (int c = 0; c < GrafLabel::CategoryCount; ++c) {
        connect(CategoryCheckBox[c], &QCheckBox::toggled, this, [this] { SectionsDataModeChange(); });
        connect(CategoryDataMode[c], &QComboBox::currentIndexChanged, this, [this] { SectionsDataModeChange(); });
    }
    connect(EnlargingCheckBox, &QCheckBox::toggled, this, [this] { EnlargingCheckBoxClick(); });
    connect(Enlargement2, &QComboBox::currentTextChanged, this, [this] { Enlargement2Change(); });
    resize(900, 640);
}

bool TNetworkGrafViewForm::eventFilter(QObject* watched, QEvent* event) {
    // Without a picture the hint takes the whole picture area, whatever its size.
    if (watched == ScrollBox->viewport() && event->type() == QEvent::Resize && !picture_->IsLoaded()) ResizePaintBox();
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        for (int c = 0; c < GrafLabel::CategoryCount; ++c)
            if (watched == CategoryColor[c] && mouse->button() == Qt::LeftButton) {
                // The event is then reported as handled, so the frame does not get it as well.
                ChangeColor(c);
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

void TNetworkGrafViewForm::closeEvent(QCloseEvent* event) {
    StoreViewInfo();
    if (Magnifier) Magnifier->hide();
    QWidget::closeEvent(event);
}

const TNetworkTree* TNetworkGrafViewForm::Tree() const { return GrafViewTree(network_); }

void TNetworkGrafViewForm::FillLanguageTexts() {
    language_ = TVQLanguages::Instance ? TVQLanguages::Instance->GetLanguage() : QString();
    // Refilling a list moves its selection: the controls are not read meanwhile, and each list gets its
    // entry back.
    const bool initialised = initialised_;
    initialised_ = false;
    for (int c = 0; c < GrafLabel::CategoryCount; ++c) {
        QComboBox* list = CategoryDataMode[c];
        // On the first call the lists are empty and this is -1, so nothing is restored and the
        // constructor makes the selection.
        const int current = list->currentIndex();
        list->clear();
        for (int i = 0; i < Categories[c].entries; ++i) {
            QString text = LangText(QLatin1String(Categories[c].keyPrefix), i);
            // A missing text is replaced by its number and not left out, as the later entries
            // would move up and no longer match their DataIndex.
            if (text.isEmpty()) text = QString::number(i);
            list->addItem(text);
        }
        if (current >= 0 && current < list->count()) list->setCurrentIndex(current);
        CategoryColor[c]->setToolTip(LangText(QStringLiteral("IDS_GRAFCOLORHINT")));
    }
    // Puts the earlier value back and not simply true, because the constructor calls this while
    // the flag has to stay down.
    initialised_ = initialised;
}

void TNetworkGrafViewForm::RefreshChildWindow() {
    // After a change of the interface language the texts made from language keys are made again.
    const QString language = TVQLanguages::Instance ? TVQLanguages::Instance->GetLanguage() : QString();
    if (language != language_) {
        FillLanguageTexts();
        if (Magnifier) TranslateForm(Magnifier);  // a window of its own, which the view's translation misses
    }
    // Done even if the language is unchanged: label texts are looked up in the tree at each
    // painting, so an update is enough to show new results.
    Redraw();
}

// colors_ holds the value that ReadControls stores, and the palette merely displays it. Both are
// set here so that they stay in step.
void TNetworkGrafViewForm::SetColorSquare(int category, int32_t color) {
    colors_[category] = color;
    QPalette p = CategoryColor[category]->palette();
    p.setColor(QPalette::Window, FromColorRef(color));
    CategoryColor[category]->setPalette(p);
}

int32_t TNetworkGrafViewForm::ColorOf(int category) const { return colors_[category]; }

// Writes only if the view's record is still in the open project, so closing the window of a view
// that was deleted from the project does not create it again. The result is true whether or not
// something was written.
bool TNetworkGrafViewForm::StoreViewInfo() {
    TDataModuleForm* store = OpenProjectStore();
    if (store && store->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, viewInfo_->ViewName))
        viewInfo_->SaveToProject(store);
    return true;
}

void TNetworkGrafViewForm::Redraw() { PaintBox->update(); }

void TNetworkGrafViewForm::ReadEnlargement() {
    int percent = 0;
    // A zoom that is no whole number, or not above 0, is taken as 100 %: the view divides by it.
    viewInfo_->Enlargement = WholeNumber(Enlargement->currentText(), percent) && percent > 0 ? percent / 100.0f : 1.0f;
}

// Copies the whole panel into the view info, which is what the drawing and saving code reads.
// Returns false without touching it while the controls are being filled.
bool TNetworkGrafViewForm::ReadControls() {
    if (!initialised_) return false;
    ReadEnlargement();
    int size = 0;
    // Sizes from 1 to 1000 are taken; "0", "abc" and "2000" all give 10. The upper limit also
    // keeps the value within 16 bits.
    viewInfo_->FontSize = WholeNumber(FontSize->currentText(), size) && size > 0 && size <= 1000 ? int16_t(size) : 10;
    viewInfo_->WithDimension = WithDimensions->isChecked() ? 1 : 0;
    viewInfo_->WithFrame = WithFrame->isChecked() ? 1 : 0;
    for (int c = 0; c < GrafLabel::CategoryCount; ++c) {
        TPictItemViewOptions& o = viewInfo_->GetViewOptions(c);
        // A list without a selection reports -1, which is stored as 0.
        o.DataIndex = int16_t(std::max(0, CategoryDataMode[c]->currentIndex()));
        o.Color = ColorOf(c);
        o.Enabled = CategoryCheckBox[c]->isChecked() ? 1 : 0;
    }
    return true;
}

// Sets the scrollable size from the picture and the zoom and asks for a repaint. The explicit
// update is needed because resizing to the same size paints nothing, and most changes on the panel
// leave the size alone.
void TNetworkGrafViewForm::ResizePaintBox() {
    if (!picture_->IsLoaded()) {
        // Room for the hint that says how to give the view its picture.
        PaintBox->resize(ScrollBox->viewport()->size().expandedTo(QSize(420, 120)));
        PaintBox->update();
        return;
    }
    const double z = viewInfo_->Enlargement;
    // Adds a fifth to each side, so that labels placed beyond the picture's right or lower edge
    // can still be seen and reached. A picture 1000 wide at zoom 0.5 is drawn 500 wide in a box of
    // 600.
    const int w = std::max(1, T(picture_->Width() * z * 1.2));
    const int h = std::max(1, T(picture_->Height() * z * 1.2));
    PaintBox->resize(w, h);
    PaintBox->update();
}

// The common way to the drawing for screen, file export and print; they differ in rectangle and
// zoom.
void TNetworkGrafViewForm::DrawView(QPainter& painter, const QRect& rect, double zoom) {
    DrawGrafView(painter, *picture_, *viewInfo_, Tree(), rect, zoom);
}

void TNetworkGrafViewForm::PaintBoxPaint(QPainter& painter) {
    if (!picture_->IsLoaded()) {
        // The labels stand on the picture: without one there is nothing to draw but the way to load it.
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(PaintBox->rect().adjusted(16, 16, -16, -16), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         LangText(QStringLiteral("IDS_GRAFNOPICTURE")));
        return;
    }
    const double z = viewInfo_->Enlargement;
    // Starts at the paint box's corner, so that dividing a mouse position by the zoom gives label
    // units without an offset.
    DrawView(painter, QRect(0, 0, T(picture_->Width() * z), T(picture_->Height() * z)), z);
}

// Despite its name it serves the font size, the check boxes, the data modes and the colours alike.
// It takes over the panel and repaints through ResizePaintBox.
void TNetworkGrafViewForm::SectionsDataModeChange() {
    if (!ReadControls()) return;
    ReadEnlargement();
    ResizePaintBox();
}

// Label positions are stored unzoomed, so a new zoom needs no change to the labels, just a new
// size and painting.
void TNetworkGrafViewForm::EnlargementChange() {
    if (!initialised_) return;
    ReadEnlargement();
    ResizePaintBox();
}

void TNetworkGrafViewForm::ChangeColor(int category) {
    const QColor chosen = QColorDialog::getColor(FromColorRef(ColorOf(category)), this);
    // Qt returns an invalid colour when the dialog is cancelled; the old colour then stays.
    if (!chosen.isValid()) return;
    // The square comes first, because SectionsDataModeChange reads the colour back from it into
    // the view info.
    SetColorSquare(category, ToColorRef(chosen));
    SectionsDataModeChange();
}

void TNetworkGrafViewForm::LoadPictureButtonClick() {
    const std::optional<QString> name = ChooseName(this, OpenDialog, QStringLiteral("wmf"));
    if (!name) return;
    // The name is kept as it was chosen, and the labels stay, so a picture can be exchanged under
    // existing labels.
    viewInfo_->MetafileName = *name;
    LoadBackground();
}

// Passes the stored name together with the folder of the open project file, so that the picture
// can be looked for beside the project. The folder stays empty without an open project. The stored
// name itself is not changed.
void TNetworkGrafViewForm::LoadBackground() {
    QString folder;
    if (TDataModuleForm* store = OpenProjectStore()) folder = QFileInfo(store->GetFileName()).absolutePath();
    picture_->LoadMultiPicture(PictureFileBesideProject(viewInfo_->MetafileName, folder));
    ResizePaintBox();
}

// Writes picture and labels at zoom 1, whatever zoom the screen shows. The painter's block ends
// before SaveToFile, because the metafile is complete only once painting has ended. A failure is
// shown to the user and reported as false.
bool TNetworkGrafViewForm::ExportToFile(const QString& fileName) {
    TEmfPaintDevice device(picture_->Width(), picture_->Height());
    {
        QPainter painter(&device);
        DrawView(painter, QRect(0, 0, picture_->Width(), picture_->Height()), 1.0);
    }
    QString error;
    if (device.SaveToFile(fileName, &error)) return true;
    ShowMessageBox(error, MessageBoxFlags::IconWarning);
    return false;
}

void TNetworkGrafViewForm::Export1Click() {
    // The device takes its size from the picture, so there is nothing to export without one.
    if (!picture_->IsLoaded()) return;
    // The file is an enhanced metafile, so the dialog proposes ".emf".
    const std::optional<QString> name = ChooseName(this, SaveDialog, QStringLiteral("emf"));
    if (name) ExportToFile(*name);
}

void TNetworkGrafViewForm::EnlargingCheckBoxClick() {
    Magnifier->setVisible(EnlargingCheckBox->isChecked());
    if (EnlargingCheckBox->isChecked() && !magnifierPlaced_) {
        // The first time it opens inside the picture area's top right corner, not at the screen's corner
        // over the main window's menu; afterwards it stays where the user put it. (Placed once it is shown:
        // a window moved before its first showing is not painted on some X servers.)
        const QWidget* area = ScrollBox->viewport();
        // With an area 800 wide and a magnifier 300 wide, x becomes 800 - 300 - 16 = 484. The
        // maximum keeps the start inside an area narrower than the magnifier.
        QPoint at = area->mapToGlobal(QPoint(std::max(0, area->width() - Magnifier->width() - 16), 16));
        if (const QScreen* screen = area->screen()) {
            const QRect free = screen->availableGeometry();
            // The inner maximum keeps the upper limit from falling below the lower one when the
            // magnifier is larger than the screen, as std::clamp is undefined for such limits.
            at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - Magnifier->width())));
            at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() - Magnifier->height())));
        }
        Magnifier->move(at);
        magnifierPlaced_ = true;
    }
}

// "200" gives factor 2. A value that is not above 0 gives 1, since a factor of 0 would shrink the
// magnified picture to nothing.
void TNetworkGrafViewForm::Enlargement2Change() {
    const float value = ComboToValue(Enlargement2, 0) / 100.0f;
    magnifierFactor_ = std::isfinite(value) && value > 0 ? value : 1.0f;
}

// Shows the position and, while the magnifier is open, composes its image anew around the mouse.
// The image is drawn from picture and labels at the magnifier's own factor, not enlarged from the
// screen, so it stays sharp.
void TNetworkGrafViewForm::PaintBoxMouseMove(int x, int y) {
    StatusPanel[8]->setText(QStringLiteral("%1, %2").arg(x).arg(y));
    if (!Magnifier || !Magnifier->isVisible()) return;
    const double m = magnifierFactor_, z = viewInfo_->Enlargement;
    const int w = Magnifier->width() / 2, h = Magnifier->height() / 2;
    QImage image(Magnifier->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Moves the picture so that the point under the mouse lands in the middle. In a magnifier
        // 300 by 200 with factor 2, a mouse at 50,40 and zoom 0.5 stands for the point 100,80;
        // left is 150 - 200 = -50 and top is 100 - 160 = -60, and that point is drawn at 150,100.
        const int left = T(w - x / z * m), top = T(h - y / z * m);
        // QRect counts its second corner as inside, hence the -1. A picture 400 wide at factor 2
        // with left at -50 ends at 749, which makes exactly 800.
        picture_->DrawMultiPicture(painter, QRect(QPoint(left, top), QPoint(T(picture_->Width() * m + left) - 1,
                                                                            T(picture_->Height() * m + top) - 1)));
        const std::unique_ptr<TGrafLabelIndex> index = Tree() ? std::make_unique<TGrafLabelIndex>(*Tree()) : nullptr;
        // Uses the same origin as the picture: cutting toward zero is symmetric, so the negated
        // form gives the same left and top as above.
        for (const TPictItem& label : viewInfo_->Labels())
            DrawPictItem(painter, label, index.get(), *viewInfo_, m, -T(x / z * m - w), -T(y / z * m - h));
    }
    Magnifier->Picture = image;
    Magnifier->update();
}

// Clears all the panels first, so nothing of an earlier label remains; the mouse position returns
// with the next move.
void TNetworkGrafViewForm::ShowSelectedLabel() {
    for (QLabel* panel : StatusPanel) panel->clear();
    const TPictItem* label = viewInfo_->GetLabel(selectedLabel_);
    const TNetworkTree* tree = Tree();
    if (!label || !tree) return;
    QString text;
    if (label->Type == GrafLabel::Sections) {
        // The data indexes in the order of the panels: panel 1, for example, shows entry 4. The
        // unit is requested here whatever the view's own setting is. An entry without a text
        // leaves its panel empty.
        const int indexes[4] = {0, 4, 1, 3};
        for (int i = 0; i < 4; ++i)
            if (SectionLabelText(*tree, label->ID, indexes[i], true, text)) StatusPanel[i]->setText(text);
    } else if (label->Type == GrafLabel::Points) {
        for (int i = 0; i < 2; ++i)
            if (PointLabelText(*tree, label->ID, i, true, text)) StatusPanel[i]->setText(text);
    }
}

// Without a tree the text stays as it is and the answer is false.
bool TNetworkGrafViewForm::ReplaceMetafileText(QString& text) {
    const TNetworkTree* tree = Tree();
    return tree && ReplaceMetafilePlaceholder(*tree, *viewInfo_, text);
}

// ---- mouse editing ----

bool TNetworkGrafViewForm::OpenItemChoice(int x, int y) {
    // Runs the item choice and adds the chosen item as a label at x,y, which are paint box pixels.
    // The zoom must have been checked by the caller, since the position is divided by it below.
    const TNetworkTree* tree = Tree();
    if (!tree) return false;
    TSelectGrafItemForm dialog(this);
    QStringList sections, points;
    ListUnplacedItems(*tree, *viewInfo_, sections, points);
    dialog.ForwardSections->addItems(sections);
    dialog.ForwardPoints->addItems(points);
    // After the lists are filled, as it copies their present entries and then applies the
    // remembered filter.
    dialog.SaveLists();
    ReadFormPlacement(&dialog);
    const int result = dialog.exec();
    WriteFormPlacement(&dialog);
    if (result != QDialog::Accepted) return false;
    TPictItem label;
    int angle = 0;
    // Checked before the label is built, so a direction that is no whole number is reported and
    // adds nothing.
    if (!dialog.ChosenAngle(angle)) {
        ShowMessageBox(LangText(QStringLiteral("IDS_WRONGVALUE")) + dialog.Angle->currentText(), MessageBoxFlags::IconWarning);
        return false;
    }
    const double z = viewInfo_->Enlargement;
    // From paint box pixels to label units: a click at 300,150 with zoom 2 places the label at
    // 150,75.
    label.x = T(x / z);
    label.y = T(y / z);
    label.Angle = angle;
    label.Options = int16_t(dialog.ChosenOptions());
    if (!dialog.FillLabel(label)) return false;
    viewInfo_->AddLabel(label);
    PaintBox->update();
    return true;
}

// Opens the editor for each label under the point, one after the other, so labels lying on top of
// each other can all be reached. The point is in unzoomed units.
void TNetworkGrafViewForm::EditLabelsAt(int px, int py) {
    // The index is moved on inside the loop, because a deletion must not advance it. If label 2 of
    // 5 is deleted, the former label 3 is now number 2 and is tested next; the label count is read
    // again on each round.
    for (int i = 0; i < viewInfo_->LabelCount();) {
        const TPictItem* label = viewInfo_->GetLabel(i);
        if (!label->HitTest(*viewInfo_, px, py)) {
            ++i;
            continue;
        }
        // Works on a copy, so cancelling leaves the stored label as it was.
        TModifyPictItemForm dialog(this, *label);
        ReadFormPlacement(&dialog);
        const int result = dialog.exec();
        WriteFormPlacement(&dialog);
        if (result == QDialog::Accepted) {
            viewInfo_->ReplaceLabel(i, dialog.Label);
            PaintBox->update();
            ++i;
        } else if (result == TModifyPictItemForm::DeleteResult) {
            viewInfo_->DeleteLabel(i);  // the scan goes on with the label that followed it
            PaintBox->update();
        } else {
            ++i;
        }
    }
}

// Sorts presses into three actions: a left double click adds a label, a right double click edits,
// and a single press with either button selects a label and starts a drag.
void TNetworkGrafViewForm::PaintBoxMouseDown(Qt::MouseButton button, bool doubleClick, int x, int y) {
    // Dropped before anything else, so that the release after a double click or a press beside the
    // labels moves nothing.
    selectedLabel_ = -1;
    const double z = viewInfo_->Enlargement;
    if (!UsableZoom(z)) return;
    const int px = T(x / z), py = T(y / z);
    if (button == Qt::LeftButton && doubleClick) {
        OpenItemChoice(x, y);
    } else if (button == Qt::RightButton && doubleClick) {
        EditLabelsAt(px, py);
    } else if (button == Qt::LeftButton || button == Qt::RightButton) {
        // The first label hit wins, and the press position is kept in unzoomed units as the start
        // of the drag.
        for (int i = 0; i < viewInfo_->LabelCount(); ++i)
            if (viewInfo_->GetLabel(i)->HitTest(*viewInfo_, px, py)) {
                selectedLabel_ = i;
                dragX_ = px;
                dragY_ = py;
                ShowSelectedLabel();
                break;
            }
    }
}

// The label moves on release, by the distance from the press point. At zoom 2, a press at x 100 is
// kept as 50, and a release at 150 gives 75 - 50 = 25 units. Without a selected label nothing
// moves.
void TNetworkGrafViewForm::PaintBoxMouseUp(Qt::MouseButton button, int x, int y) {
    const double z = viewInfo_->Enlargement;
    if ((button == Qt::LeftButton || button == Qt::RightButton) && UsableZoom(z))
        if (TPictItem* label = viewInfo_->GetLabel(selectedLabel_))
            if (label->MoveBy(T(x / z - dragX_), T(y / z - dragY_))) PaintBox->update();
    // Ends the drag, so that a later release without a new hit cannot move the label again.
    selectedLabel_ = -1;
}

void TNetworkGrafViewForm::PosCorrectionButtonClick() {
    TPosCorrectionForm dialog(this);
    ReadFormPlacement(&dialog);
    const int result = dialog.exec();
    WriteFormPlacement(&dialog);
    if (result != QDialog::Accepted) return;
    int oldPos = 0, newPos = 0;
    // Input that is no whole number, or not above 0, ends the action without a message and before
    // any label has been changed.
    if (!WholeNumber(dialog.OldPos->text(), oldPos) || !WholeNumber(dialog.NewPos->text(), newPos)) return;
    if (oldPos <= 0 || newPos <= 0) return;
    // Applies the one pair of positions to all labels, so that they keep their places relative to
    // each other.
    for (int i = 0; i < viewInfo_->LabelCount(); ++i) viewInfo_->GetLabel(i)->Rescale(oldPos, newPos);
    PaintBox->update();
}

void TNetworkGrafViewForm::GenerateButtonClick() {
    TGrafGenerateForm dialog(this);
    ReadFormPlacement(&dialog);
    const int result = dialog.exec();
    WriteFormPlacement(&dialog);
    if (result != QDialog::Accepted) return;
    int size = 0;
    if (!WholeNumber(dialog.Size->text(), size)) return;
    // The value PrepareDrawing expects: 0 reads the coordinates out of the point names, and 1
    // takes the ones stored in the project.
    const int mode = dialog.ModePoints->isChecked() ? 1 : 0;
    // The coordinates are checked before the file is asked for: a drawing that cannot be made asks nothing.
    TGeneratedLayout layout;
    if (!PrepareDrawing(mode, size, layout)) return;
    const std::optional<QString> name = ChooseName(this, SaveDialog, QStringLiteral("emf"));
    if (name) WriteDrawing(layout, *name);
}

// The same two steps as GenerateButtonClick, with mode, size and file name given by the caller and
// no dialogs for them.
bool TNetworkGrafViewForm::GenerateDrawing(int mode, int size, const QString& fileName) {
    TGeneratedLayout layout;
    return PrepareDrawing(mode, size, layout) && WriteDrawing(layout, fileName);
}

// Collects the coordinates of the nodes and has them laid out, without writing a file or changing
// the view. It is false if there is no tree, the coordinates cannot be collected or the layout
// fails.
bool TNetworkGrafViewForm::PrepareDrawing(int mode, int size, TGeneratedLayout& layout) {
    const TNetworkTree* tree = Tree();
    if (!tree) return false;
    std::vector<TDPoint> points;
    if (mode == 0) {
        if (!CollectNodePointsFromNames(*tree, points)) return false;
    } else {
        TDataModuleForm* store = OpenProjectStore();
        QStringList missing;
        if (!store || !CollectNodePointsFromProject(*tree, *store, points, missing)) return false;
        // Shows how many nodes have coordinates out of how many there are, and offers to copy the
        // names of the missing ones. Both answers end in false: the user first has to supply the
        // coordinates.
        if (!missing.isEmpty()) {
            const int answer = ShowMessageBox(
                LangFormat(QStringLiteral("IDS_NOTENOUGHPOINTERROR"),
                           {QString::number(points.size()), QString::number(tree->NodeCount())}),
                MessageBoxFlags::YesNo | MessageBoxFlags::IconWarning);
            if (answer == MessageBoxResult::Yes) {
                TClipboardStream clipboard(false);
                QString text;
                // One name to a line, with Windows line ends.
                for (const QString& key : missing) text += key + QStringLiteral("\r\n");
                clipboard.Text.WriteString(text);
                clipboard.PutToClipboard(0);
            }
            return false;
        }
    }
    return GenerateLayout(*tree, points, size, layout);
}

// Draws the tree into a metafile and then makes that file the view's new background, replacing all
// labels with the ones of the layout.
bool TNetworkGrafViewForm::WriteDrawing(const TGeneratedLayout& layout, const QString& fileName) {
    const TNetworkTree* tree = Tree();
    // Positions are looked up by node number, so there must be exactly one for each node of the
    // tree as it is now.
    if (!tree || int(layout.Positions.size()) != tree->NodeCount()) return false;
    TEmfPaintDevice device(layout.Width, layout.Height);
    {
        QPainter painter(&device);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        // The rectangle includes both corners, so it is 5 by 5 units with the point in its middle.
        const auto circle = [&painter](const QPoint& p) { painter.drawEllipse(QRect(p - QPoint(2, 2), p + QPoint(2, 2))); };
        circle(layout.Positions[0]);
        // Starts at 1, since node 0 has no line to a parent; its circle is drawn above.
        for (int i = 1; i < tree->NodeCount(); ++i) {
            circle(layout.Positions[size_t(i)]);
            painter.drawLine(layout.Positions[size_t(i)], layout.Positions[size_t(tree->GetNode(i).Parent)]);
        }
        // Chords close the loops and are not part of the parent links, so they need lines of their
        // own. An end point that the tree does not know gives a negative index, and the chord is
        // left out.
        for (const TLoopEdgeInfo& chord : tree->Chords) {
            const int a = tree->FindPoint(ConvertPointName(chord.Edge.EndName(0)));
            const int b = tree->FindPoint(ConvertPointName(chord.Edge.EndName(1)));
            if (a >= 0 && b >= 0) painter.drawLine(layout.Positions[size_t(a)], layout.Positions[size_t(b)]);
        }
    }
    // Saved before the view is touched, so a failed write leaves the old picture and labels in
    // place.
    QString error;
    if (!device.SaveToFile(fileName, &error)) {
        ShowMessageBox(error, MessageBoxFlags::IconWarning);
        return false;
    }
    // Set before LoadBackground, which reads the file by this name.
    viewInfo_->MetafileName = fileName;
    viewInfo_->ClearLabels();
    for (const TPictItem& label : layout.Labels) viewInfo_->AddLabel(label);
    LoadBackground();
    return true;
}

// ---- printing ----

void TNetworkGrafViewForm::PrintView() {
    // The page is scaled from the picture's size, so printing needs a loaded picture.
    if (!picture_->IsLoaded()) {
        ShowMessageBox(LangText(QStringLiteral("IDS_GRAFNOPICTURETOPRINT")), MessageBoxFlags::IconWarning);
        return;
    }
    // The report must be known before the dialog can offer it; the 3 it is registered under is
    // also the last argument given to the dialog.
    RegisterGrafViewReport();
    TPrintingForm dialog(this, network_, QStringList(), windowTitle(), 3);
    ReadFormPlacement(&dialog);
    dialog.exec();
    WriteFormPlacement(&dialog);
}

// Draws the whole view on one page, fitted into rect, and tells whether another page follows.
bool TNetworkGrafViewForm::PrintPage(QPainter& painter, QRect rect, int& pageCounter) {
    printPageCount_ = 1;
    const int pw = picture_->Width(), ph = picture_->Height();
    const QRect fitted = FitPictureRect(rect, pw, ph);
    // The zoom comes from the fitted width, so labels and text grow with the picture: 400 units
    // fitted into 1000 give 2.5.
    if (pw > 0 && fitted.width() > 0) DrawView(painter, fitted, double(fitted.width()) / pw);
    ++pageCounter;
    // With a page count of 1, a counter starting at 0 becomes 1 and 1 < 1 is false, so the report
    // ends after this page.
    return pageCounter < printPageCount_;
}
