// Form translation: overwrites the designed texts of a form and of its named components with the entries of
// the user-interface language (see Vqlanguages.h for the file form). Forms call TranslateForm(this) when
// they are constructed.
//
// A component is found by its objectName among the form's descendants; the entry's type chooses how its
// properties apply, and the component must be of the matching Qt class:
//   TAction QAction | TButton QPushButton | TSpeedButton QAbstractButton | TToolButton QToolButton
//   TCheckBox QCheckBox | TRadioButton QRadioButton | TLabel, TImage QLabel | TPanel QLabel
//   TEdit QLineEdit | TLabeledEdit QLineEdit (EditLabel.Caption: the QLabel whose buddy it is)
//   TComboBox QComboBox | TCheckListBox QListWidget | TListView any item view (column captions)
//   TGroupBox QGroupBox | TRadioGroup QGroupBox (Items.Strings: its QRadioButton children in order)
//   TPageControl QTabWidget | TTabSheet a page of a QTabWidget | TScrollBox QScrollArea
//   TToolBar QToolBar (Caption: its title in the tool bars' context menu)
//   TRichEdit QTextEdit | TUpDown QAbstractSpinBox | TMenuItem QAction or QMenu | TListHeader TListHeader
//   TOpenDialog, TSaveDialog QFileDialog or FileDialogTexts | TChart TranslatableChart
//   TSeries TranslatableSeries
// "Caption" and "Text" set the text, "Hint" is "short|long": the short part becomes the tool tip, the long
// part the status tip (the whole text for both when there is no "|"). Item lines and list columns are
// replaced in order; lines or columns beyond what the control has are passed over, as are unknown types and
// property ids. Values are set as they stand. Qt's fonts need no character set, so Charset is not applied.
#pragma once
#include <QObject>
#include <QString>

class QWidget;
class TLanguage;
class TLanguageForm;
class TLanguageFormItem;

// Translates form with the manager's user-interface language (none: nothing). The second language plays
// no part.
void TranslateForm(QWidget* form);
// Translates with language, when it is offered for the user interface or force is set.
void TranslateForm(const TLanguage& language, QWidget* form, bool force);
// The entry of the form: its objectName, else, for a name like "TreeForm_12", the entry "TreeForm".
const TLanguageForm* FindFormEntry(const TLanguage& language, const QString& formName);
void ApplyFormEntry(const TLanguageForm& entry, QWidget* form, int charset);
void ApplyFormItem(const TLanguageFormItem& item, QWidget* form, int charset);

// A file-dialog filter of the language files ("Description|*.a;*.b|All|*.*") in Qt's form
// ("Description (*.a *.b);;All (*)").
QString ConvertFileFilter(const QString& filter);

// The translatable texts of a file dialog that a form opens: name it like the designed dialog and read
// Filter() and Title() when the dialog is shown.
class FileDialogTexts : public QObject {
    Q_OBJECT
public:
    enum Kind { Open, Save };
    FileDialogTexts(QObject* owner, const QString& name, Kind kind, const QString& filter = {},
                    const QString& title = {});
    Kind DialogKind() const { return kind_; }
    QString Filter() const { return filter_; }  // Qt's form
    QString Title() const { return title_; }
    // Takes a filter in the language files' form.
    void SetFilter(const QString& filter) { filter_ = ConvertFileFilter(filter); }
    void SetTitle(const QString& title) { title_ = title; }

private:
    Kind kind_;
    QString filter_;
    QString title_;
};

// What a chart widget offers to translation (the chart implements it beside QWidget).
class TranslatableChart {
public:
    enum Axis { Bottom, Left, Right, Top };
    virtual ~TranslatableChart() = default;
    virtual void AppendTitleLine(const QString& line) = 0;
    virtual void SetAxisTitle(Axis axis, const QString& title) = 0;
};

// What a chart series offers to translation (a QObject named like the series implements it).
class TranslatableSeries {
public:
    virtual ~TranslatableSeries() = default;
    virtual void SetSeriesTitle(const QString& title) = 0;
    virtual void SetLegendTitle(const QString& title) = 0;
    virtual void SetLegendText(const QString& text) = 0;
};
