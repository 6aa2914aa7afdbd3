// The start-up splash: the program picture in a window without border, centred on the screen, with an
// optional slide show of the *.jpg files of the folder named by the ProgramOptions value SlideShowDir
// (relative to the program's folder). A click on the picture ends the main window's wait for it; so does
// the end of one pass of the slide show unless the value SlideShowCicle exists.
// The main window's wait is driven by a TStartupClock, so that tests run it on a clock of their own.
#pragma once
#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QTimer;

class TStartupClock {
public:
    virtual ~TStartupClock() = default;
    // Starts measuring (the main window's constructor calls it first).
    virtual void Start() = 0;
    virtual qint64 ElapsedMs() const = 0;
    // Serves pending window messages, then waits ms milliseconds.
    virtual void Pause(int ms) = 0;
};

class RealStartupClock : public TStartupClock {
public:
    void Start() override { timer_.start(); }
    qint64 ElapsedMs() const override { return timer_.isValid() ? timer_.elapsed() : 0; }
    void Pause(int ms) override;

private:
    QElapsedTimer timer_;
};

class TLogoPictureForm : public QWidget {
    Q_OBJECT
public:
    // Loads the program picture and the slide list; Valid() is false when the picture cannot be read (then
    // the program shows no splash and does not wait).
    explicit TLogoPictureForm(QWidget* owner = nullptr);
    bool Valid() const { return valid_; }
    bool Done() const { return done_; }
    const QStringList& Slides() const { return slides_; }
    int SlideIndex() const { return slideIndex_; }
    // The picture now shown (the start picture or a slide).
    QString CurrentPicture() const { return current_; }

    void OnClick();
    // The 3-second tick: shows the next slide; a slide that cannot be read is dropped from the show.
    void TimerBeep();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool ShowPicture(const QString& file);

    QLabel* Image1 = nullptr;
    QTimer* Timer1 = nullptr;
    bool valid_ = false;
    bool done_ = false;
    QStringList slides_;
    int slideIndex_ = 0;
    QString current_;
};
