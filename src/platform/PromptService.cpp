#include "PromptService.h"


namespace {
PromptService *g_current = nullptr;

// Answers every prompt with the safe default: Cancel, or No where there is
// no Cancel, an empty file name, no input.
class DefaultAnswers : public PromptService
{
public:
    Result Message(QObject *, const QString &, const QString &, Buttons buttons, Icon) override
    {
        return SafeAnswer(buttons);
    }
    std::optional<QString> Input(QObject *, const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString OpenFileName(QObject *, const FileDialog &) override { return QString(); }
    QString SaveFileName(QObject *, const FileDialog &) override { return QString(); }
    QString ExistingDirectory(QObject *, const QString &, const QString &) override { return QString(); }
};
} // namespace

PromptService::Result PromptService::SafeAnswer(Buttons buttons)
{
    switch (buttons) {
    case Ok:
        return IdOk;
    case YesNo:
        return IdNo;
    default:
        return IdCancel;
    }
}

PromptService &PromptService::Current()
{
    if (!g_current) {
        // Until the program installs its own, answer every prompt with the
        // safe default (Cancel/No), as a headless run must never block.
        static DefaultAnswers fallback;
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
