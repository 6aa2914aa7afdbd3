// TChangeHeaderForm: the column dialog.
#include "foundation/ui/Changeheader.h"

#include "foundation/Arithmetic.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Stringtable.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Columnpainter.h"
#include "foundation/ui/Controlvalue.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Exception.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "platform/Numberformat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr int kHelpContext = 111;
constexpr int kMaxWidth = 999;  // characters; wider columns are refused as a wrong value

// Paints the column list's items: the check box by the style, the title lines with their markup.
class ColumnItemDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps the form's own pointer to the format and does not own it. It paints from
    // the live columns, so a repaint is enough to show an edit, a move or a change of unit.
    ColumnItemDelegate(TChangeHeaderForm* form, TListHeaderFormat* format)
        : QStyledItemDelegate(form), format_(format) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With its text emptied the style draws just the row's background, selection and check
        // box. The title is painted separately below, since the style would draw its markup as
        // plain characters.
        opt.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        // The row number doubles as the column number, so the list items and the format's columns
        // must stay in the same order. Create builds them that way and Move swaps both sides
        // together.
        const TListHeaderFormatCol* c = format_->GetColumn(short(index.row()));
        if (!c || !style) return;
        QString text = TChangeHeaderForm::ColumnTitle(*c, 0);
        // The title rows become one string, so a column takes a single line in the list: with two
        // rows the text is row 0, then "\p ", then row 1.
        for (short j = 1; j < format_->TitleRows; ++j) text += QStringLiteral("\\p ") + TChangeHeaderForm::ColumnTitle(*c, j);
        QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const QFontMetrics fm(opt.font);
        // Moves the top down so that one text line sits in the middle of the row: a row 20 high
        // with a font 16 high starts 2 lower. qMax keeps the text from starting above a row that
        // is too low for it.
        r.setTop(r.top() + qMax(0, (r.height() - fm.height()) / 2));
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                : QPalette::Text));
        TChangeHeaderForm::DrawTitleMarkup(*painter, text, 0, r);
        painter->restore();
    }

private:
    TListHeaderFormat* format_;
};

// The preview: the selected column's title lines, centred.
class ViewPanelWidget : public QWidget {
public:
    using Paint = std::function<void(QPainter&)>;
    // The panel holds no data, just the callback that draws it. Each repaint asks the form afresh,
    // so a call to update() is enough to show another column.
    ViewPanelWidget(QWidget* parent, Paint paint) : QWidget(parent), paint_(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paint_(painter);
    }

private:
    Paint paint_;
};

// Focus and selection are set before the throw, so the user can type over the refused text at
// once. As this never returns, code after a call to it can rely on the value having passed its
// test.
[[noreturn]] void RefuseField(QLineEdit* field) {
    field->setFocus();
    field->selectAll();
    throw Exception(LangText(QStringLiteral("IDS_WRONGVALUE")) + QLatin1Char(' ') + field->text());
}

// A whole number typed into field (a number or an expression, through the numeric input); values below low
// become low, values above high and fractions are refused as a wrong value.
int ReadInteger(QLineEdit* field, int low, int high) {
    const float v = ControlToValue(field, ValueMode::Any);
    // The range is tested while the value is still a float, so a huge number is refused before the
    // conversion to int. For a width (3 to 999), 2.5 and 1200 are refused, while 1 passes here and
    // is raised to 3 on the next line.
    if (v != std::floor(v) || v > float(high)) RefuseField(field);
    return qMax(int(v), low);
}
}  // namespace

// The format is edited in place and must not be null: the backup is copied from it before any
// control exists, and done() restores from that copy. The line height has to be known before
// Create, which sizes the list rows with it.
TChangeHeaderForm::TChangeHeaderForm(TListHeaderFormat* format, QWidget* owner, const QFont& font,
                                     const QString& layoutName, const QString& programKey)
    : QDialog(owner), format_(format), programKey_(programKey), layoutName_(layoutName),
      backup_(std::make_unique<TListHeaderFormat>(*format)), listFont_(font) {
    Build();
    ViewPanel->setFont(listFont_);
    ColumnsList->setFont(listFont_);
    const QFontMetrics fm(listFont_);
    lineHeight_ = fm.height() + qMax(0, fm.leading());
    Create();
}

TChangeHeaderForm::~TChangeHeaderForm() = default;

// Builds the controls with their captions, then connects them. It shows no column data; Create
// does that afterwards, when the list font has been measured.
void TChangeHeaderForm::Build() {
    setObjectName(QStringLiteral("ChangeHeaderForm"));
    setWindowTitle(QStringLiteral("Lista fejléc átméretezés"));
    // Returns the widget with its own type, so it can be created, named and stored in one
    // expression. The object names matter beyond this function, because form translation finds the
    // controls by them.
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto label = [&](const char* name, const QString& caption) { return named(new QLabel(caption, this), name); };
    auto edit = [&](const char* name) { return named(new QLineEdit(this), name); };
    auto radioGroup = [&](const char* name, const QString& caption, const QStringList& items, QWidget* parent) {
        auto* g = named(new QGroupBox(caption, parent), name);
        auto* l = new QVBoxLayout(g);
        // The order of the captions fixes the stored numbers, because CheckedIndex and Check count
        // the buttons by position. For the alignments 0 is left, 1 right and 2 centre; reordering
        // the captions would change the meaning of saved layouts.
        for (const QString& i : items) l->addWidget(new QRadioButton(i, g));
        return g;
    };

    auto* top = new QHBoxLayout(this);
    // Left: the columns and the move buttons.
    auto* left = new QVBoxLayout();
    left->addWidget(label("Label1", QStringLiteral("Oszlopok:")));
    ColumnsList = named(new QListWidget(this), "ColumnsList");
    ColumnsList->setMinimumWidth(280);
    ColumnsList->setUniformItemSizes(true);
    ColumnsList->setItemDelegate(new ColumnItemDelegate(this, format_));
    left->addWidget(ColumnsList, 1);
    auto* moves = new QHBoxLayout();
    MoveUpButton = named(new QPushButton(QStringLiteral("Felfelé"), this), "MoveUpButton");
    MoveDownButton = named(new QPushButton(QStringLiteral("Lefelé"), this), "MoveDownButton");
    moves->addWidget(MoveUpButton);
    moves->addWidget(MoveDownButton);
    left->addLayout(moves);
    top->addLayout(left, 1);

    // Right: preview, unit, properties, buttons.
    auto* rightWidget = new QWidget(this);
    rightWidget->setFixedWidth(421);
    auto* right = new QVBoxLayout(rightWidget);
    right->setContentsMargins(0, 0, 0, 0);
    // The callback reads ViewPanel, which is not assigned until this statement ends. That works
    // because it runs at paint time, never during construction.
    ViewPanel = named(new ViewPanelWidget(this, [this](QPainter& p) {
        p.fillRect(ViewPanel->rect(), palette().button());
        const TListHeaderFormatCol* c = Column();
        if (!c) return;
        p.setFont(listFont_);
        p.setPen(palette().buttonText().color());
        // Centres the block of title rows vertically. With two rows of height 16 in the panel's
        // 73, the first starts at (73 - 32) / 2 = 20 and the second at 36.
        QRect r(0, (ViewPanel->height() - format_->TitleRows * lineHeight_) / 2, ViewPanel->width(), 0);
        r.setBottom(ViewPanel->height());
        for (short i = 0; i < format_->TitleRows; ++i) {
            DrawTitleMarkup(p, ColumnTitle(*c, i), 2, r);
            r.setTop(r.top() + lineHeight_);
        }
    }), "ViewPanel");
    ViewPanel->setFixedSize(409, 73);
    right->addWidget(ViewPanel);

    auto* grid = new QGridLayout();
    Label10 = label("Label10", QStringLiteral("Választható mértékegységek:"));
    Units = named(new QComboBox(this), "Units");
    grid->addWidget(Label10, 0, 0);
    grid->addWidget(Units, 0, 1);
    Label3 = label("Label3", QStringLiteral("Oszlopszélesség:"));
    Width = edit("Width");
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(Width, 1, 1);
    right->addLayout(grid);

    auto* alignments = new QHBoxLayout();
    const QStringList sides{QStringLiteral("Balra"), QStringLiteral("Jobbra"), QStringLiteral("Középre")};
    TitleAlignment = radioGroup("TitleAlignment", QStringLiteral("A fejléc igazítása"), sides, this);
    DataAlignment = radioGroup("DataAlignment", QStringLiteral("Az érték igazítása"), sides, this);
    alignments->addWidget(TitleAlignment);
    alignments->addWidget(DataAlignment);
    right->addLayout(alignments);

    NumberPropertis = named(new QGroupBox(QStringLiteral("Értékek megjelenítési formája"), this), "NumberPropertis");
    auto* numbers = new QGridLayout(NumberPropertis);
    ShowZero = named(new QCheckBox(QStringLiteral("A nulla érték is kijelzendő"), NumberPropertis), "ShowZero");
    numbers->addWidget(ShowZero, 0, 0, 1, 2);
    FloatFormat = radioGroup("FloatFormat", QStringLiteral("Számábrázolás"),
                             {QStringLiteral("Általános"), QStringLiteral("Tudományos"), QStringLiteral("Fixpontos")},
                             NumberPropertis);
    numbers->addWidget(FloatFormat, 1, 0, 2, 1);
    auto* digits = new QGridLayout();
    Label6 = label("Label6", QStringLiteral("Értékes jegyek száma:"));
    Precision = edit("Precision");
    Label7 = label("Label7", QStringLiteral("Tizedesek száma:"));
    Digits = edit("Digits");
    digits->addWidget(Label6, 0, 0);
    digits->addWidget(Precision, 0, 1);
    digits->addWidget(Label7, 1, 0);
    digits->addWidget(Digits, 1, 1);
    digits->setRowStretch(2, 1);
    // Adding this layout makes the number group the parent of the four widgets in it, although
    // they were created on the dialog. Disabling the group therefore disables the precision and
    // digits fields as well.
    numbers->addLayout(digits, 1, 1, 2, 1);
    right->addWidget(NumberPropertis);

    UserDefined = named(new QCheckBox(QStringLiteral("Egyedi fejléc alkalmazása"), this), "UserDefined");
    right->addWidget(UserDefined);
    Label8 = label("Label8", QStringLiteral("A szintaktikához lásd a súgót."));
    right->addWidget(Label8);
    auto* user = new QGridLayout();
    Label2 = label("Label2", QStringLiteral("1. sor:"));
    FirstLine = edit("FirstLine");
    Label4 = label("Label4", QStringLiteral("2. sor:"));
    SecondLine = edit("SecondLine");
    Label5 = label("Label5", QStringLiteral("Szorzó:"));
    Factor = edit("Factor");
    Label9 = label("Label9", QStringLiteral("Eltolás:"));
    Offset = edit("Offset");
    user->addWidget(Label2, 0, 0);
    user->addWidget(FirstLine, 0, 1, 1, 3);
    user->addWidget(Label4, 1, 0);
    user->addWidget(SecondLine, 1, 1, 1, 3);
    user->addWidget(Label5, 2, 0);
    user->addWidget(Factor, 2, 1);
    user->addWidget(Label9, 2, 2);
    user->addWidget(Offset, 2, 3);
    right->addLayout(user);
    right->addStretch(1);

    QHBoxLayout* buttons = OkCancelHelpRow(this, OK, Cancel, Help);
    right->addLayout(buttons);
    top->addWidget(rightWidget);
    // Push buttons in a dialog are auto-default, so Enter with the focus on one of these would
    // move the column instead of pressing OK.
    for (QPushButton* b : {MoveUpButton, MoveDownButton}) b->setAutoDefault(false);
    // The layout gives the least size that shows every control; the design size is the starting size.
    resize(QSize(725, 545).expandedTo(sizeHint()));

    // The handlers run inside Guarded because reading a field can throw, and an exception must not
    // escape through Qt's signal delivery.
    connect(ColumnsList, &QListWidget::currentRowChanged, this, [this] { Guarded([this] { ClickEvent(); }); });
    connect(MoveUpButton, &QPushButton::clicked, this, [this] { Guarded([this] { MoveUpButtonClick(); }); });
    connect(MoveDownButton, &QPushButton::clicked, this, [this] { Guarded([this] { MoveDownButtonClick(); }); });
    // The signals clicked and activated come from user actions alone. ShowColumn can therefore set
    // the check box and the unit list without running these handlers and writing to the column it
    // is just displaying.
    connect(UserDefined, &QCheckBox::clicked, this, [this] { Guarded([this] { UserDefinedClick(); }); });
    connect(Units, &QComboBox::activated, this, [this] { Guarded([this] { UnitsChange(); }); });
    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Help, &QPushButton::clicked, this, [this] { Guarded([this] { HelpClick(); }); });
    // Comes last, when every control exists and has its object name.
    TranslateForm(this);
}

void TChangeHeaderForm::Create() {
    // Signals stay blocked while the list is filled, so ClickEvent cannot run before selected_ has
    // its first value and store fields that show no column yet.
    ColumnsList->blockSignals(true);
    for (short p = 0; p < format_->ColumnCount; ++p) {
        const TListHeaderFormatCol* c = format_->GetColumn(p);
        QString markup;
        // The delegate does not draw this text, but the list still uses it, for instance when the
        // user types a letter to find an item.
        auto* item = new QListWidgetItem(c ? c->SpreadsheetTitle(0, markup) : QString(), ColumnsList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c && c->Visible ? Qt::Checked : Qt::Unchecked);
        // One line of text and 4 pixels of air. All rows must have this same height, because the
        // list was told that its item sizes are uniform.
        item->setSizeHint(QSize(0, lineHeight_ + 4));
    }
    if (format_->ColumnCount > 0) ColumnsList->setCurrentRow(0);
    ColumnsList->blockSignals(false);
    // Without columns the selection is -1, and ShowColumn then disables the editing controls.
    selected_ = format_->ColumnCount > 0 ? 0 : -1;
    ShowColumn();
}

// The column the fields belong to, which during a change of row is still the old one, as it
// follows selected_ and not the list. Callers test the result for null.
TListHeaderFormatCol* TChangeHeaderForm::Column() const { return format_->GetColumn(short(selected_)); }

QString TChangeHeaderForm::ColumnTitle(const TListHeaderFormatCol& column, short row) {
    return column.TitleText(row);
}

// The line step is worked out from the painter's font in the same way as lineHeight_, so a caller
// has to set the font on the painter first.
void TChangeHeaderForm::DrawTitleMarkup(QPainter& painter, const QString& text, uint8_t alignment, const QRect& rect) {
    const QFontMetrics fm(painter.font());
    DrawTitleMarkupText(painter, text, alignment, false, rect, fm.height() + qMax(0, fm.leading()),
                        alignment == 0 ? fm.averageCharWidth() : 0);
}

// Gives the position of the checked button among the group's direct children, or 0 when none is
// checked. This number is what goes into the column.
int TChangeHeaderForm::CheckedIndex(const QGroupBox* group) {
    const auto buttons = group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons.at(i)->isChecked()) return i;
    return 0;
}

void TChangeHeaderForm::Check(QGroupBox* group, int index) {
    const auto buttons = group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    // An index outside the group changes nothing. Checking one button clears its neighbours, as
    // radio buttons with the same parent exclude each other.
    if (index >= 0 && index < buttons.size()) buttons.at(index)->setChecked(true);
}

// Copies the selected column into the fields. Whatever was typed before is overwritten, so
// ClickEvent calls StoreColumn first.
void TChangeHeaderForm::ShowColumn() {
    const TListHeaderFormatCol* c = Column();
    const bool have = c != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{Width, UserDefined, Units}) w->setEnabled(have);
    if (!c) {
        NumberPropertis->setEnabled(false);
        TitleAlignment->setEnabled(false);
        DataAlignment->setEnabled(false);
        UpdateMoveButtons();
        return;
    }
    Width->setText(QString::number(c->Width));
    Check(TitleAlignment, c->TitleAlignment);
    Check(DataAlignment, c->DataAlignment);
    // The first column's alignment cannot be changed here. It is also kept in first place by Move
    // and kept visible by OKClick.
    TitleAlignment->setEnabled(selected_ > 0);
    DataAlignment->setEnabled(selected_ > 0);

    // The number format decides what can be edited: with 1 just the zero box, with 2 also the
    // notation, precision, digits, factor and offset, and with any other value none of these.
    const bool numeric = c->NumberFormat == 1 || c->NumberFormat == 2;
    const bool floating = c->NumberFormat == 2;
    NumberPropertis->setEnabled(numeric);
    ShowZero->setEnabled(numeric);
    ShowZero->setChecked(numeric && c->ShowZeros);
    for (QWidget* w : std::initializer_list<QWidget*>{FloatFormat, Label6, Precision, Label7, Digits}) w->setEnabled(floating);
    Check(FloatFormat, c->FloatFormat);
    Precision->setText(QString::number(c->Precision));
    Digits->setText(QString::number(c->Digits));

    UserDefined->setChecked(c->UserDefined);
    // These neutral values are the starting point when the user turns on a custom title:
    // multiplying by 1 and adding 0 leaves the data unchanged. Stored values replace them below if
    // the column is already user-defined and floating.
    Factor->setText(QStringLiteral("1."));
    Offset->setText(QStringLiteral("0."));
    if (c->UserDefined) {
        FirstLine->setText(c->UserTitles[0]);
        SecondLine->setText(c->UserTitles[1]);
        // Nine significant digits give every single-precision value back unchanged, so OK without an edit
        // keeps the factor and the offset as they are.
        if (floating) {
            Factor->setText(FormatGeneral(double(c->UserFactor), 9));
            Offset->setText(FormatGeneral(double(c->UserOffset), 9));
        }
    } else {
        // Without a custom title the fields show the built-in lines, so ticking the box later
        // starts from that text and not from empty fields.
        FirstLine->setText(c->Lines[0].Text);
        SecondLine->setText(c->Lines[1].Text);
    }

    const bool units = c->Lines[1].DefaultUnit >= 0;
    Label10->setVisible(units);
    Units->setVisible(units);
    if (units) {
        QStringList items;
        // Fills unitIndexes_ together with the captions. UnitsChange passes it back with the
        // chosen row, so the combo box and this table must come from the same call.
        const int position = c->Lines[1].FillUnitsList(items, unitIndexes_);
        if (position >= 0) {
            Units->clear();
            Units->addItems(items);
            Units->setCurrentIndex(position);
        }
    }
    ApplyUserDefined();
    ViewPanel->update();
    UpdateMoveButtons();
}

void TChangeHeaderForm::ApplyUserDefined() {
    TListHeaderFormatCol* c = Column();
    if (!c) return;
    // The flag goes into the column at once, because the preview and the list paint from the
    // column and not from the check box. Typed titles wait for StoreColumn.
    c->UserDefined = UserDefined->isChecked();
    const bool on = c->UserDefined;
    for (QWidget* w : std::initializer_list<QWidget*>{FirstLine, Label2, SecondLine, Label4}) w->setEnabled(on);
    const bool numbers = on && c->NumberFormat == 2;
    for (QWidget* w : std::initializer_list<QWidget*>{Factor, Label5, Offset, Label9}) w->setEnabled(numbers);
}

void TChangeHeaderForm::UserDefinedClick() {
    ApplyUserDefined();
    ViewPanel->update();
    ColumnsList->viewport()->update();
}

// Works in two stages: read and check everything, then assign. It runs before each change of row,
// each move and OK, so the fields never lose an edit without a message or a store.
void TChangeHeaderForm::StoreColumn() {
    TListHeaderFormatCol* c = Column();
    if (!c) return;
    // Every field is read before the column changes, so that a refused one leaves the column as it was.
    const int width = ReadInteger(Width, 3, kMaxWidth);
    const bool numeric = c->NumberFormat == 1 || c->NumberFormat == 2;
    const bool floating = c->NumberFormat == 2;
    int precision = c->Precision, digits = c->Digits;
    if (floating) {
        precision = ReadInteger(Precision, 1, 18);
        // ReadInteger has already raised a low value to 1, which would hide a typed 0. The field
        // is read a second time so that such a value is refused and not silently altered; the
        // digits get the same test against 0.
        if (ControlToValue(Precision, ValueMode::Any) < 1) RefuseField(Precision);
        digits = ReadInteger(Digits, 0, 18);
        if (ControlToValue(Digits, ValueMode::Any) < 0) RefuseField(Digits);
    }
    const bool user = UserDefined->isChecked();
    // The column's own values are the default, so leaving the custom title off keeps an earlier
    // factor and offset, and the user titles too.
    float factor = c->UserFactor, offset = c->UserOffset;
    if (user) {
        if (!TitleAcceptable(FirstLine->text())) RefuseField(FirstLine);
        if (!TitleAcceptable(SecondLine->text())) RefuseField(SecondLine);
        factor = ControlToValue(Factor, 0);
        offset = ControlToValue(Offset, 0);
    }
    // The narrowing casts lose nothing: the width is 3 to 999 here, the precision 1 to 18 and the
    // digits 0 to 18.
    c->Width = short(width);
    c->TitleAlignment = uint8_t(CheckedIndex(TitleAlignment));
    c->DataAlignment = uint8_t(CheckedIndex(DataAlignment));
    if (numeric) c->ShowZeros = ShowZero->isChecked();
    if (floating) {
        c->FloatFormat = uint8_t(CheckedIndex(FloatFormat));
        c->Precision = short(precision);
        c->Digits = short(digits);
    }
    c->UserDefined = user;
    if (user) {
        c->UserTitles[0] = FirstLine->text();
        c->UserTitles[1] = SecondLine->text();
        c->UserFactor = factor;
        c->UserOffset = offset;
    }
}

void TChangeHeaderForm::UpdateMoveButtons() {
    // Column 0 is fixed, so row 1 can only go down. With four columns, row 2 can go both ways and
    // row 3 only up.
    MoveUpButton->setEnabled(selected_ > 1);
    MoveDownButton->setEnabled(selected_ > 0 && selected_ < format_->ColumnCount - 1);
}

void TChangeHeaderForm::ClickEvent() {
    const int row = ColumnsList->currentRow();
    // Does nothing when the current row is the one already shown, so fields being edited are not
    // overwritten from the column.
    if (row < 0 || row == selected_) return;
    if (selected_ >= 0) {
        // At this point the list already stands on the new row while selected_ and the fields
        // still belong to the old one, so StoreColumn writes to the right column.
        try {
            StoreColumn();
        } catch (...) {
            // The refused field stays on show: the list goes back to its column.
            ColumnsList->blockSignals(true);
            ColumnsList->setCurrentRow(selected_);
            ColumnsList->blockSignals(false);
            throw;
        }
    }
    selected_ = row;
    ShowColumn();
}

void TChangeHeaderForm::Move(int delta) {
    const int p = selected_;
    const int q = p + delta;
    // Neither end of the swap may be column 0 or lie past the last column. From row 1, a move up
    // gives q = 0 and is ignored.
    if (p < 1 || q < 1 || q >= format_->ColumnCount) return;
    // Typed values go into the column before it moves, so they travel with it. If a field is
    // refused, the exception leaves here and nothing has been swapped.
    StoreColumn();
    QListWidgetItem* a = ColumnsList->item(p);
    QListWidgetItem* b = ColumnsList->item(q);
    // The items stay where they are and exchange their contents. The tick has to be carried over
    // by hand, because it reaches the column's Visible flag only in OKClick.
    const Qt::CheckState s = a->checkState();
    a->setCheckState(b->checkState());
    b->setCheckState(s);
    const QString t = a->text();
    a->setText(b->text());
    b->setText(t);
    format_->SwapColumns(short(p), short(q));
    // The selection follows the moved column, so the fields already show the right values and
    // ShowColumn is not needed. Setting selected_ before the list's row keeps the two in step.
    selected_ = q;
    ColumnsList->blockSignals(true);
    ColumnsList->setCurrentRow(q);
    ColumnsList->blockSignals(false);
    ColumnsList->viewport()->update();
    UpdateMoveButtons();
}

void TChangeHeaderForm::MoveUpButtonClick() { Move(-1); }
void TChangeHeaderForm::MoveDownButtonClick() { Move(+1); }

void TChangeHeaderForm::UnitsChange() {
    TListHeaderFormatCol* c = Column();
    if (!c) return;
    c->Lines[1].SetUnitFromList(Units->currentIndex(), unitIndexes_);
    // A custom second line is the user's own text and is left alone. Otherwise the field shows the
    // built-in line, which may have changed with the unit.
    if (!UserDefined->isChecked()) SecondLine->setText(c->Lines[1].Text);
    ViewPanel->update();
    ColumnsList->viewport()->update();
}

void TChangeHeaderForm::OKClick() {
    // A refused field throws here, before any visibility is changed or the layout is saved, and
    // the dialog stays open.
    if (selected_ >= 0) StoreColumn();
    for (short p = 0; p < format_->ColumnCount; ++p) {
        TListHeaderFormatCol* c = format_->GetColumn(p);
        QListWidgetItem* item = ColumnsList->item(p);
        if (!c || !item) continue;
        if (p > 0) {
            c->Visible = item->checkState() == Qt::Checked;
        } else if (item->checkState() != Qt::Checked) {
            // An unticked first column does not stop the closing: the user gets a message, the
            // tick is put back, and saving goes on with the column visible.
            const QString text = TVQLanguages::Instance ? TVQLanguages::Instance->GetResourceText(32000)
                                                        : LoadResourceString(32000);
            ShowMessageBox(text, 0);
            item->setCheckState(Qt::Checked);
            c->Visible = true;
        }
    }
    // Saved after the loop, so the ticks are part of the layout. Without a layout name the changes
    // stay in the format object alone.
    if (!layoutName_.isEmpty()) format_->SaveLayoutToRegistry(programKey_, layoutName_);
    // Must be set before accept(), which calls done(); with the flag still false, done() would
    // take the changes back.
    accepted_ = true;
    accept();
}

void TChangeHeaderForm::done(int result) {
    // Every way of closing but OK undoes the edits, moves and unit choices included.
    if (result != QDialog::Accepted || !accepted_) {
        // The old contents are copied back into the same object, so the caller's pointer stays
        // valid. The result is then forced to Rejected, so the caller is not told of changes that
        // were undone.
        format_->Assign(*backup_);
        result = QDialog::Rejected;
    }
    QDialog::done(result);
}

void TChangeHeaderForm::HelpClick() { ShowHelp(kHelpContext); }
