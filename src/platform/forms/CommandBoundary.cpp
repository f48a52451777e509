#include "CommandBoundary.h"

#include "platform/Error.h"
#include "platform/PromptService.h"

#include <new>

bool CommandBoundary::Run(const std::function<void()> &command, QObject *owner)
{
    try {
        command();
        return true;
    } catch (...) {
        ShowCurrentException(owner);
        return false;
    }
}

bool CommandBoundary::Deliver(const std::function<bool()> &delivery)
{
    try {
        return delivery();
    } catch (...) {
        ShowCurrentException(nullptr);
        return true;
    }
}

QString CommandBoundary::MessageOf(const std::exception_ptr &error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        // The program's own errors: database, word engine, exchange file, ...
        text = e.message();
    } catch (const std::bad_alloc &) {
        text = QStringLiteral("There is not enough memory to complete the command.");
    } catch (const std::exception &e) {
        // Other exceptions carry their message as UTF-8.
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    if (text.trimmed().isEmpty())
        text = QStringLiteral("An unexpected error occurred.");
    return text;
}

void CommandBoundary::ShowCurrentException(QObject *owner)
{
    const QString text = MessageOf(std::current_exception());
    try {
        MessageBox(owner, text, QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
    } catch (...) {
        // Nothing more can be done for an error that cannot even be shown.
    }
}
