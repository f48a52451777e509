#pragma once

// What every RTF target shares: the sanitizers' defaults (see FuzzerFlags.h)
// and the check that stops a run. Included by a target's one source file,
// which then defines only its LLVMFuzzerInitialize and LLVMFuzzerTestOneInput.
#include "FuzzerFlags.h"

#include <QByteArrayView>
#include <cstdio>
#include <cstdlib>

extern "C" const char *__asan_default_options()
{
    return rtfSanitizerDefaults();
}

extern "C" const char *__ubsan_default_options()
{
    return rtfUndefinedDefaults();
}

// Ends the run when a property does not hold, saying which, and on what
// text when one is given (libFuzzer then saves the input).
inline void fuzzCheck(bool condition, const char *what, QByteArrayView text = {})
{
    if (condition)
        return;
    std::fprintf(stderr, "%s\n%.*s\n", what, int(text.size()), text.data());
    std::abort();
}
