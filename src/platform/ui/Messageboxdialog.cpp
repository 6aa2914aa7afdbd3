// Message boxes with the platform's flag codes mapped onto QMessageBox buttons and icons.
#include "platform/ui/Messageboxdialog.h"

#include "platform/Messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <vector>

void InstallQtMessageBoxes(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    SetMessageBoxHandler([owner](const QString& caption, const QString& text, int flags) {
        // A box belongs to the window the user works in, so that it opens above it, also above a dialog
        // that stays on top (the search dialog); without one it belongs to the main window.
        QWidget* active = QApplication::activeWindow();
        QMessageBox box(active ? active : owner.data());
        if (active && active->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.setWindowTitle(caption);
        box.setText(text);
        switch (flags & 0xF0) {
            case MessageBoxFlags::IconError: box.setIcon(QMessageBox::Critical); break;
            case MessageBoxFlags::IconQuestion: box.setIcon(QMessageBox::Question); break;
            case MessageBoxFlags::IconWarning: box.setIcon(QMessageBox::Warning); break;
            case MessageBoxFlags::IconInformation: box.setIcon(QMessageBox::Information); break;
            default: box.setIcon(QMessageBox::NoIcon); break;
        }
        struct B {
            QMessageBox::StandardButton button;
            int result;
        };
        std::vector<B> buttons;
        switch (flags & 0x0F) {
            case 1: buttons = {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}}; break;
            case 2: buttons = {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}}; break;
            case 3: buttons = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}}; break;
            case 4: buttons = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}}; break;
            case 5: buttons = {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}}; break;
            default: buttons = {{QMessageBox::Ok, 1}}; break;
        }
        QMessageBox::StandardButtons set;
        for (const B& b : buttons) set |= b.button;
        box.setStandardButtons(set);
        const size_t def = (flags & MessageBoxFlags::DefButton3) ? 2 : (flags & MessageBoxFlags::DefButton2) ? 1 : 0;
        box.setDefaultButton(buttons[def < buttons.size() ? def : 0].button);
        const int pressed = box.exec();
        for (const B& b : buttons)
            if (b.button == pressed) return b.result;
        return (flags & 0x0F) == 0 ? 1 : 2;
    });
}
