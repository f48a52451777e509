#include "PromptService.h"

#include "ScriptedPromptService.h"

namespace {
PromptService *g_current = nullptr;
} // namespace

PromptService &PromptService::Current()
{
    if (!g_current) {
        // Until the program installs its own, answer every prompt with the
        // safe default (Cancel/No), as a headless run must never block.
        static ScriptedPromptService fallback;
        return fallback;
    }
    return *g_current;
}

PromptService *PromptService::Install(PromptService *service)
{
    PromptService *previous = g_current;
    g_current = service;
    return previous;
}
