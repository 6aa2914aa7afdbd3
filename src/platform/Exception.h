// The one exception class of the program: readers and operations raise it with a user-facing message text;
// commands catch it and show the message (see Guard.h). Never let it cross Qt's event loop.
#pragma once
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};
