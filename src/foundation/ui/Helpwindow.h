// The program's own help window: the shipped HTML pages in a text browser with back, forward and the
// contents page, so that help works on a machine without a web browser.
#pragma once
#include <QWidget>

class QPushButton;
class QTextBrowser;
class QUrl;

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    // The one help window of the run (made on first use). While a modal dialog runs, the window belongs to
    // it, so that the dialog's modality does not block the help; else it stands on its own.
    static THelpWindow* Open();
    // The open help window, or null.
    static THelpWindow* Current();

    // Shows the page (an HTML file of the help folder) and brings the window to the front.
    void ShowPage(const QString& page);
    // The page shown (a local file), and the texts of the caption and buttons in the interface language.
    QString PageFile() const;
    void Retranslate();
    // After a change of the interface language (and so of the help file): the same page in the new one.
    void FollowLanguage();

    QTextBrowser* Browser = nullptr;
    QPushButton* BackButton = nullptr;
    QPushButton* ForwardButton = nullptr;
    QPushButton* ContentsButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    explicit THelpWindow(QWidget* parent);
    void FollowLink(const QUrl& url);
};
