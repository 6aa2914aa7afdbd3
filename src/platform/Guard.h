// Keeps exceptions out of Qt's event loop: every slot, action handler and timer body runs through Guarded(),
// which catches what escapes and shows it in a message box (error icon). An exception escaping a slot would
// end the program.
#pragma once
#include <QString>
#include <functional>

// Runs body; on an exception shows its message and returns false.
bool Guarded(const std::function<void()>& body);
// The text shown for an exception caught by Guarded (used by QApplication::notify as well).
QString DescribeCurrentException();
