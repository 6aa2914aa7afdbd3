// Splash window and its slide show.
#include "app/Splash.h"

#include "app/Programfiles.h"
#include "platform/Guard.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

// Shows the program picture at once and lets a timer replace it with the slides. The constructor
// loads the picture and collects the slide list; each tick then goes through ShowPicture, which
// alone changes the label, the window size and current_. A click or the end of a pass merely sets
// done_, and the window stays open with its timer running, so the waiting side has to ask Done().
// Ticks and clicks arrive only while events are processed, which is why Pause serves them before
// it sleeps.
void RealStartupClock::Pause(int ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(static_cast<unsigned long>(ms));
}

TLogoPictureForm::TLogoPictureForm(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("LogoPictureForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    layout->addWidget(Image1);
    // Needs Image1 to exist already. Slides that fail later do not change valid_.
    valid_ = ShowPicture(ProgramPictureFile());

    Registry reg;
    if (OpenProgramSubKey(reg, QStringLiteral("ProgramOptions"))) {
        const auto dir = reg.ReadStringIfExists(QStringLiteral("SlideShowDir"));
        if (dir && !dir->isEmpty()) {
            QDir folder(ProgramFolder() + QLatin1Char('/') + QString(*dir).replace(QLatin1Char('\\'), QLatin1Char('/')));
            // Sorted by name so that the show has the same order on every file system.
            const QStringList files = folder.entryList({QStringLiteral("*.jpg")}, QDir::Files,
                                                       QDir::Name | QDir::IgnoreCase);
            for (const QString& f : files) slides_ << folder.absoluteFilePath(f);
        }
    }
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { TimerBeep(); }); });
    Timer1->start();
}

bool TLogoPictureForm::ShowPicture(const QString& file) {
    QImageReader reader(file);
    const QImage image = reader.read();
    // Leaving before anything is changed keeps the previous picture, size and current_ together.
    if (image.isNull()) return false;
    Image1->setPixmap(QPixmap::fromImage(image));
    setFixedSize(image.size());
    current_ = file;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Comes after setFixedSize because width() and height() must be those of the new picture.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    return true;
}

void TLogoPictureForm::OnClick() { done_ = true; }

void TLogoPictureForm::mousePressEvent(QMouseEvent*) { OnClick(); }

void TLogoPictureForm::TimerBeep() {
    while (!slides_.isEmpty()) {
        // slideIndex_ names the slide to show next. With three slides, ticks one to three show 0,
        // 1 and 2; the fourth finds 3, wraps to 0, ends the pass and still shows slide 0.
        if (slideIndex_ >= slides_.size()) {
            slideIndex_ = 0;
            Registry reg;
            const bool cycle = OpenProgramSubKey(reg, QStringLiteral("ProgramOptions")) &&
                               reg.ValueExists(QStringLiteral("SlideShowCicle"));
            if (!cycle) done_ = true;
        }
        if (!ShowPicture(slides_[slideIndex_])) {
            // The index stays, since the following slide moves into this place. Each such turn
            // shortens the list, so the loop ends.
            slides_.removeAt(slideIndex_);
            continue;
        }
        ++slideIndex_;
        return;
    }
}
