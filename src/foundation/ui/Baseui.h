// Widget-side shared services: list and report fonts kept in the registry, the placement of dialogs, colour
// marks in item views, and help pages.
//
// Registry layout under the program key (Software\Tarvoni\Pelmarindax):
//   Fonts\ListName, Fonts\ListSize        list font name and size in points (unscaled)
//   Fonts\ReportName, Fonts\ReportSize    report font name and size in points (unscaled)
//   FormMaximalization\<objectName>       1 when the dialog was maximised when last closed, else 0
//   FormPosition\<objectName>             "left,top,width,height": four decimal integers, no blanks
// Left and top are the frame's position on the screen, width and height the size of the dialog's inside, as
// Qt reports them; reading uses the same convention as writing. A stored position or font entry that is
// not well-formed is passed over and the defaults stay.
#pragma once
class QHBoxLayout;
class QPushButton;

#include <QColor>
#include <QString>
#include <QStyledItemDelegate>

class QFont;
class QRect;
class QTreeWidgetItem;
class QWidget;

// The family a font of that name is drawn in here: the name itself when the system has it; else, for the
// Windows families the defaults name ("Microsoft Sans Serif", "Times New Roman"), the system's sans-serif or
// the serif family that stands in for it. Stored names stay as they are; only what is shown and used maps.
QString InstalledFontFamily(const QString& name);

class ListFontAttributes {
public:
    // kind 0: the list font ("Microsoft Sans Serif" 10 by default), 1: the report font ("Times New Roman"
    // 10); any other kind reads nothing. With scaled, Size is the stored size times the DialogsScaling
    // option / 100, truncated.
    ListFontAttributes(int kind, bool scaled);

    // Sets the font's family when Name is not empty, and its point size (StoredSize or Size) when Size is
    // not 0.
    void ApplyToFont(QFont& font, bool useStoredSize) const;
    // Takes name and size of a font chosen by the user; the chosen size becomes the stored size as well,
    // so that the caption and Save show and keep what was chosen.
    void ReadFromFont(const QFont& font);
    // Caption of the control: the text of IDS_FONTSIZE with the stored size and the name filled in; its font
    // becomes this font at Size (useSize) or StoredSize.
    void ShowOnControl(QWidget* control, bool useSize) const;
    void Save(int kind) const;

    QString Name;
    int Size = 0;        // the size in use, scaled when asked
    int StoredSize = 0;  // the size as kept in the registry
};

// Restores a dialog's placement before it is shown: maximised only when the dialog has a maximise button and
// was maximised; else the stored left and top, and for a resizable dialog also width and height. With a
// desktop rectangle, a stored placement is applied only when it lies on it (its left or right edge inside
// horizontally, its top or bottom edge inside vertically), so that a dialog never opens off the screens.
// programKey is the key below Software\Tarvoni that holds the placements.
void ReadFormPlacement(QWidget* form, const QRect* desktop = nullptr,
                       const QString& programKey = QStringLiteral("Pelmarindax"));
// Records whether the dialog is maximised (every dialog) and, when it is not, its position and size.
void WriteFormPlacement(QWidget* form, const QString& programKey = QStringLiteral("Pelmarindax"));
// The same for the frame of a child window of the main window's workspace, kept under the name of the
// window it holds; reading checks the placement against the workspace's area and then keeps the whole
// frame inside it.
void ReadChildPlacement(QWidget* frame, const QString& name, const QRect& area);
void WriteChildPlacement(QWidget* frame, const QString& name);
// Whether a placement lies on the desktop in the sense of ReadFormPlacement.
bool PlacementOnDesktop(const QRect& placement, const QRect& desktop);
// Makes a small dialog at least as wide as its caption needs beside the frame's icon and buttons, so that the
// window title ("Üzemállapot neve") is not cut short.
void WidenForCaption(QWidget* dialog);
// Whether ReadFormPlacement treats the dialog as resizable (its minimum and maximum sizes differ).
bool IsSizeableForm(const QWidget* form);

// Colour marks of list cells ("\red", "\green", "\blue" at the start of a cell text; see Base.h).
constexpr int ColorMarkRole = Qt::UserRole + 0x4D4B;  // the colour number kept with a cell
QColor ColorMarkColor(int mark);
// The shared body of the lists' cell drawing, for tree-widget rows: a mark at the start of the text of
// column subItem (1 and up) is consumed into the cell's colour number and foreground; a cell whose colour
// number was set before keeps its colour. Always true (the row is drawn as usual).
bool DrawColoredSubItem(QTreeWidgetItem* item, int subItem);

// The same for any item view: draws a leading mark's colour without the mark, or the colour of the cell's
// ColorMarkRole.
class ColorMarkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Help: pages are HTML files in the program's help folder ("help" beside the executable, or
// <prefix>/share/vistrel/help), shown in the program's own help window (Helpwindow.h). The help file name set from the language
// texts gives the contents page (its base name + ".html", else "index.html"); a context number n gives
// "<n>.html" when that page exists, else the contents page. The help file name may begin with one plain
// folder name ("en/index.html"): the pages of the interface language, looked for first in that subfolder.
// Nothing outside the help folder is opened.
void SetHelpFile(const QString& fileName);
QString HelpFile();
void SetHelpFolder(const QString& folder);  // tests and unusual installations
QString HelpFolder();
// The page for a help context (0: contents); "" when there is none.
QString HelpPageFor(int context);
// Shows the page in the help window; false when there is none.
bool ShowHelp(int context);

// A push button with that object name (form translation finds it by it) and caption, which Enter does not
// press unless it is made the default.
QPushButton* NamedButton(QWidget* parent, const char* name, const QString& caption);
// A dialog's closing row, right-aligned: "OK" (the default), "Mégse" and "Súgó", named OK, Cancel and Help.
QHBoxLayout* OkCancelHelpRow(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel, QPushButton*& help);
