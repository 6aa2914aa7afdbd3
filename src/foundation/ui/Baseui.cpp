// Widget-side shared services; the registry layout is described in Baseui.h.
#include "foundation/ui/Baseui.h"

#include "foundation/Base.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Helpwindow.h"
#include "platform/Registry.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <optional>

namespace {
// Registry subkeys. The two placement keys hold one value per form, under the form's name.
const QString kFonts = QStringLiteral("Fonts");
const QString kFormPosition = QStringLiteral("FormPosition");
const QString kFormMaximalization = QStringLiteral("FormMaximalization");

// Both are shared by the whole process and empty until set; HelpFolder and HelpPageFor have
// fallbacks for that.
QString helpFile;
QString helpFolder;

// The parts of a stored position "left,top,width,height". Each of left, top and width is taken only when a
// comma follows it after at least one character; the height is what remains after the width. Width and
// height are read for a resizable dialog only. nullopt when a part that is read is not a decimal integer (or
// a size is not positive): the whole entry is then passed over.
struct Placement {
    // A part left empty means that the form keeps its present value.
    std::optional<int> left, top, width, height;
};
// "10,20,640,480" gives all four parts for a sizeable form and only 10 and 20 for a fixed one.
// "10,20" gives just the left edge, because no comma follows the 20.
std::optional<Placement> ParsePlacement(const QString& value, bool sizeable) {
    QString rest = value;
    // Takes the text up to the next comma off the front of rest. On failure, with no comma or one
    // in first place, rest and part stay as they were.
    auto cut = [&rest](QString& part) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        if (comma < 1) return false;
        part = rest.left(comma);
        rest = rest.mid(comma + 1);
        return true;
    };
    auto toInt = [](const QString& text) -> std::optional<int> {
        bool ok = false;
        const int v = text.toInt(&ok, 10);
        return ok ? std::optional<int>(v) : std::nullopt;
    };
    Placement p;
    QString part;
    if (!cut(part)) return p;
    if (!(p.left = toInt(part))) return std::nullopt;
    if (!cut(part)) return p;
    if (!(p.top = toInt(part))) return std::nullopt;
    // Without a comma after the width the size is dropped altogether, so width and height are
    // either both set or both empty; ReadPlacement relies on that.
    if (!sizeable || !cut(part)) return p;
    p.width = toInt(part);
    // Whatever follows the third comma is taken as the height, so a fifth part as in
    // "10,20,640,480,1" makes the number unreadable and the entry is passed over.
    p.height = toInt(rest);
    if (!p.width || !p.height || *p.width <= 0 || *p.height <= 0) return std::nullopt;
    return p;
}

// The widget kinds that show a text of their own are tried first; any other widget gets the
// caption as its window title. A null control is ignored.
void SetCaption(QWidget* control, const QString& caption) {
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(caption);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(caption);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(caption);
    else if (control)
        control->setWindowTitle(caption);
}
}  // namespace

// Kind 0 reads the list font and kind 1 the report font; any other kind reads nothing from the
// registry. The built-in name and size stand when the key cannot be opened.
ListFontAttributes::ListFontAttributes(int kind, bool scaled) {
    Registry reg;
    if (kind == 0 || kind == 1) {
        const bool open = OpenProgramSubKey(reg, kFonts);
        const QString nameValue = kind == 0 ? QStringLiteral("ListName") : QStringLiteral("ReportName");
        const QString sizeValue = kind == 0 ? QStringLiteral("ListSize") : QStringLiteral("ReportSize");
        Name = kind == 0 ? QStringLiteral("Microsoft Sans Serif") : QStringLiteral("Times New Roman");
        Size = 10;
        if (open) {
            Name = reg.ReadStringOr(nameValue, Name);
            // A malformed size keeps the default rather than failing the dialog that asks.
            Size = reg.ReadIntegerOr(sizeValue, Size);
        }
        if (kind == 0 && Name == QLatin1String("MS Sans Serif")) Name = QStringLiteral("Microsoft Sans Serif");
    }
    // StoredSize keeps the unscaled size because Save writes it; if the scaled one were written,
    // the font would be scaled again at the next reading.
    StoredSize = Size;
    // The fraction is cut off, not rounded: size 10 at a scaling of 125 gives 12.
    if (scaled) Size = static_cast<int>(std::trunc(float(StoredSize) * float(DialogsScalingOption()) / 100.0f));
}

QString InstalledFontFamily(const QString& name) {
    if (name.isEmpty() || QFontDatabase::hasFamily(name)) return name;
    // A family this system lacks (the defaults name Windows fonts) becomes the one the system draws in its
    // place: serif for the Times family and other serif names, monospace for Courier, else sans-serif.
    const QString lower = name.toLower();
    QFont font(name);
    // "Microsoft Sans Serif" contains "serif" too, so the check for "sans" is what sends it on to
    // the sans-serif hint.
    if (lower.contains(QLatin1String("times")) || (lower.contains(QLatin1String("serif")) && !lower.contains(QLatin1String("sans"))))
        font.setStyleHint(QFont::Serif);
    else if (lower.contains(QLatin1String("courier")) || lower.contains(QLatin1String("mono")))
        font.setStyleHint(QFont::Monospace);
    else
        font.setStyleHint(QFont::SansSerif);
    // QFontInfo names the family that was really chosen for the font, while font.family() would
    // only return the missing name again.
    return QFontInfo(font).family();
}

// A Size of 0 leaves the font's own size alone, whatever StoredSize holds.
void ListFontAttributes::ApplyToFont(QFont& font, bool useStoredSize) const {
    if (!Name.isEmpty()) font.setFamily(InstalledFontFamily(Name));
    if (Size != 0) {
        const int points = useStoredSize ? StoredSize : Size;
        if (points > 0) font.setPointSize(points);
    }
}

void ListFontAttributes::ReadFromFont(const QFont& font) {
    Name = font.family();
    // pointSize() is -1 for a font set in pixels; the checks for a positive size in ApplyToFont
    // and ShowOnControl keep such a value from reaching setPointSize.
    Size = font.pointSize();
    StoredSize = Size;
}

// The caption names the stored size even when the control is drawn in the scaled one, and the
// family is the one really used.
void ListFontAttributes::ShowOnControl(QWidget* control, bool useSize) const {
    if (!control) return;
    const QString family = InstalledFontFamily(Name);
    SetCaption(control, FillText(LangText(QStringLiteral("IDS_FONTSIZE")), {QString::number(StoredSize), family}));
    QFont font = control->font();
    font.setFamily(family);
    // Here true selects the scaled Size, whereas the flag of ApplyToFont selects the stored one
    // when true.
    const int points = useSize ? Size : StoredSize;
    if (points > 0) font.setPointSize(points);
    control->setFont(font);
}

void ListFontAttributes::Save(int kind) const {
    if (kind != 0 && kind != 1) return;
    Registry reg;
    if (!OpenProgramSubKey(reg, kFonts)) return;
    // The name is saved as it was chosen, not as InstalledFontFamily replaced it, so a substitute
    // on one system does not overwrite the setting.
    reg.WriteString(kind == 0 ? QStringLiteral("ListName") : QStringLiteral("ReportName"), Name);
    reg.WriteInteger(kind == 0 ? QStringLiteral("ListSize") : QStringLiteral("ReportSize"), StoredSize);
}

// Call it after the window title is set. The title is measured in bold, and the minimum width is
// only ever raised: a title 200 pixels wide asks for at least 350.
void WidenForCaption(QWidget* dialog) {
    QFont bold = dialog->font();
    bold.setBold(true);
    // Room for the frame's icon and its three buttons, as window managers draw them.
    constexpr int kFrameParts = 150;
    const int needed = QFontMetrics(bold).horizontalAdvance(dialog->windowTitle()) + kFrameParts;
    if (dialog->minimumWidth() < needed) dialog->setMinimumWidth(needed);
}

// Equal minimum and maximum sizes are what setFixedSize leaves behind. A form fixed in one
// direction only still counts as sizeable.
bool IsSizeableForm(const QWidget* form) {
    if (form->windowFlags() & Qt::MSWindowsFixedSizeDialogHint) return false;
    return form->minimumSize() != form->maximumSize();
}

namespace {
// The key is closed first because ReadPlacement and WritePlacement use one Registry object for
// both placement keys in turn.
bool OpenPlacementKey(Registry& reg, const QString& programKey, const QString& subkey) {
    if (programKey.isEmpty()) return false;
    reg.CloseKey();
    return reg.OpenKey(QStringLiteral("\\Software\\Tarvoni\\") + programKey, true) && reg.OpenKey(subkey, true);
}
}  // namespace

// True when a left or right edge and also a top or bottom edge lie within d. On a desktop of 1920
// by 1080 at the origin, a form of 800 by 600 at 1900,100 passes, as its left edge is still
// inside; at 1920,100 it fails.
bool PlacementOnDesktop(const QRect& r, const QRect& d) {
    // Right and bottom edges as exclusive coordinates (left + width), as the stored placement gives them.
    const int right = r.x() + r.width(), bottom = r.y() + r.height();
    const int dRight = d.x() + d.width(), dBottom = d.y() + d.height();
    const bool horizontal = (d.x() <= r.x() && r.x() < dRight) || (d.x() < right && right <= dRight);
    const bool vertical = (d.y() <= r.y() && r.y() < dBottom) || (d.y() < bottom && bottom <= dBottom);
    return horizontal && vertical;
}

namespace {
void ReadPlacement(QWidget* form, const QString& name, const QRect* desktop, const QString& programKey) {
    if (!form || name.isEmpty()) return;
    Registry reg;
    if (form->windowFlags() & Qt::WindowMaximizeButtonHint) {
        if (OpenPlacementKey(reg, programKey, kFormMaximalization) && reg.ReadBoolOr(name, false))
            form->setWindowState(form->windowState() | Qt::WindowMaximized);
    }
    // A maximized form gets no stored position, whether the state was set just above or before the
    // call.
    if (form->windowState() & Qt::WindowMaximized) return;
    if (!OpenPlacementKey(reg, programKey, kFormPosition)) return;
    const auto value = reg.ReadStringIfExists(name);
    if (!value) return;
    const auto placement = ParsePlacement(*value, IsSizeableForm(form));
    if (!placement) return;
    // Missing parts come from the form as it stands now, so the desktop check sees a complete
    // rectangle. If it fails, the stored size is dropped along with the position.
    const QRect r(placement->left.value_or(form->x()), placement->top.value_or(form->y()),
                  placement->width.value_or(form->width()), placement->height.value_or(form->height()));
    if (desktop && !PlacementOnDesktop(r, *desktop)) return;
    form->move(r.x(), r.y());
    if (placement->width) form->resize(r.width(), r.height());
}

}  // namespace

// The object name is the key of the entry, so a form without one is neither restored nor saved.
void ReadFormPlacement(QWidget* form, const QRect* desktop, const QString& programKey) {
    if (form) ReadPlacement(form, form->objectName(), desktop, programKey);
}

void ReadChildPlacement(QWidget* frame, const QString& name, const QRect& area) {
    ReadPlacement(frame, name, &area, QStringLiteral("Pelmarindax"));
    // An empty area would shrink the frame to nothing below, and a maximized frame must keep its
    // state.
    if (area.isEmpty() || frame->isMaximized()) return;
    // Whatever the placement, the frame lies inside the area: moved in first, made smaller only when the
    // area is smaller than the frame.
    QRect r = frame->geometry();
    // The size is limited first so that moving alone can then bring the frame inside. In an area
    // of 800 by 600 at the origin, a frame 300 wide at x 700 is moved to x 500.
    r.setSize(r.size().boundedTo(area.size()));
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    if (r != frame->geometry()) frame->setGeometry(r);
}

namespace {
void WritePlacement(QWidget* form, const QString& name, const QString& programKey) {
    if (!form || name.isEmpty()) return;
    const bool maximized = form->windowState() & Qt::WindowMaximized;
    Registry reg;
    // The flag is written when false as well, otherwise an earlier true would maximize the form
    // again.
    if (OpenPlacementKey(reg, programKey, kFormMaximalization)) reg.WriteBool(name, maximized);
    // The last normal position stays stored while the form is maximized.
    if (maximized) return;
    if (!OpenPlacementKey(reg, programKey, kFormPosition)) return;
    // x() and y() go back through move(), width() and height() through resize(), so both
    // directions use the same coordinates. The order is the one ParsePlacement reads.
    reg.WriteString(name, QStringLiteral("%1,%2,%3,%4")
                              .arg(form->x())
                              .arg(form->y())
                              .arg(form->width())
                              .arg(form->height()));
}
}  // namespace

void WriteFormPlacement(QWidget* form, const QString& programKey) {
    if (form) WritePlacement(form, form->objectName(), programKey);
}

void WriteChildPlacement(QWidget* frame, const QString& name) { WritePlacement(frame, name, QStringLiteral("Pelmarindax")); }

QColor ColorMarkColor(int mark) {
    switch (mark) {
    case 1: return QColor(0xFF, 0x00, 0x00);
    case 2: return QColor(0x00, 0x80, 0x00);
    case 3: return QColor(0x00, 0x00, 0xFF);
    default: return QColor();
    }
}

// Moves the mark out of the text into ColorMarkRole. A later call finds no mark in the text and
// sets the colour again from the role. Column 0 is never coloured, and the result is true in every
// case.
bool DrawColoredSubItem(QTreeWidgetItem* item, int subItem) {
    if (!item || subItem < 1 || subItem >= item->columnCount()) return true;
    QString rest;
    const int mark = ColorMarkOf(item->text(subItem), &rest);
    if (mark > 0) {
        item->setText(subItem, rest);
        item->setData(subItem, ColorMarkRole, mark);
        item->setForeground(subItem, ColorMarkColor(mark));
        return true;
    }
    const int kept = item->data(subItem, ColorMarkRole).toInt();
    if (kept > 0) item->setForeground(subItem, ColorMarkColor(kept));
    return true;
}

// Hides the mark for painting only and leaves the model's text as it is. A mark in the text goes
// before one kept in the role.
void ColorMarkDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    QString rest;
    int mark = ColorMarkOf(option->text, &rest);
    if (mark > 0)
        option->text = rest;
    else
        mark = index.data(ColorMarkRole).toInt();
    if (mark > 0) {
        // HighlightedText is not changed, so selected rows keep the colour of the selection.
        option->palette.setColor(QPalette::Text, ColorMarkColor(mark));
        option->palette.setColor(QPalette::WindowText, ColorMarkColor(mark));
    }
}

void SetHelpFile(const QString& fileName) { helpFile = fileName; }
QString HelpFile() { return helpFile; }
void SetHelpFolder(const QString& folder) { helpFolder = folder; }

QString HelpFolder() {
    if (!helpFolder.isEmpty()) return helpFolder;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/help");
    if (QFileInfo(beside).isDir()) return beside;
    // This folder is returned without a check that it exists; HelpPageFor then simply finds no
    // page in it.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vistrel/help"));
}

// The search goes from the special to the general, each page first in the language folder. With
// help file "en/manual.html" and context 12 it tries 12.html, then manual.html, then index.html,
// each in "en" and then in the help folder. The result is empty when none exists.
QString HelpPageFor(int context) {
    QDir folder(HelpFolder());
    // The help file name may begin with one plain folder name, the pages of the interface language
    // ("en/index.html"); a page missing there is taken from the help folder itself.
    const QString languageFolder = QFileInfo(helpFile).path();
    // A help file name without a folder has the path ".", which is excluded here, so only the help
    // folder is searched.
    const bool plainFolder = !languageFolder.isEmpty() && languageFolder != QLatin1String(".") &&
                             languageFolder != QLatin1String("..") && !languageFolder.contains(QLatin1Char('/')) &&
                             !languageFolder.contains(QLatin1Char('\\'));
    QStringList folders;
    if (plainFolder) folders << folder.filePath(languageFolder);
    folders << folder.path();
    auto page = [&folders](const QString& fileName) {
        for (const QString& f : folders) {
            const QFileInfo info(QDir(f).filePath(fileName));
            if (info.isFile()) return info.absoluteFilePath();
        }
        return QString();
    };
    if (context != 0) {
        const QString contextPage = page(QString::number(context) + QStringLiteral(".html"));
        if (!contextPage.isEmpty()) return contextPage;
    }
    // Only the base name of the help file counts, so that a name cannot lead outside the help folder.
    const QString base = QFileInfo(helpFile).completeBaseName();
    if (!base.isEmpty() && base != QLatin1String("..") && base != QLatin1String(".")) {
        const QString main = page(base + QStringLiteral(".html"));
        if (!main.isEmpty()) return main;
    }
    return page(QStringLiteral("index.html"));
}

// Without a page no help window is opened, and false lets the caller react.
bool ShowHelp(int context) {
    const QString page = HelpPageFor(context);
    if (page.isEmpty()) return false;
    THelpWindow::Open()->ShowPage(page);
    return true;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog push buttons are auto-default, so Enter would press the one that has the focus;
    // switched off, Enter is left to the default button.
    b->setAutoDefault(false);
    return b;
}

// The buttons belong to dialog, but the row has no parent yet: the caller must add it to a layout.
// No signals are connected here.
QHBoxLayout* OkCancelHelpRow(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel, QPushButton*& help) {
    auto* row = new QHBoxLayout();
    row->addStretch();
    ok = NamedButton(dialog, "OK", QStringLiteral("OK"));
    // Needed because NamedButton turned auto-default off; this makes OK the button that Enter
    // presses.
    ok->setDefault(true);
    cancel = NamedButton(dialog, "Cancel", QStringLiteral("Mégse"));
    help = NamedButton(dialog, "Help", QStringLiteral("Súgó"));
    for (QPushButton* button : {ok, cancel, help}) row->addWidget(button);
    return row;
}
