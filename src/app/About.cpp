// About box, version text and the product line of reports.
#include "app/About.h"

#include "app/Globals.h"
#include "foundation/ui/Formtranslation.h"
#include "app/Programfiles.h"
#include "app/Programoptions.h"
#include "app/Shellopen.h"
#include "foundation/Rtftext.h"
#include "platform/Guard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef VISTREL_VERSION
// Shows the about dialog, formats the version text and composes the product line of reports from
// the dialog's labels. The constructor builds the widgets with fallback texts and a drawn picture,
// translates them, and only then puts in the program title, the version and the picture file.
// Presses on the picture go through PictureLabel to ProgramIconMouseDown, which compares them with
// the parsed sequence and sets the global MaintainerMode. With this empty default VersionText
// returns "", and the dialog keeps its fallback version.
#define VISTREL_VERSION ""
#endif

bool MaintainerMode = false;

namespace {
const QString kDefaultSequence = QStringLiteral("11211112112111");

// The picture label reports presses with their position inside it.
class PictureLabel : public QLabel {
public:
    std::function<void(int, int)> pressed;
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The position is relative to the label itself, so it can be divided directly by the
        // label's width and height in ProgramIconMouseDown.
        const QPoint p = event->position().toPoint();
        if (pressed) Guarded([&] { pressed(p.x(), p.y()); });
    }
};

// A label that acts as a link: shown underlined with a hand cursor, a click runs its handler.
class LinkLabel : public QLabel {
public:
    std::function<void()> clicked;
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent*) override {
        if (clicked) Guarded([&] { clicked(); });
    }
};

// The designed picture, shown when the program picture file is missing or unreadable.
QPixmap DesignedPicture() {
    QPixmap pixmap(96, 96);
    pixmap.fill(QColor(0x1f, 0x4e, 0x79));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 6));
    p.drawLine(24, 24, 48, 72);
    p.drawLine(48, 72, 72, 24);
    return pixmap;
}

}  // namespace

QString VersionTextFor(const QString& version, const QDate& fileDate) {
    const QStringList parts = version.split(QLatin1Char('.'));
    // A lone major number such as "3" is refused as well, since the text needs both parts. Parts
    // after the second are ignored.
    if (version.isEmpty() || parts.size() < 2) return QString();
    bool okMajor = false, okMinor = false;
    const int major = parts[0].toInt(&okMajor);
    const int minor = parts[1].toInt(&okMinor);
    if (!okMajor || !okMinor) return QString();
    // The minor number is padded to two digits: "2.5.7" with the date 9 March 2024 becomes "2.05
    // (2024. 3. 9.)", while "2.12" stays "2.12".
    QString text = QString::number(major) + QLatin1Char('.') + QStringLiteral("%1").arg(minor, 2, 10, QLatin1Char('0'));
    if (fileDate.isValid())
        text += QStringLiteral(" (%1. %2. %3.)").arg(fileDate.year()).arg(fileDate.month()).arg(fileDate.day());
    return text;
}

QString VersionText() {
    // The date is the executable's last modification. If it cannot be read the date is invalid,
    // and VersionTextFor leaves out the bracketed part.
    const QDate date = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    return VersionTextFor(QStringLiteral(VISTREL_VERSION), date);
}

QVector<QPoint> ParseAccessSequence(const QString& digits) {
    QVector<QPoint> cells;
    // An odd number of digits cannot form pairs, so the whole text is refused rather than cut
    // short.
    if (digits.isEmpty() || digits.size() % 2 != 0) return {};
    for (int i = 0; i + 1 < digits.size(); i += 2) {
        // Columns and rows count from 0, so "1121" gives the middle cell (1, 1) and then the cell
        // to its right (2, 1). A character that is no digit has the value -1 and fails the range
        // check, and one bad digit empties the whole result.
        const int column = digits[i].digitValue(), row = digits[i + 1].digitValue();
        if (column < 0 || column > 2 || row < 0 || row > 2) return {};
        cells.append(QPoint(column, row));
    }
    return cells;
}

QByteArray ProductLineRtf(const TAboutForm& form, const QByteArray& text) {
    // The blank after \fs16 and after \tab ends the RTF control word. Without it, letters that
    // follow would be read as part of the word.
    return QByteArray("\\sb180\\f4\\fs16 ") + text + RtfEscapedText(form.ProductName->text()) + ' ' +
           RtfEscapedText(form.Version->text()) + ' ' + RtfEscapedText(form.Copyright->text()) + "\\tab " +
           RtfEscapedText(form.www->text()) + "\\par";
}

TAboutForm::TAboutForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("Névjegy"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);

    auto* layout = new QHBoxLayout(this);
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* pictureBox = new QVBoxLayout(Panel3);
    auto* picture = new PictureLabel(Panel3);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    // The pixmap is stretched to the label's size, which lets LoadPicture show an image at half
    // its pixel size just by fixing the label's size.
    picture->setScaledContents(true);
    picture->pressed = [this](int x, int y) { ProgramIconMouseDown(x, y); };
    ProgramIcon = picture;
    pictureBox->addWidget(ProgramIcon);
    pictureBox->addStretch();
    layout->addWidget(Panel3);

    auto* right = new QVBoxLayout();
    // Creates a label, names it and adds it to the right column, so the order of the calls is the
    // order on screen.
    auto label = [this, right](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        right->addWidget(l);
        return l;
    };
    ProductName = label("ProductName", QStringLiteral("Vistrel"));
    QFont big = ProductName->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    ProductName->setFont(big);
    Version = label("Version", QStringLiteral("1.00"));
    Copyright = label("Copyright", QStringLiteral("Copyright © Tarvoni"));
    auto linkRow = [this, right](const char* captionName, const QString& caption, const char* name,
                                 const QString& text) {
        auto* row = new QHBoxLayout();
        auto* c = new QLabel(caption, this);
        c->setObjectName(QLatin1String(captionName));
        auto* l = new LinkLabel(text, this);
        l->setObjectName(QLatin1String(name));
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        l->setCursor(Qt::PointingHandCursor);
        row->addWidget(c);
        row->addWidget(l);
        row->addStretch();
        right->addLayout(row);
        return l;
    };
    auto* web = linkRow("Label1", QStringLiteral("Honlap:"), "www", QStringLiteral("www.tarvoni.example"));
    auto* mailLabel = linkRow("Label2", QStringLiteral("E-mail:"), "mail", QStringLiteral("info@tarvoni.example"));
    // The handlers are connected through the LinkLabel pointers because the members www and mail
    // are plain QLabel pointers, which have no clicked handler.
    web->clicked = [this] { wwwClick(); };
    mailLabel->clicked = [this] { mailClick(); };
    www = web;
    mail = mailLabel;
    right->addStretch();
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(OKButton);
    right->addLayout(buttons);
    layout->addLayout(right, 1);

    // The drawn picture and its size are set first, so that LoadPicture can simply return when the
    // file gives no usable image.
    ProgramIcon->setPixmap(DesignedPicture());
    ProgramIcon->setFixedSize(DesignedPicture().size());

    TranslateForm(this);
    clicks_ = 0;
    // The title and version are set after TranslateForm, so they win over any text the translation
    // puts into these labels.
    ProductName->setText(ProgramTitle);
    const QString version = VersionText();
    if (!version.isEmpty()) Version->setText(version);
    LoadPicture();
    // The default sequence is used both when there are no program options and when the configured
    // text is empty or malformed, so the dialog does not end up with an empty sequence.
    sequence_ = ParseAccessSequence(TheProgramOptions ? TheProgramOptions->MaintainerSequence : kDefaultSequence);
    if (sequence_.isEmpty()) sequence_ = ParseAccessSequence(kDefaultSequence);
}

void TAboutForm::LoadPicture() {
    // A missing or unreadable picture keeps the designed one and its size.
    QImageReader reader(ProgramPictureFile());
    const QImage image = reader.read();
    if (image.isNull()) return;
    const QSize half(image.width() / 2, image.height() / 2);
    // An image one pixel wide or high halves to 0 and would make the label vanish, so the drawn
    // picture stays. A 200 by 100 image is shown at 100 by 50.
    if (half.isEmpty()) return;
    ProgramIcon->setFixedSize(half);
    ProgramIcon->setPixmap(QPixmap::fromImage(image));
}

void TAboutForm::ProgramIconMouseDown(int x, int y) {
    // The grid divides the picture as shown; a picture too small to divide into thirds takes no clicks.
    const int cellWidth = ProgramIcon->width() / 3, cellHeight = ProgramIcon->height() / 3;
    if (cellWidth <= 0 || cellHeight <= 0 || sequence_.isEmpty()) return;
    // With the drawn picture of 96 pixels a cell is 32 pixels wide, so a press at (40, 10) falls
    // in cell (1, 0). When the width is not a multiple of 3, the last pixels give column 3, which
    // matches no cell: 100 pixels give cells of 33, and x = 99 gives 3.
    const QPoint cell(x / cellWidth, y / cellHeight);
    // The size check must come before the comparison, as it keeps the index inside sequence_.
    if (clicks_ < static_cast<unsigned>(sequence_.size()) && cell == sequence_[clicks_]) {
        ++clicks_;
        if (clicks_ == static_cast<unsigned>(sequence_.size())) {
            MaintainerMode = true;
            clicks_ = 0;
        }
    } else {
        // A wrong cell drops all progress. The press itself is not tried as the first cell of a
        // new attempt.
        clicks_ = 0;
    }
}

// The address is taken from the label at the time of the click, so a changed label text also
// changes what is opened.
bool TAboutForm::wwwClick() { return ShellOpen(WebAddressUrl(www->text())); }

bool TAboutForm::mailClick() { return ShellOpen(MailAddressUrl(mail->text())); }
