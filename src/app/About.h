// The about box: product name, version text, the maker's notice, web and mail links and the program's
// picture. Its labels also make up the product line that printed reports carry. Clicking the cells of the
// access sequence on the picture switches on the database maintainer mode for the rest of the run.
#pragma once
#include <QByteArray>
#include <QDate>
#include <QDialog>
#include <QPoint>
#include <QString>
#include <QVector>

class QLabel;
class QPushButton;

// Set by the access sequence, never cleared during the run; the device database dialog shows its
// maintainer controls while it is set.
extern bool MaintainerMode;

// "major.minor (yyyy. m. d.)" from a version "major.minor[.patch...]" and a file date; the minor number has
// at least two digits, the date numbers none leading. "" when the version is empty or not numeric.
QString VersionTextFor(const QString& version, const QDate& fileDate);
// The program's version text: the version compiled into the program and the executable's date.
QString VersionText();
// The cells of an access sequence of column-row digit pairs ("11211112112111"); empty when malformed.
QVector<QPoint> ParseAccessSequence(const QString& digits);

class TAboutForm;
// The RTF paragraph of the product line: "\sb180\f4\fs16 " + text + product name, version and notice,
// "\tab " + web address + "\par". The label texts are RTF-escaped; text is RTF already.
QByteArray ProductLineRtf(const TAboutForm& form, const QByteArray& text);

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* owner);

    // Handlers; public so that tests drive them as a click would.
    void ProgramIconMouseDown(int x, int y);
    bool wwwClick();
    bool mailClick();

    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* www = nullptr;
    QLabel* mail = nullptr;
    QLabel* ProgramIcon = nullptr;
    QWidget* Panel3 = nullptr;
    QPushButton* OKButton = nullptr;
    unsigned ClickCount() const { return clicks_; }

private:
    void LoadPicture();
    unsigned clicks_ = 0;
    QVector<QPoint> sequence_;
};
