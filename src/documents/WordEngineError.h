#pragma once

#include <QString>
#include <stdexcept>

// Raised by a word engine command that fails (a document that cannot be
// opened, a style the document lacks, a file that cannot be inserted or
// saved) and by the document converter. Callers catch it around the
// commands they send, as the old program caught the automation errors.
class WordEngineError : public std::runtime_error
{
public:
    explicit WordEngineError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
