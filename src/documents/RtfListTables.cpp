#include "RtfListTables.h"

#include "RtfEmitter.h"
#include "RtfTokenizer.h"

#include <QSet>
#include <functional>

namespace {

struct Span {
    qsizetype start = -1; // the group's "{"
    qsizetype end = -1;   // one past its "}"
    bool found() const { return start >= 0; }
};

// The header group {\*\<name> ...} at the top level of a canonical header.
Span findGroup(const QByteArray &header, std::string_view name)
{
    RtfTokenizer tokens(header);
    int depth = 0;
    Span span;
    int wordsSeen = 0; // tokens after the "{" of a top-level group
    for (RtfToken t = tokens.Next(); t.type != RtfToken::End && t.type != RtfToken::Error; t = tokens.Next()) {
        if (t.type == RtfToken::GroupStart) {
            if (depth == 0) {
                span.start = t.offset;
                wordsSeen = 0;
            }
            ++depth;
            continue;
        }
        if (t.type == RtfToken::GroupEnd) {
            --depth;
            if (depth == 0 && span.start >= 0 && span.end == -2) {
                span.end = t.end;
                return span;
            }
            if (depth == 0)
                span.start = -1;
            continue;
        }
        if (depth == 1 && span.start >= 0 && span.end != -2 && wordsSeen < 2) {
            ++wordsSeen;
            if (t.type == RtfToken::ControlWord && t.data == name)
                span.end = -2; // the one asked for; its end comes with its "}"
        }
    }
    return Span();
}

// A group written again with some parameters changed.
QByteArray rewrite(const QByteArray &group, const std::function<qint32(std::string_view, qint32)> &change)
{
    QByteArray out;
    RtfEmitter e(&out);
    RtfTokenizer tokens(group);
    for (RtfToken t = tokens.Next(); t.type != RtfToken::End && t.type != RtfToken::Error; t = tokens.Next()) {
        if (t.type == RtfToken::ControlWord && t.hasParam)
            e.Word(t.data, change(t.data, t.param));
        else
            e.Token(t);
    }
    return out;
}

// Every parameter of a word in a group.
QList<qint32> parameters(const QByteArray &group, std::string_view word)
{
    QList<qint32> values;
    RtfTokenizer tokens(group);
    for (RtfToken t = tokens.Next(); t.type != RtfToken::End && t.type != RtfToken::Error; t = tokens.Next()) {
        if (t.type == RtfToken::ControlWord && t.hasParam && t.data == word)
            values << t.param;
    }
    return values;
}

// The group's content without its opening words and closing brace: the
// entries, to be put into another table of the same kind.
QByteArray entries(const QByteArray &group, std::string_view name)
{
    const QByteArray head = QByteArray("{\\*\\") + QByteArray(name.data(), qsizetype(name.size()));
    if (!group.startsWith(head) || !group.endsWith('}'))
        return QByteArray();
    return group.mid(head.size(), group.size() - head.size() - 1);
}

} // namespace

void RtfListTables::Carry(RtfDocument &document, RtfDocument &fragment)
{
    const Span theirLists = findGroup(fragment.headerExtra, "listtable");
    const Span theirOverrides = findGroup(fragment.headerExtra, "listoverridetable");
    if (!theirOverrides.found())
        return;
    QByteArray lists = theirLists.found() ? fragment.headerExtra.mid(theirLists.start, theirLists.end - theirLists.start)
                                          : QByteArray();
    QByteArray overrides = fragment.headerExtra.mid(theirOverrides.start, theirOverrides.end - theirOverrides.start);

    const Span ourLists = findGroup(document.headerExtra, "listtable");
    const Span ourOverrides = findGroup(document.headerExtra, "listoverridetable");
    if (!ourOverrides.found()) {
        if (ourLists.found())
            return; // a table without its overrides: nothing sound to add to
        document.headerExtra.append(lists);
        document.headerExtra.append(overrides);
        return;
    }

    // Free numbers: list ids and override numbers above the document's own.
    const QByteArray ourListGroup =
        ourLists.found() ? document.headerExtra.mid(ourLists.start, ourLists.end - ourLists.start) : QByteArray();
    const QByteArray ourOverrideGroup = document.headerExtra.mid(ourOverrides.start, ourOverrides.end - ourOverrides.start);
    QSet<qint32> usedIds;
    for (qint32 id : parameters(ourListGroup, "listid") + parameters(ourOverrideGroup, "listid"))
        usedIds.insert(id);
    qint32 lastLs = 0;
    for (qint32 ls : parameters(ourOverrideGroup, "ls"))
        lastLs = std::max(lastLs, ls);
    QHash<qint32, qint32> newId;
    qint32 next = 1;
    for (qint32 id : parameters(lists, "listid") + parameters(overrides, "listid")) {
        if (newId.contains(id))
            continue;
        while (usedIds.contains(next))
            ++next;
        newId.insert(id, next);
        usedIds.insert(next);
    }
    QHash<qint32, qint32> newLs;
    for (qint32 ls : parameters(overrides, "ls")) {
        if (!newLs.contains(ls))
            newLs.insert(ls, ++lastLs);
    }
    const auto change = [&](std::string_view word, qint32 value) {
        if (word == "listid")
            return newId.value(value, value);
        if (word == "ls")
            return newLs.value(value, value);
        return value;
    };
    lists = rewrite(lists, change);
    overrides = rewrite(overrides, change);

    // Into the document's tables, before their closing braces; the later
    // one first, so the earlier one's place stays where it was found.
    QByteArray &header = document.headerExtra;
    header.insert(ourOverrides.end - 1, entries(overrides, "listoverridetable"));
    if (ourLists.found())
        header.insert(ourLists.end - 1, entries(lists, "listtable"));
    else
        header.insert(ourOverrides.start, lists);

    for (RtfParagraph &p : fragment.paragraphs) {
        if (p.format.extra.contains("\\ls"))
            p.format.extra = rewrite(p.format.extra, change);
        // Lists in text boxes, whose paragraphs are kept in their shapes,
        // and the older numbering group Word 97 writes beside \ls
        // ({\*\pn ...\ls1...}): a reader that takes the list from it must
        // find the same list, not the document's list of the old number.
        for (RtfInline &i : p.items) {
            if (i.kind == RtfInline::Raw && (i.RawRtf().startsWith("{\\shp") || i.RawRtf().startsWith("{\\*\\pn"))
                && i.RawRtf().contains("\\ls"))
                i.SetRawRtf(rewrite(i.RawRtf(), change));
        }
    }
}
