#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>

// The edge of every user command: an error that escapes a command is shown
// to the user (caption "Error", error icon) and the program goes on, as no
// failure of one command may end the program. No exception may unwind
// through Qt's own event code, so every action and button is connected
// through Connect (or its handler calls Run itself).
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

    // Connects a signal of a user action (a click, a menu command, an
    // activated item) to its handler, run through Run with `receiver` as
    // the owner of an error's box. The handler is a member function of the
    // receiver or any callable, taking the signal's arguments or none.
    template <typename Sender, typename Signal, typename Receiver, typename Handler>
    static QMetaObject::Connection Connect(const Sender *sender, Signal signal, Receiver *receiver, Handler handler)
    {
        return QObject::connect(sender, signal, receiver, [receiver, handler](const auto &...args) -> void {
            Run([&] { Invoke(receiver, handler, args...); }, receiver);
        });
    }

private:
    template <typename Receiver, typename Handler, typename... Args>
    static void Invoke(Receiver *receiver, const Handler &handler, const Args &...args)
    {
        if constexpr (std::is_member_function_pointer_v<Handler>) {
            if constexpr (std::is_invocable_v<Handler, Receiver *, const Args &...>)
                (receiver->*handler)(args...);
            else
                (receiver->*handler)();
        } else {
            if constexpr (std::is_invocable_v<const Handler &, const Args &...>)
                handler(args...);
            else
                handler();
        }
    }
};
