#pragma once

#include <QString>
#include <exception>
#include <functional>

class QObject;

// The edge of every user command: an error that escapes a command is shown
// to the user (caption "Error", error icon) and the program goes on, as no
// failure of one command may end the program.
class CommandBoundary
{
public:
    // Runs the command; returns false when it ended with an exception, which
    // has then been shown in a message box owned by owner (may be null).
    static bool Run(const std::function<void()> &command, QObject *owner = nullptr);
    // Delivers one event (the application's notify); an exception escaping
    // the handler is shown and the event counts as handled.
    static bool Deliver(const std::function<bool()> &delivery);
    // The text shown for an exception.
    static QString MessageOf(const std::exception_ptr &error);
    // Shows the exception being handled; call from inside a catch block.
    static void ShowCurrentException(QObject *owner = nullptr);
};
