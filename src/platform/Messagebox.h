// Message-box seam: every message of the program goes through ShowMessageBox with the platform's flag and
// result codes (flags 0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No, +16 error, +32 question, +48 warning,
// +64 information, +256 second button default; results 1 OK, 2 Cancel, 6 Yes, 7 No).
// The shell installs a QMessageBox handler; tests install a scripted answerer. Without a handler the text goes
// to stderr and the default button's answer is returned, so core code never blocks without a display.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace MessageBoxFlags {
constexpr int Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
constexpr int IconError = 16, IconQuestion = 32, IconWarning = 48, IconInformation = 64;
constexpr int DefButton2 = 256, DefButton3 = 512;
}  // namespace MessageBoxFlags

namespace MessageBoxResult {
constexpr int Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
}

using MessageBoxHandler = std::function<int(const QString& caption, const QString& text, int flags)>;

// Shows text with the program title as caption; returns the id of the pressed button.
int ShowMessageBox(const QString& text, int flags);
// The caption shown on every message box (the application title).
void SetMessageBoxCaption(const QString& caption);
QString MessageBoxCaption();
// Installs the handler; returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
// The answer a box with these flags gives when nobody is asked (its default button).
int DefaultMessageBoxAnswer(int flags);

// A scripted answerer for tests: records every message and answers from a queue (then the default button).
class ScriptedMessageBoxes {
public:
    struct Shown {
        QString text;
        int flags;
    };
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;
    void Answer(int result) { answers_.push_back(result); }
    const std::vector<Shown>& Messages() const { return shown_; }
    void Clear() { shown_.clear(); }

private:
    std::vector<int> answers_;
    std::vector<Shown> shown_;
    MessageBoxHandler previous_;
};
