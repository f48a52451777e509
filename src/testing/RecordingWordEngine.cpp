/*
 * Implements the test word engine and its scoped factory. Every command first goes through send,
 * which logs it, counts it by name and throws any scripted failure; only then does the command
 * answer from its queues. EditFind takes the next scripted find and moves the selection, and
 * EditFindFound and the position commands report that result. GetText reads the document text once
 * it is set and the queued texts otherwise; EditCopy fills the clipboard slot that pastes record.
 * ScopedRecordingWordEngine installs a factory whose handles forward every call to one shared
 * engine while counting created and live handles.
 */
#include "RecordingWordEngine.h"

namespace {
// WordBasic answers true as -1; callers must only test for not 0.
constexpr int WordBasicTrue = -1;
} // namespace

void RecordingWordEngine::AddFound(int start, int end)
{
    m_finds.push_back({true, start, end});
}

void RecordingWordEngine::AddNotFound()
{
    m_finds.push_back({false, 0, 0});
}

// Appends to any existing document text and queues finds after any already scripted. With headings
// "A" and "B" on an empty text the finds are 0..2 and 13..15: each heading takes its length plus
// one mark, and "Body text.\r" takes 11 characters.
void RecordingWordEngine::ScriptHeadings(const QStringList &headings)
{
    QString text = m_hasDocumentText ? m_documentText : QString();
    for (const QString &heading : headings) {
        const int start = int(text.size());
        text += heading + QLatin1Char('\r');
        AddFound(start, int(text.size()));
        // Body text between headings, so positions are not simply adjacent.
        text += QStringLiteral("Body text.\r");
    }
    SetDocumentText(text);
}

// A QMultiMap keeps every failure scripted for the same command, so one command can fail on
// several occurrences.
void RecordingWordEngine::FailOn(const QString &command, const QString &message, int occurrence)
{
    m_failures.insert(command, {message, occurrence});
}

// A command that was never sent answers 0.
int RecordingWordEngine::count(const QString &command) const
{
    return m_calls.value(command, 0);
}

// The command is logged and counted before the failure check, so a failing call still shows in
// commands() and count(). Null arguments log the bare name, while empty non-null arguments would
// log "Name()".
void RecordingWordEngine::send(const QString &name, const QString &arguments)
{
    m_log.append(arguments.isNull() ? name : name + QLatin1Char('(') + arguments + QLatin1Char(')'));
    const int call = ++m_calls[name];
    // Checks every failure scripted for this name. Occurrence 0 matches any call; otherwise only
    // the call whose 1-based count equals it matches, so FailOn(x, m, 2) throws on the second call
    // only.
    for (auto it = m_failures.constFind(name); it != m_failures.cend() && it.key() == name; ++it) {
        if (it->occurrence == 0 || it->occurrence == call)
            throw WordEngineError(it->message);
    }
}

void RecordingWordEngine::FileOpen(const QString &path) { send(QStringLiteral("FileOpen"), quoted(path)); }
void RecordingWordEngine::FileNew() { send(QStringLiteral("FileNew")); }
void RecordingWordEngine::FileSave() { send(QStringLiteral("FileSave")); }
void RecordingWordEngine::FileSaveAs(const QString &path) { send(QStringLiteral("FileSaveAs"), quoted(path)); }
void RecordingWordEngine::FileExit(int saveOption) { send(QStringLiteral("FileExit"), QString::number(saveOption)); }
void RecordingWordEngine::AppShow() { send(QStringLiteral("AppShow")); }
void RecordingWordEngine::StartOfDocument() { send(QStringLiteral("StartOfDocument")); }
void RecordingWordEngine::EndOfLine() { send(QStringLiteral("EndOfLine")); }
void RecordingWordEngine::LineDown() { send(QStringLiteral("LineDown")); }
void RecordingWordEngine::EditFindClearFormatting() { send(QStringLiteral("EditFindClearFormatting")); }
void RecordingWordEngine::EditFindStyle(const QString &styleName) { send(QStringLiteral("EditFindStyle"), quoted(styleName)); }

void RecordingWordEngine::EditFind()
{
    send(QStringLiteral("EditFind"));
    // With no scripted find left, nothing is found and the selection keeps its last value.
    if (m_finds.empty()) {
        m_lastFound = false;
        return;
    }
    const Find find = m_finds.front();
    m_finds.pop_front();
    m_lastFound = find.found;
    // A not-found entry leaves the selection where the previous find or SetSelection put it.
    if (find.found) {
        m_selStart = find.start;
        m_selEnd = find.end;
    }
}

int RecordingWordEngine::EditFindFound()
{
    send(QStringLiteral("EditFindFound"));
    // Answers about the most recent EditFind, or about none if no EditFind has been sent (false at
    // first).
    return m_lastFound ? WordBasicTrue : 0;
}

int RecordingWordEngine::GetSelStartPos()
{
    send(QStringLiteral("GetSelStartPos"));
    return m_selStart;
}

int RecordingWordEngine::GetSelEndPos()
{
    send(QStringLiteral("GetSelEndPos"));
    return m_selEnd;
}

QString RecordingWordEngine::GetText(int start, int end)
{
    send(QStringLiteral("GetText"), QString::number(start) + QStringLiteral(", ") + QString::number(end));
    if (m_hasDocumentText) {
        // Both ends are clamped into the text and the end never falls below the start. With a
        // 10-character text, GetText(8, 20) gives characters 8..10 and GetText(5, 2) gives an
        // empty string.
        const int from = qBound(0, start, int(m_documentText.size()));
        const int to = qBound(from, end, int(m_documentText.size()));
        return m_documentText.mid(from, to - from);
    }
    // Queued texts are used only while no document text has been set.
    if (m_texts.empty())
        return QString();
    const QString text = m_texts.front();
    m_texts.pop_front();
    return text;
}

void RecordingWordEngine::EditCopy()
{
    send(QStringLiteral("EditCopy"));
    // Once the queue is empty, every call puts the default copy.
    if (m_copies.empty()) {
        SetClipboardRtf(m_defaultCopy);
        return;
    }
    SetClipboardRtf(m_copies.front());
    m_copies.pop_front();
}

void RecordingWordEngine::EditPaste()
{
    send(QStringLiteral("EditPaste"));
    // The clipboard slot is captured as it is at paste time. Recording comes after send, so a
    // paste scripted to fail is missing from pastes().
    m_pastes.append({QStringLiteral("EditPaste"), ClipboardRtf()});
}

void RecordingWordEngine::EditPasteSpecial()
{
    send(QStringLiteral("EditPasteSpecial"));
    m_pastes.append({QStringLiteral("EditPasteSpecial"), ClipboardRtf()});
}

void RecordingWordEngine::InsertPicture(const QString &path) { send(QStringLiteral("InsertPicture"), quoted(path)); }
void RecordingWordEngine::InsertFile(const QString &path) { send(QStringLiteral("InsertFile"), quoted(path)); }
void RecordingWordEngine::FormShading() { send(QStringLiteral("FormShading")); }
void RecordingWordEngine::CheckBoxFormField() { send(QStringLiteral("CheckBoxFormField")); }

// The product of the scoped factory: forwards everything to the one
// recording engine, so what several engines were sent lands in one log.
class ScopedRecordingWordEngine::Handle : public WordEngine
{
public:
    // Creating and destroying handles keeps the owner's alive() count.
    explicit Handle(ScopedRecordingWordEngine &owner) : m_owner(owner) { ++m_owner.m_alive; }
    ~Handle() override { --m_owner.m_alive; }

    void FileOpen(const QString &path) override { e().FileOpen(path); }
    void FileNew() override { e().FileNew(); }
    void FileSave() override { e().FileSave(); }
    void FileSaveAs(const QString &path) override { e().FileSaveAs(path); }
    void FileExit(int saveOption) override { e().FileExit(saveOption); }
    void AppShow() override { e().AppShow(); }
    void StartOfDocument() override { e().StartOfDocument(); }
    void EndOfLine() override { e().EndOfLine(); }
    void LineDown() override { e().LineDown(); }
    void EditFindClearFormatting() override { e().EditFindClearFormatting(); }
    void EditFindStyle(const QString &styleName) override { e().EditFindStyle(styleName); }
    void EditFind() override { e().EditFind(); }
    int EditFindFound() override { return e().EditFindFound(); }
    int GetSelStartPos() override { return e().GetSelStartPos(); }
    int GetSelEndPos() override { return e().GetSelEndPos(); }
    QString GetText(int start, int end) override { return e().GetText(start, end); }
    void EditCopy() override { e().EditCopy(); }
    void EditPaste() override { e().EditPaste(); }
    void EditPasteSpecial() override { e().EditPasteSpecial(); }
    void InsertPicture(const QString &path) override { e().InsertPicture(path); }
    void InsertFile(const QString &path) override { e().InsertFile(path); }
    void FormShading() override { e().FormShading(); }
    void CheckBoxFormField() override { e().CheckBoxFormField(); }
    // Reads the shared engine directly because e() is not const.
    QByteArray ClipboardRtf() const override { return m_owner.engine.ClipboardRtf(); }
    void SetClipboardRtf(const QByteArray &rtf) override { e().SetClipboardRtf(rtf); }
    void SetClipboardFragment(std::shared_ptr<const RtfDocument> document, std::function<QByteArray()> rtf) override
    {
        e().SetClipboardFragment(std::move(document), std::move(rtf));
    }

private:
    RecordingWordEngine &e() { return m_owner.engine; }
    ScopedRecordingWordEngine &m_owner;
};

ScopedRecordingWordEngine::ScopedRecordingWordEngine()
{
    // The previous factory is kept for the destructor to reinstall. A scripted create failure
    // throws before counting, so created() counts only engines actually handed out.
    m_previous = WordEngine::InstallFactory([this]() -> std::unique_ptr<WordEngine> {
        if (!m_createFailure.isEmpty())
            throw WordEngineError(m_createFailure);
        ++m_created;
        return std::make_unique<Handle>(*this);
    });
}

ScopedRecordingWordEngine::~ScopedRecordingWordEngine()
{
    WordEngine::InstallFactory(std::move(m_previous));
}
