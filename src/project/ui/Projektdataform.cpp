// The project data dialog (see Projektdataform.h).
#include "project/ui/Projektdataform.h"

#include "foundation/Clipboardstream.h"
#include "foundation/Mymemorystream.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "foundation/ui/Qtclipboard.h"
#include "platform/Guard.h"
#include "project/ui/Dialogparts.h"

#include <QDomDocument>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Moves project data between a TProjektData object, a set of text controls and the clipboard.
// FillControls and StoreControls are the two directions between object and controls; export runs
// StoreControls before building its XML, and import runs FillControls after reading. Because both
// of these can alter the object before OK, the constructor takes a copy first, and reject writes
// that copy back.
constexpr int HelpContext = 205;
// Export and import must use the same format name, or the dialog would not find its own clipboard
// data.
const QString ClipboardFormat = QStringLiteral("XML_PROJEKT");
// This table and the two below are read with the same index as TProjektData's Lists, so a change
// of order in one must be made in all of them.
const char* const MemoNames[TProjektData::ListCount] = {"Building", "Customer", "Planer", "Comment"};
const char* const LabelNames[TProjektData::ListCount] = {"BuildingLabel", "CustomerLabel", "PlanerLabel", "CommentLabel"};
// The captions hold accented letters and are decoded with fromUtf8, unlike the plain ASCII object
// names, which go through QLatin1String.
const char* const LabelCaptions[TProjektData::ListCount] = {"Építmény:", "Megrendelő:", "Tervező:", "Megjegyzés:"};

// The inverse of the join in FillControls. Empty text needs its own case because split would
// return one empty string instead of no lines. Blank lines are kept: "a", newline, newline, "b"
// gives three entries.
QStringList MemoLines(const QPlainTextEdit* memo) {
    const QString text = memo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}
}  // namespace

// The copy is taken in the initializer list, before any control or handler can touch the data. A
// null data pointer gets a default object, which reject then never uses.
TProjektDataForm::TProjektDataForm(QWidget* owner, TProjektData* data)
    : QDialog(owner), data_(data), before_(data ? *data : TProjektData()) {
    setObjectName(QStringLiteral("ProjektDataForm"));
    setWindowTitle(QStringLiteral("Projekt adatok"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    for (int i = 0; i < TProjektData::ListCount; ++i) {
        Memo[i] = new QPlainTextEdit(this);
        Memo[i]->setObjectName(QLatin1String(MemoNames[i]));
        // Tab moves on to the next control instead of being typed into the memo.
        Memo[i]->setTabChangesFocus(true);
        Memo[i]->setMinimumHeight(60);
        QLabel* label = NamedLabel(this, LabelNames[i], QString::fromUtf8(LabelCaptions[i]), Memo[i]);
        grid->addWidget(label, i, 0, Qt::AlignTop);
        grid->addWidget(Memo[i], i, 1);
    }
    Date = NamedEdit(this, "Date");
    // The memos take rows 0 to ListCount - 1, so ListCount is the first free row for the date.
    grid->addWidget(NamedLabel(this, "DateLabel", QStringLiteral("Dátum:"), Date), TProjektData::ListCount, 0);
    grid->addWidget(Date, TProjektData::ListCount, 1);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout();
    ExportButton = NamedButton(this, "ExportButton", QStringLiteral("Export a vágólapra"));
    ImportButton = NamedButton(this, "ImportButton", QStringLiteral("Import a vágólapról"));
    OK = NamedButton(this, "OK", QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = NamedButton(this, "Cancel", QStringLiteral("Mégse"));
    Help = NamedButton(this, "Help", QStringLiteral("Súgó"));
    buttons->addWidget(ExportButton);
    buttons->addWidget(ImportButton);
    buttons->addStretch();
    for (QPushButton* b : {OK, Cancel, Help}) buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(520, 420);

    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    connect(Cancel, &QPushButton::clicked, this, [this] { Guarded([this] { reject(); }); });
    connect(Help, &QPushButton::clicked, this, [this] { Guarded([this] { HelpClick(); }); });
    connect(ExportButton, &QPushButton::clicked, this, [this] { Guarded([this] { ExportButtonClick(); }); });
    connect(ImportButton, &QPushButton::clicked, this, [this] { Guarded([this] { ImportButtonClick(); }); });

    TranslateForm(this);
    FillControls();
}

// A list with one empty line shows as empty text and is read back by StoreControls as an empty
// list.
void TProjektDataForm::FillControls() {
    if (!data_) return;
    for (int i = 0; i < TProjektData::ListCount; ++i) Memo[i]->setPlainText(data_->Lists[size_t(i)].join(QLatin1Char('\n')));
    Date->setText(data_->Date);
}

// Replaces all lists and the date with the texts as they stand. Nothing is checked here, the date
// included, which is why OKClick can accept without a condition.
void TProjektDataForm::StoreControls() {
    if (!data_) return;
    for (int i = 0; i < TProjektData::ListCount; ++i) data_->Lists[size_t(i)] = MemoLines(Memo[i]);
    data_->Date = Date->text();
}

void TProjektDataForm::OKClick() {
    StoreControls();
    accept();
}

// Overriding reject covers the Escape key and closing the window too, as QDialog sends both
// through this virtual method. The data are restored before the base call ends the dialog, so a
// caller waiting in exec sees the old state.
void TProjektDataForm::reject() {
    // Export and import changed the data already: Cancel leaves them as the dialog found them.
    if (data_) *data_ = before_;
    QDialog::reject();
}

void TProjektDataForm::HelpClick() { ShowHelp(HelpContext); }

void TProjektDataForm::ExportButtonClick() {
    if (!data_) return;
    // The XML is built from the data object, so texts typed since the last fill have to be stored
    // first.
    StoreControls();
    InstallQtClipboard();
    TClipboardStream clipboard(false);
    clipboard.XmlFormatName = ClipboardFormat;
    clipboard.XmlDocument.setContent(data_->ClipboardXml());
    // Taken after setContent, since parsing replaces the document's content and an element fetched
    // earlier would not belong to it.
    clipboard.XmlNode = clipboard.XmlDocument.documentElement();
    clipboard.PutToClipboard(0);
}

// Unlike export, this does not store the controls first: after a successful read FillControls
// shows the data object, and texts typed but not yet stored are replaced.
void TProjektDataForm::ImportButtonClick() {
    if (!data_) return;
    InstallQtClipboard();
    TClipboardStream clipboard(false);
    MyMemoryStream payload;
    // When the clipboard does not deliver this format, data and controls stay as they are.
    if (!clipboard.GetFormatFromClipboard(RegisterClipboardFormat(ClipboardFormat), payload)) return;
    // Zero bytes at the end are cut off before parsing, because a zero byte is not a legal XML
    // character. The loop ends by itself on an empty array.
    QByteArray xml = payload.Data();
    while (xml.endsWith('\0')) xml.chop(1);
    // Data that is not XML is passed over without a message, as the clipboard may hold anything.
    if (data_->ReadClipboardXml(xml)) FillControls();
}
