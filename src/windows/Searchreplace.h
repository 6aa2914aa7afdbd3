// TSearchAndReplaceForm: the one modeless dialog of item-name search and replace. It collects the search
// and replacement patterns (wildcards "?" one character, "*" one or more; Wildcard.h) and the options, and
// passes each button press as a code to its owner's callback: 1 search, 2 replace, 4 replace all, 8 close,
// plus 16 from the beginning and 32 only the current group.
#pragma once
#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TSearchAndReplaceForm : public QDialog {
    Q_OBJECT
public:
    enum Code { Search = 1, Replace = 2, ReplaceAll = 4, Close = 8, FromBeginning = 16, OnlyGroup = 32 };
    TSearchAndReplaceForm(QWidget* owner, std::function<void(int)> callback);
    ~TSearchAndReplaceForm() override;

    // The run's one dialog (null until the first search request).
    static TSearchAndReplaceForm* Instance();

    // Matches text with the patterns (replacement asked for when out is given), clearing FromBegining. A
    // replacement that cannot be built is reported and counts as no match.
    bool Match(const QString& text, const QString& separator, QString* out);

    void SearchClick();
    void ReplaceClick();
    void ReplaceAllClick();
    void CloseClick();
    void StringChange();

    QLabel* Label1 = nullptr;
    QLineEdit* SearchString = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* ReplaceString = nullptr;
    QCheckBox* CaseSensitiv = nullptr;
    QLabel* Label3 = nullptr;
    QCheckBox* FromBegining = nullptr;
    QPushButton* SearchButton = nullptr;
    QPushButton* ReplaceButton = nullptr;
    QPushButton* ReplaceAllButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QCheckBox* OnlySelectedGroup = nullptr;

private:
    int Options() const;
    std::function<void(int)> callback_;
};
