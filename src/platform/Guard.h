// Keeps exceptions out of Qt's event loop: every slot, action handler and timer body runs through Guarded(),
// which catches what escapes and shows it in a message box (error icon). An exception escaping a slot would
// end the program.
#pragma once
#include <QString>
#include <functional>

// Runs body; on an exception shows its message and returns false.
bool Guarded(const std::function<void()>& body);
// The text shown for an exception caught by Guarded.
QString DescribeCurrentException();
// Shows the message of the exception being handled (error icon); call only inside a catch block. Never raises:
// a failure of the message box itself is swallowed.
void ShowCurrentException();
