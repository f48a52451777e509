#pragma once

#include <QString>
#include <QStringList>
#include <array>

class RegIniFile;

// The two most-recently-used lists of the main window: questionnaires and
// projects, newest first, nine entries at most. A questionnaire entry is the
// questionnaire's name, a comma and the text its menu item shows; a project
// entry is the project's name. Stored in the settings below the subkey
// "Recent", sections "Recent Templates" and "Recent Projects", values
// "Recent1" (newest) to "Recent9".
class RecentLists
{
public:
    enum Kind { QuestionnaireKind = 0, ProjectKind = 1 };
    static constexpr int MaxEntries = 9;
    // Menu captions longer than this are shortened (ShortenMenuPath).
    static constexpr int MaxCaptionLength = 50;

    struct MenuItem {
        QString caption;
        bool visible = false;
        bool enabled = false;
    };
    using Menu = std::array<MenuItem, MaxEntries>;

    // Puts the entry at the top of its list (kind 0: questionnaires, the
    // stored entry being entry + "," + caption; kind 1: projects). An equal
    // entry is removed first, so the list never holds one twice. An empty
    // entry, or an unknown kind, changes nothing.
    void AddRecentItem(const QString &entry, int kind, const QString &caption);

    const QStringList &Templates() const { return m_templates; }
    const QStringList &Projects() const { return m_projects; }

    // The questionnaire name and the menu text of a stored questionnaire entry.
    static QString TemplateName(const QString &entry);
    static QString TemplateCaption(const QString &entry);

    // What the nine items of each menu family show: the first item reads
    // "Empty" and is disabled for an empty list; otherwise item r reads
    // "&<r+1> " and its text.
    Menu TemplateMenu() const;
    Menu ProjectMenu() const;

    // Keeps a caption of at most MaxCaptionLength characters by dropping
    // folders from the middle of a path ("head\...\tail").
    static QString ShortenMenuPath(const QString &text);

    // Reads the stored lists (entry 9 first, so entry 1 ends on top).
    void Read(const RegIniFile &store);
    // Writes both lists; stored values above a list's count stay.
    void Write(RegIniFile &store) const;

    static const QString Subkey;           // "Recent"
    static const QString TemplatesSection; // "Recent Templates"
    static const QString ProjectsSection;  // "Recent Projects"

private:
    static void putOnTop(QStringList &list, const QString &entry);
    static QString menuText(const QString &text);

    QStringList m_templates;
    QStringList m_projects;
};
