#pragma once

#include <QString>

// What a core operation hands back to the form that asked for it: success,
// a failure the user need not be told of, or a failure with the message
// (text, caption, icon) the form shows. Core code never shows it itself.
class Outcome
{
public:
    enum Icon { NoIcon, ErrorIcon, WarningIcon, InformationIcon };

    Outcome() = default; // success
    static Outcome Failed() { return Outcome(false, QString(), QString(), NoIcon); }
    static Outcome Failed(const QString &text, const QString &caption, Icon icon = NoIcon)
    {
        return Outcome(false, text, caption, icon);
    }

    bool Ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    // A failure that has something to tell.
    bool HasMessage() const { return !m_ok && !m_text.isEmpty(); }
    QString Text() const { return m_text; }
    QString Caption() const { return m_caption; }
    Icon MessageIcon() const { return m_icon; }

    bool operator==(const Outcome &) const = default;

private:
    Outcome(bool ok, const QString &text, const QString &caption, Icon icon)
        : m_ok(ok), m_text(text), m_caption(caption), m_icon(icon) {}

    bool m_ok = true;
    QString m_text;
    QString m_caption;
    Icon m_icon = NoIcon;
};
