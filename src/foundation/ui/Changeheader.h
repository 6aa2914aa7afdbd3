// TChangeHeaderForm: the column dialog of a table. It shows, hides, orders and formats the columns of a
// column format, which it edits in place (a table behind it that repaints shows the edits at once); OK stores
// the layout under the table's layout name, any other way of closing restores the format as it was.
// The first column is always shown, stays first and keeps its alignments.
#pragma once
#include <QDialog>
#include <QFont>
#include <QList>
#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TListHeaderFormat;
class TListHeaderFormatCol;

class TChangeHeaderForm : public QDialog {
    Q_OBJECT
public:
    // format: the caller's format (edited in place, not owned); font: the list's font for the column list and
    // the preview; layoutName empty: nothing is stored.
    TChangeHeaderForm(TListHeaderFormat* format, QWidget* owner, const QFont& font, const QString& layoutName,
                      const QString& programKey);
    ~TChangeHeaderForm() override;

    int SelectedPosition() const { return selected_; }
    // Draws a title text with its markup in one line: alignment 0 left (one average character in), 1 right,
    // 2 centre.
    static void DrawTitleMarkup(QPainter& painter, const QString& text, uint8_t alignment, const QRect& rect);
    // The text of title line row of a column as the dialog shows it (the user's titles when user-defined).
    static QString ColumnTitle(const TListHeaderFormatCol& column, short row);

    QListWidget* ColumnsList;
    QPushButton* MoveUpButton;
    QPushButton* MoveDownButton;
    QWidget* ViewPanel;
    QLabel* Label10;
    QComboBox* Units;
    QLabel* Label3;
    QLineEdit* Width;
    QGroupBox* TitleAlignment;
    QGroupBox* DataAlignment;
    QGroupBox* NumberPropertis;
    QCheckBox* ShowZero;
    QGroupBox* FloatFormat;
    QLabel* Label6;
    QLineEdit* Precision;
    QLabel* Label7;
    QLineEdit* Digits;
    QCheckBox* UserDefined;
    QLabel* Label8;
    QLabel* Label2;
    QLineEdit* FirstLine;
    QLabel* Label4;
    QLineEdit* SecondLine;
    QLabel* Label5;
    QLineEdit* Factor;
    QLabel* Label9;
    QLineEdit* Offset;
    QPushButton* OK;
    QPushButton* Cancel;
    QPushButton* Help;

    // Handlers (public for scripted tests; the buttons run them guarded).
    void ClickEvent();
    void OKClick();
    void MoveUpButtonClick();
    void MoveDownButtonClick();
    void HelpClick();
    void UserDefinedClick();
    void UnitsChange();

protected:
    void done(int result) override;

private:
    void Build();
    void Create();
    void ShowColumn();
    // Reads the right-hand side into the selected column; raises Exception (the field focused) and changes
    // nothing when a field holds no acceptable value.
    void StoreColumn();
    void ApplyUserDefined();
    void UpdateMoveButtons();
    void Move(int delta);
    TListHeaderFormatCol* Column() const;
    static int CheckedIndex(const QGroupBox* group);
    static void Check(QGroupBox* group, int index);

    TListHeaderFormat* format_;
    QString programKey_;
    QString layoutName_;
    std::unique_ptr<TListHeaderFormat> backup_;
    int selected_ = -1;
    int lineHeight_ = 0;
    QList<short> unitIndexes_;
    QFont listFont_;
    bool accepted_ = false;
};
