#pragma once

#include <QString>

// The outcome of a project-store operation: success, or the message and
// caption the caller shows. Core code never shows it itself.
struct ProjectResult
{
    enum class Icon { None, Error };

    bool ok = true;
    QString message;
    QString caption;
    Icon icon = Icon::None;

    explicit operator bool() const { return ok; }
    static ProjectResult Success() { return {}; }
    static ProjectResult Failure(const QString &message, const QString &caption = QStringLiteral("Error"),
                                 Icon icon = Icon::Error)
    {
        return ProjectResult{false, message, caption, icon};
    }
};
