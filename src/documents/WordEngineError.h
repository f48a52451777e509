#pragma once

#include "platform/Error.h"

// Raised by a word engine command that fails (a document that cannot be
// opened, a style the document lacks, a file that cannot be inserted or
// saved) and by the document converter. Callers catch it around the
// commands they send, as the old program caught the automation errors.
class WordEngineError : public Error
{
public:
    using Error::Error;
};
