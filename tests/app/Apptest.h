// Helpers of the shell's tests: a clean registry, modal dialogs answered from a timer, small pictures.
#pragma once
#include "platform/Registry.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

// Removes everything the program keeps in the registry layer.
inline void ClearRegistry() {
    Registry reg;
    reg.DeleteKey(QStringLiteral("\\Software"));
    reg.Flush();
}

// Removes the per-user database folder (<data home>/Tarvoni) that a started main window creates.
inline void RemoveUserDataFolder() {
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tarvoni"))
        .removeRecursively();
}

// Runs act on the next modal dialog as soon as it is shown (the caller then opens it with exec()).
inline void WhenModal(std::function<void(QWidget*)> act, int triesLeft = 200) {
    QTimer::singleShot(5, [act, triesLeft] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            act(w);
        } else if (triesLeft > 0) {
            WhenModal(act, triesLeft - 1);
        }
    });
}

inline bool WritePicture(const QString& file, int width, int height, QColor color = Qt::blue) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image.save(file, "JPG");
}
