#pragma once

#include "documents/WordEngine.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <deque>

// A word engine for tests: it records every command it is sent, with its
// arguments, and answers from what the test scripted. The log holds one
// entry per command, written as the command name alone when it takes no
// arguments and with its arguments otherwise, texts in double quotes:
//   FileOpen("C:\Reports\Site.doc")   FileNew   EditFindStyle("Phase 1 ESA")
//   GetText(10, 28)   FileExit(2)   InsertPicture("/photos/tank1.jpg")
// A command scripted to fail is recorded too (it was sent) and then throws.
class RecordingWordEngine : public WordEngine
{
public:
    struct Paste {
        QString command;   // "EditPaste" or "EditPasteSpecial"
        QByteArray rtf;    // the clipboard slot at that moment
    };

    RecordingWordEngine() = default;

    // --- scripting ---
    // The next EditFind finds a match and selects start..end. Finds beyond
    // the scripted ones find nothing and leave the selection as it is.
    void AddFound(int start, int end);
    // The next EditFind finds nothing.
    void AddNotFound();
    // Scripts a document whose paragraphs in the section header style are
    // the given texts: the document text holds each heading followed by its
    // paragraph mark ("\r"), every heading is found in turn with the mark
    // included in the selection, and GetText reads from the document text.
    void ScriptHeadings(const QStringList &headings);
    // GetText answers from this text (characters start..end) once it is set.
    void SetDocumentText(const QString &text) { m_documentText = text; m_hasDocumentText = true; }
    // Without a document text, each GetText answers the next queued text
    // (then the empty text).
    void AddText(const QString &text) { m_texts.push_back(text); }
    // The selection the position commands report until a find moves it.
    void SetSelection(int start, int end) { m_selStart = start; m_selEnd = end; }
    // What the next EditCopy puts into the clipboard slot; once the queue is
    // empty every EditCopy puts the default copy (empty at first: no RTF).
    void AddCopyRtf(const QByteArray &rtf) { m_copies.push_back(rtf); }
    void SetDefaultCopyRtf(const QByteArray &rtf) { m_defaultCopy = rtf; }
    // The command (by name, e.g. "EditFindStyle") throws WordEngineError with
    // the message: on its n-th call (1-based), or on every call when n is 0.
    void FailOn(const QString &command, const QString &message, int occurrence = 0);

    // --- what happened ---
    const QStringList &commands() const { return m_log; }
    // How often the command (by name) was sent.
    int count(const QString &command) const;
    // The clipboard slot at every paste that succeeded, in order.
    const QList<Paste> &pastes() const { return m_pastes; }
    void clearLog() { m_log.clear(); m_pastes.clear(); m_calls.clear(); }

    // --- the engine ---
    RD_WORD_ENGINE_COMMANDS(, override)

private:
    struct Find {
        bool found;
        int start;
        int end;
    };
    struct Failure {
        QString message;
        int occurrence;
    };

    // Records the command and throws when it is scripted to fail now.
    void send(const QString &name, const QString &arguments = QString());
    static QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

    QStringList m_log;
    QList<Paste> m_pastes;
    QMap<QString, int> m_calls;
    QMultiMap<QString, Failure> m_failures;

    std::deque<Find> m_finds;
    bool m_lastFound = false;
    int m_selStart = 0;
    int m_selEnd = 0;
    QString m_documentText;
    bool m_hasDocumentText = false;
    std::deque<QString> m_texts;
    std::deque<QByteArray> m_copies;
    QByteArray m_defaultCopy;
};

// Installs, for the lifetime of the guard, a factory whose every product
// sends its commands to the one recording engine `engine`, so a test reads
// the commands of every engine the code under test created and released.
class ScopedRecordingWordEngine
{
public:
    ScopedRecordingWordEngine();
    ~ScopedRecordingWordEngine();
    ScopedRecordingWordEngine(const ScopedRecordingWordEngine &) = delete;
    ScopedRecordingWordEngine &operator=(const ScopedRecordingWordEngine &) = delete;

    RecordingWordEngine engine;

    // Engines created so far, and how many of them are still alive.
    int created() const { return m_created; }
    int alive() const { return m_alive; }
    // Every later Create throws WordEngineError with the message (a word
    // processor that cannot be started); an empty message lifts that.
    void FailCreate(const QString &message) { m_createFailure = message; }

private:
    class Handle;
    int m_created = 0;
    int m_alive = 0;
    QString m_createFailure;
    WordEngine::Factory m_previous;
};
