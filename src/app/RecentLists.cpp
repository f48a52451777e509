/*
 * Keeps the two most-recently-used lists and turns them into menu items and stored settings.
 * AddRecentItem moves an entry to the top through putOnTop, TemplateName and TemplateCaption split
 * a stored questionnaire entry apart again, and the menu builders number entries, shorten project
 * paths and double ampersands.
 */
#include "RecentLists.h"

#include "platform/RegIniFile.h"

const QString RecentLists::Subkey = QStringLiteral("Recent");
const QString RecentLists::TemplatesSection = QStringLiteral("Recent Templates");
const QString RecentLists::ProjectsSection = QStringLiteral("Recent Projects");

namespace {
// Position 0 maps to the value name "Recent1", position 8 to "Recent9".
QString valueName(int position)
{
    return QStringLiteral("Recent") + QString::number(position + 1);
}

int lastSeparator(const QString &text)
{
    return int(std::max(text.lastIndexOf(QLatin1Char('\\')), text.lastIndexOf(QLatin1Char('/'))));
}
} // namespace

void RecentLists::putOnTop(QStringList &list, const QString &entry)
{
    list.removeOne(entry);
    // Trimming to MaxEntries - 1 before the prepend keeps the count at nine at most: nine entries
    // plus a new one drop the oldest, leaving nine.
    while (list.size() >= MaxEntries)
        list.removeLast();
    list.prepend(entry);
}

void RecentLists::AddRecentItem(const QString &entry, int kind, const QString &caption)
{
    if (entry.isEmpty())
        return;
    if (kind == QuestionnaireKind)
        putOnTop(m_templates, entry + QLatin1Char(',') + caption);
    else if (kind == ProjectKind)
        putOnTop(m_projects, entry);
}

QString RecentLists::TemplateName(const QString &entry)
{
    // Every caller passes the name as the caption, so an entry reads
    // "name,name"; splitting in the middle keeps a name that holds a comma.
    const qsizetype half = entry.size() / 2;
    // For "a,b,a,b" the size is 7, half is 3, the middle character is a comma and both halves read
    // "a,b", so the name is "a,b"; any other entry falls back to its first comma, and one without
    // a comma is its own name.
    if (entry.size() % 2 == 1 && entry.at(half) == QLatin1Char(',') && entry.left(half) == entry.mid(half + 1))
        return entry.left(half);
    const qsizetype comma = entry.indexOf(QLatin1Char(','));
    return comma < 0 ? entry : entry.left(comma);
}

QString RecentLists::TemplateCaption(const QString &entry)
{
    const QString name = TemplateName(entry);
    // The caption is what follows the name's comma; an entry with no comma is its own caption too.
    return name.size() < entry.size() ? entry.mid(name.size() + 1) : entry;
}

QString RecentLists::menuText(const QString &text)
{
    // A literal ampersand in a name must not turn into an access key.
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

RecentLists::Menu RecentLists::TemplateMenu() const
{
    Menu menu;
    // Item 0 is preset as a visible, disabled "Empty" and overwritten when the list has entries;
    // the other items stay hidden unless filled.
    menu[0] = {QStringLiteral("Empty"), true, false};
    for (int r = 0; r < m_templates.size() && r < MaxEntries; ++r)
        menu[r] = {QStringLiteral("&%1 ").arg(r + 1) + menuText(TemplateCaption(m_templates.at(r))), true, true};
    return menu;
}

RecentLists::Menu RecentLists::ProjectMenu() const
{
    Menu menu;
    menu[0] = {QStringLiteral("Empty"), true, false};
    for (int r = 0; r < m_projects.size() && r < MaxEntries; ++r) {
        // Shortened before the ampersands are doubled, so a cut never splits
        // a doubled one into a stray access key; the number prefix is never cut.
        const QString prefix = QStringLiteral("&%1 ").arg(r + 1);
        const QString shortened = ShortenMenuPath(prefix + m_projects.at(r));
        menu[r] = {prefix + menuText(shortened.mid(prefix.size())), true, true};
    }
    return menu;
}

QString RecentLists::ShortenMenuPath(const QString &text)
{
    if (text.size() <= MaxCaptionLength)
        return text;
    // The tail, from the last separator to the end, is kept whole; only the head before it is
    // shortened.
    const int cut = lastSeparator(text);
    if (cut < 0) // a long name with no folder to drop
        return text.left(MaxCaptionLength - 3) + QStringLiteral("...");
    const QChar separator = text.at(cut);
    QString head = text.left(cut);
    const QString tail = text.mid(cut);
    // Each pass drops the head's last folder; a head with no separator left is cut to
    // MaxCaptionLength characters instead.
    while (head.size() > MaxCaptionLength) {
        const int inner = lastSeparator(head);
        if (inner < 0) {
            head = head.left(MaxCaptionLength);
            break;
        }
        head.truncate(inner);
    }
    return head + separator + QStringLiteral("...") + tail;
}

void RecentLists::Read(const RegIniFile &store)
{
    const QString projects = RegIniFile::SubkeySection(Subkey, ProjectsSection);
    const QString templates = RegIniFile::SubkeySection(Subkey, TemplatesSection);
    for (int position = MaxEntries - 1; position >= 0; --position) {
        AddRecentItem(store.ReadString(projects, valueName(position), QString()), ProjectKind, QString());
        const QString value = store.ReadString(templates, valueName(position), QString());
        // A stored value without a comma, "x", splits into name and caption "x" and is kept as
        // "x,x"; an empty value gives an empty name and is skipped.
        AddRecentItem(TemplateName(value), QuestionnaireKind, TemplateCaption(value));
    }
}

void RecentLists::Write(RegIniFile &store) const
{
    const QString templates = RegIniFile::SubkeySection(Subkey, TemplatesSection);
    for (int i = 0; i < m_templates.size(); ++i)
        store.WriteString(templates, valueName(i), m_templates.at(i));
    const QString projects = RegIniFile::SubkeySection(Subkey, ProjectsSection);
    for (int i = 0; i < m_projects.size(); ++i)
        store.WriteString(projects, valueName(i), m_projects.at(i));
}
