#pragma once

#include <QString>
#include <stdexcept>

// The one base of the program's own errors (database, word engine, exchange
// file, ...). Each carries the message a form shows to the user; core code
// throws or returns it and never shows it itself.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
