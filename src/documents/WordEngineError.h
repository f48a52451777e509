#pragma once

#include "platform/Error.h"

// Raised by a word engine command that fails (a document that cannot be
// opened, a style the document lacks, a file that cannot be inserted or
// saved) and by the document converter. Callers catch it around the
// commands they send, as the old program caught the automation errors.
class WordEngineError : public Error
{
public:
    enum class Cause { Failed, Cancelled };

    explicit WordEngineError(const QString &message, Cause cause = Cause::Failed)
        : Error(message), m_cause(cause) {}
    // The user cancelled the work (a conversion that was waited for):
    // nothing went wrong, the command just did not run to its end.
    bool WasCancelled() const { return m_cause == Cause::Cancelled; }

private:
    Cause m_cause;
};
