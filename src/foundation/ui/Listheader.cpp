// TListHeader: painting, metrics, coupling with the list view, the popup menu, the column dialog and the
// placement of dialogs.
#include "foundation/ui/Listheader.h"

#include "foundation/Base.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Tableexport.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Changeheader.h"
#include "foundation/ui/Columnpainter.h"
#include "foundation/ui/Listrowmodel.h"
#include "foundation/ui/Listviewwithheader.h"
#include "platform/Guard.h"
#include "platform/Registry.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>

// Paints the title rows of the visible columns and keeps the columns of the coupled list view in
// step with them. The format object is the shared state: SetFormatName fills it from a template,
// LoadFromRegistry lays the user's layout over it, and the column dialog works on it;
// SetListColumns then has the list rebuild its columns. The registry name has to be set before
// LoadFromRegistry, which reads it. The static functions at the end restore, store and scale
// dialogs, with FScaling as their common factor.
float TListHeader::FScaling = 1.0f;
bool TListHeader::FSizeableDialogs = false;

namespace {
QString MenuCaption(const char* key, const char* fallback) {
    // The fallback serves both when no language object exists yet and when it has no text for the
    // key, so an entry does not end up blank.
    const QString text = TVQLanguages::Instance ? TVQLanguages::Instance->GetText(QLatin1String(key)) : QString();
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}
}  // namespace

TListHeader::TListHeader(QWidget* parent) : QWidget(parent), format_(std::make_unique<TListHeaderFormat>()) {
    resize(65, 65);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    popup_ = new QMenu(this);
    QAction* resizeAction = popup_->addAction(MenuCaption("IDS_TITLEMODIFYMENUTITLE", "Fejléc átméretezés..."));
    QAction* exportAction = popup_->addAction(MenuCaption("IDS_TABLEEXPORTMENUTITLE", "Export"));
    connect(resizeAction, &QAction::triggered, this, [this] { Guarded([this] { ResizeTitleAction(); }); });
    connect(exportAction, &QAction::triggered, this, [this] { Guarded([this] { ExportTableAction(); }); });
    // Needs format_, which the initialiser list has already made, because the height depends on
    // its TitleRows.
    StyleChanged();
}

// Defined here because the header only forward-declares TListHeaderFormat, and unique_ptr needs
// the complete type to delete it.
TListHeader::~TListHeader() = default;

namespace {
QString InterfaceLanguage() { return TVQLanguages::Instance ? TVQLanguages::Instance->GetLanguage() : QString(); }
}  // namespace

void TListHeader::SetFormatName(const QString& name) {
    formatName_ = name;
    // Noted with each load, so that FollowLanguage can tell whether the titles are out of date.
    language_ = InterfaceLanguage();
    format_->Clear();
    format_->LoadFormat(name);
    // The new template may have another number of title rows, so the height is set anew before the
    // list gets its columns.
    StyleChanged();
    SetListColumns();
}

void TListHeader::LoadFromRegistry(const QString& programKey) {
    // Kept for later: FollowLanguage loads the layout again with it, and the column dialog stores
    // its placement under it.
    programKey_ = programKey;
    format_->LoadLayoutFromRegistry(programKey_, registryName_);
    SetListColumns();
    update();
}

bool TListHeader::FollowLanguage() {
    if (formatName_.isEmpty() || language_ == InterfaceLanguage()) return false;
    SetFormatName(formatName_);
    // SetFormatName has cleared the format and with it the user's layout, which must therefore be
    // applied again afterwards. It is skipped if no layout was ever loaded.
    if (!programKey_.isEmpty()) LoadFromRegistry(programKey_);
    return true;
}

void TListHeader::SetList(TListViewWithHeader* list) {
    list_ = list;
    SetListColumns();
}

void TListHeader::SetListColumns() {
    if (list_) list_->ApplyHeaderColumns();
}

void TListHeader::SetScrollPos(int offset) {
    if (offset == scrollOffset_) return;
    scrollOffset_ = offset;
    update();
}

// With a font height of 16, a leading of 3 and two title rows, the line height is 19 and the
// header 19 * 2 + 3 + 4 = 45 pixels high. A negative leading, which some fonts report, counts as
// 0.
void TListHeader::StyleChanged() {
    const QFontMetrics fm(font());
    externalLeading_ = qMax(0, fm.leading());
    lineHeight_ = fm.height() + externalLeading_;
    charWidth_ = fm.averageCharWidth();
    setFixedHeight(lineHeight_ * format_->TitleRows + externalLeading_ + 4);
    update();
}

void TListHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        StyleChanged();
        // Column widths are multiples of the average character width, so the list's columns change
        // with the font too.
        SetListColumns();
    }
}

void TListHeader::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setFont(font());
    painter.setPen(palette().buttonText().color());
    const QRect clip = event->rect();
    const int h = height();
    // Scrolled by 40, columns of 60 and 80 pixels start at -40 and 20.
    int x = -scrollOffset_;
    for (short p = 0; p < format_->ColumnCount; ++p) {
        const TListHeaderFormatCol* c = format_->GetColumn(p);
        if (!c || !c->Visible) continue;
        const int w = ColumnPixels(c->Width);
        // Columns outside the area to repaint are not drawn, but x must still advance past them
        // below, or the later ones would shift left.
        if (clip.right() >= x && clip.left() <= x + w - 1) {
            QRect text(QPoint(x + 2, externalLeading_ + 2), QPoint(x + w - 3, h - 2));
            painter.setPen(palette().buttonText().color());
            for (short j = 0; j < format_->TitleRows; ++j) {
                DrawTitleLine(painter, *c, j, text, true, lineHeight_, charWidth_);
                text.setTop(text.top() + lineHeight_);
            }
            // Light lines at the left and top and dark ones at the bottom and right make each cell
            // look raised. They are drawn last, over any text that reaches the edge.
            painter.setPen(palette().light().color());
            painter.drawLine(x, h - 1, x, 0);
            painter.drawLine(x, 0, x + w - 1, 0);
            painter.setPen(palette().shadow().color());
            painter.drawLine(x, h - 1, x + w - 1, h - 1);
            painter.drawLine(x + w - 1, h - 1, x + w - 1, 0);
        }
        x += w;
    }
}

void TListHeader::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // A press that is dragged off the header before release does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void TListHeader::contextMenuEvent(QContextMenuEvent* event) { popup_->exec(event->globalPos()); }

void TListHeader::ResizeTitleAction() { emit clicked(); }

void TListHeader::ExportTableAction() {
    TQZKClipboardStream stream;
    ExportTable(*format_, list_ ? &list_->RowModel()->Rows() : nullptr, stream);
    stream.PutToClipboard();
}

bool TListHeader::ChangeColumnsPropertis() {
    TChangeHeaderForm dialog(format_.get(), this, font(), registryName_, programKey_);
    // Reading and writing must use the same key, or the dialog would not find its placement again;
    // the fixed name stands in until LoadFromRegistry has set one.
    ReadMaximalization(&dialog, programKey_.isEmpty() ? QStringLiteral("Pelmarindax") : programKey_);
    const int result = dialog.exec();
    // Stored before the result is checked, so that a moved or resized dialog is remembered after
    // Cancel as well.
    WriteMaximalization(&dialog, programKey_.isEmpty() ? QStringLiteral("Pelmarindax") : programKey_);
    update();
    if (result != QDialog::Accepted) return false;
    if (list_) {
        // The old rows hold their texts in the old column order, so they go before the columns are
        // rebuilt.
        list_->RowModel()->Clear();
        SetListColumns();
        SetScrollPos(0);
    }
    return true;
}

QString TListHeader::ColoredStringWithoutColor(const QString& text) { return StringWithoutColor(text); }

bool TListHeader::OpenProgramRegKey(Registry& registry, const QString& key) {
    // The order matters: each level is tried only after the one above it has opened.
    return registry.OpenKey(QStringLiteral("Software"), true) && registry.OpenKey(QStringLiteral("Tarvoni"), true) &&
           registry.OpenKey(key, true);
}

void TListHeader::ReadMaximalization(QWidget* form, const QString& key) {
    if (!form) return;
    // The size limits are lifted before the placement is read, so that a stored larger size can
    // take effect. Changing window flags hides a visible window in Qt, so call this before the
    // dialog is shown, as ChangeColumnsPropertis does.
    if (FSizeableDialogs && !IsSizeableForm(form)) {
        form->setMinimumSize(0, 0);
        form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        form->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
        form->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    }
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    // The virtual geometry spans all screens of the desktop, so a place on a second monitor is
    // accepted.
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    ReadFormPlacement(form, screen ? &desktop : nullptr, key);
    FormScaling(form);
}

void TListHeader::WriteMaximalization(QWidget* form, const QString& key) {
    if (!form) return;
    // The stored size is the unscaled one, so that a changed scaling applies to it afresh.
    if (FScaling != 1.0f && !(form->windowState() & Qt::WindowMaximized)) {
        // At a scaling of 1.5 a width of 600 is stored as 400, which ReadMaximalization turns back
        // into 600. The form is shrunk only for the write and then restored. A maximised form
        // skips this, as FormScaling does not resize one either.
        const QSize scaled = form->size();
        form->resize(int(std::trunc(scaled.width() / FScaling)), int(std::trunc(scaled.height() / FScaling)));
        WriteFormPlacement(form, key);
        form->resize(scaled);
        return;
    }
    WriteFormPlacement(form, key);
}

// Each call multiplies the present sizes, so a second call on the same form would scale it twice.
void TListHeader::FormScaling(QWidget* form) {
    if (!form || FScaling == 1.0f) return;
    const auto scale = [](int v) { return int(std::trunc(v * FScaling)); };
    if (!(form->windowState() & Qt::WindowMaximized)) form->resize(scale(form->width()), scale(form->height()));
    QFont f = form->font();
    // A font set in pixels reports a point size of -1 and keeps its size.
    if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * FScaling);
    form->setFont(f);
    // The search also finds nested controls. Their geometry is relative to their own parent, so
    // scaling each one once is enough at every depth.
    for (QWidget* child : form->findChildren<QWidget*>()) {
        child->setGeometry(scale(child->x()), scale(child->y()), scale(child->width()), scale(child->height()));
    }
}
