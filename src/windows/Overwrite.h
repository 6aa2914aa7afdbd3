// The overwrite question: "is the existing thing to be overwritten?", with the answers yes, yes for all, no
// and no for all. The for-all answers are remembered per answer category (0 and 1) for the rest of the
// run, until an importer calls ResetOverwriteAnswers before its next import.
#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

class TOverWriteForm : public QDialog {
    Q_OBJECT
public:
    TOverWriteForm(QWidget* owner, const QString& message, int category);
    QLabel* Label = nullptr;
    QPushButton* Yes = nullptr;
    QPushButton* No = nullptr;
    QPushButton* YesForAll = nullptr;
    QPushButton* NoForAll = nullptr;

private:
    int category_;
};

// The message with its first "%s" replaced by first and then the first "%s" of that result by second.
QString FillOverwriteMessage(const QString& message, const QString& first, const QString& second);
// True to overwrite: at once from a remembered for-all answer of the category, else from the dialog.
bool AskOverwrite(QWidget* owner, const QString& first, const QString& second, const QString& message, int category);
void ResetOverwriteAnswers();
