/*
 * Stands in for the application services during a test. Constructing it installs it, and
 * destroying it puts back whatever it replaced, so instances must nest like scopes. Each request
 * adds one line to calls, such as "topic 5" or "web <url>". Help requests answer with help, and
 * mail and web requests answer with linksWork.
 */
#pragma once

#include "app/AppServices.h"

#include <QStringList>

// Records every help and link request; links succeed unless told otherwise.
class RecordingServices : public AppServices
{
public:
    RecordingServices() : m_previous(AppServices::Install(this)) {}
    ~RecordingServices() override { AppServices::Install(m_previous); }

    Outcome OpenHelpContents() override
    {
        calls << QStringLiteral("contents");
        return help;
    }
    Outcome OpenHelpIndex() override
    {
        calls << QStringLiteral("index");
        return help;
    }
    Outcome OpenHelpTopic(int context) override
    {
        calls << QStringLiteral("topic %1").arg(context);
        return help;
    }
    bool OpenMail(const QString &address) override
    {
        calls << QStringLiteral("mail ") + address;
        return linksWork;
    }
    bool OpenWeb(const QString &url) override
    {
        calls << QStringLiteral("web ") + url;
        return linksWork;
    }

    QStringList calls;
    bool linksWork = true;
    Outcome help; // what the help requests answer

private:
    // Kept only so the destructor can reinstall it.
    AppServices *m_previous;
};
