// The generic name dialog: asks for one non-empty text that is not among the names the caller holds.
// OK is enabled while the trimmed text (blanks and control characters cut at both ends) is not empty and,
// when a list is given and the text differs from the one passed in, equals no listed name (exact
// comparison). OK stores the trimmed text into the caller's text.
#pragma once
#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;

// The text without leading and trailing characters whose code is at most that of the blank.
QString TrimControlAndBlanks(const QString& text);

class TNewAnsiStringForm : public QDialog {
    Q_OBJECT
public:
    TNewAnsiStringForm(QWidget* owner, const QStringList* names, QString* text, const QString& caption);

    void NameChange();
    void OKClick();

    QLineEdit* Name = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;

private:
    QString* text_;
    const QStringList* names_;
    QString initial_;
};
