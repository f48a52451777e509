#pragma once

#include <QString>
#include <stdexcept>

// Raised by the dataset layer when SQLite refuses an operation or a database
// file is missing; user commands catch it at their boundary and show it.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
