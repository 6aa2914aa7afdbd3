// Message-box seam: the current handler, the caption and the test answerer.
#include "platform/Messagebox.h"

#include <cstdio>

namespace {
// Sends each message to one replaceable handler, which shares function-local static storage with
// the caption. A scripted answerer installs itself on construction and puts the previous handler
// back on destruction, so nested answerers must end in reverse order.
MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}
QString& Caption() {
    static QString caption = QStringLiteral("Vistrel");
    return caption;
}
}  // namespace

int DefaultMessageBoxAnswer(int flags) {
    // The low four bits choose the button set: flags 4 + 48 + 256 give buttons 4 and def 1, so
    // table[4][1] answers 7 (No).
    const int buttons = flags & 0x0F;
    const int def = (flags & MessageBoxFlags::DefButton3) ? 2 : (flags & MessageBoxFlags::DefButton2) ? 1 : 0;
    static const int table[6][3] = {{1, 1, 1}, {1, 2, 2}, {3, 4, 5}, {6, 7, 2}, {6, 7, 7}, {4, 2, 2}};
    if (buttons > 5) return MessageBoxResult::Ok;
    return table[buttons][def];
}

int ShowMessageBox(const QString& text, int flags) {
    if (Handler()) return Handler()(Caption(), text, flags);
    std::fprintf(stderr, "%s: %s\n", qPrintable(Caption()), qPrintable(text));
    return DefaultMessageBoxAnswer(flags);
}

void SetMessageBoxCaption(const QString& caption) { Caption() = caption; }
QString MessageBoxCaption() { return Caption(); }

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

ScriptedMessageBoxes::ScriptedMessageBoxes() {
    // The handler captures this, so the object must stay at its address while installed.
    previous_ = SetMessageBoxHandler([this](const QString&, const QString& text, int flags) {
        shown_.push_back({text, flags});
        if (answers_.empty()) return DefaultMessageBoxAnswer(flags);
        const int a = answers_.front();
        answers_.erase(answers_.begin());
        return a;
    });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() { SetMessageBoxHandler(std::move(previous_)); }
