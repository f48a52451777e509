#pragma once

#include "WordEngineError.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class RtfDocument;

// The engine's commands, declared once for the interface and for each
// engine that carries them out: RD_WORD_ENGINE_COMMANDS(virtual, = 0) in the
// interface, RD_WORD_ENGINE_COMMANDS(, override) in an engine.
#define RD_WORD_ENGINE_COMMANDS(lead, tail)                                                                  \
    /* Documents. */                                                                                         \
    lead void FileOpen(const QString &path) tail;   /* that document open and current */                     \
    lead void FileNew() tail;                       /* a new empty document, current */                      \
    lead void FileSave() tail;                      /* the current document saved under its name */          \
    lead void FileSaveAs(const QString &path) tail; /* the current document saved under the path */          \
    lead void FileExit(int saveOption) tail;        /* the engine ends; 2 saves nothing */                   \
    lead void AppShow() tail;                       /* the document shown to the user */                     \
    /* Moving the insertion point. */                                                                        \
    lead void StartOfDocument() tail;                                                                        \
    lead void EndOfLine() tail;                                                                              \
    lead void LineDown() tail;                                                                               \
    /* Finding paragraphs by style. */                                                                       \
    lead void EditFindClearFormatting() tail;                                                                \
    lead void EditFindStyle(const QString &styleName) tail; /* throws when the document has no such style */ \
    lead void EditFind() tail;                     /* selects the next match after the selection */          \
    lead int EditFindFound() tail;                 /* not 0 when the last find matched */                    \
    lead int GetSelStartPos() tail;                                                                          \
    lead int GetSelEndPos() tail;                                                                            \
    lead QString GetText(int start, int end) tail; /* "GetText$": the text between two positions */          \
    /* Clipboard and insertions. */                                                                          \
    lead void EditCopy() tail;         /* the selection into the clipboard slot as RTF */                    \
    lead void EditPaste() tail;        /* the slot's rich text inserted at the selection */                  \
    lead void EditPasteSpecial() tail; /* the slot's RTF inserted as formatted text */                       \
    lead void InsertPicture(const QString &path) tail;                                                       \
    lead void InsertFile(const QString &path) tail;                                                          \
    lead void FormShading() tail;                                                                            \
    lead void CheckBoxFormField() tail;

// The word processor the report outputs and the template keyword check
// drive: exactly the commands they send, one member each. Every command
// either does its work or throws WordEngineError; nothing fails silently.
//
// Rich text passes between the program and the engine through the engine's
// own clipboard slot for "Rich Text Format" data, never through the user's
// system clipboard: EditCopy fills it, EditPaste and EditPasteSpecial insert
// it, and the program reads and replaces it in between.
class WordEngine
{
public:
    // Argument of FileExit: quit without saving and without asking.
    static constexpr int DoNotSaveChanges = 2;

    using Factory = std::function<std::unique_ptr<WordEngine>()>;

    virtual ~WordEngine() = default;

    RD_WORD_ENGINE_COMMANDS(virtual, = 0)

    // The clipboard slot; an empty array means no "Rich Text Format" data.
    // Setting the RTF drops a fragment the slot held.
    virtual QByteArray ClipboardRtf() const;
    virtual void SetClipboardRtf(const QByteArray &rtf);
    // Puts a fragment already read into the slot: `document` is what `rtf`
    // reads as, so an engine that holds documents pastes it without reading
    // the RTF again. The RTF is only written, by `rtf`, when the slot's RTF
    // is asked for.
    virtual void SetClipboardFragment(std::shared_ptr<const RtfDocument> document, std::function<QByteArray()> rtf);
    // The fragment the slot holds, or null when it holds RTF only.
    const std::shared_ptr<const RtfDocument> &ClipboardFragment() const { return m_clipboardDocument; }

    // A new engine from the installed factory. Throws WordEngineError when
    // none is installed or the factory fails, as creating the automation
    // object could fail.
    static std::unique_ptr<WordEngine> Create();
    // Installs a factory (an empty one uninstalls); returns the previous one.
    static Factory InstallFactory(Factory factory);

protected:
    // Written from m_clipboardWriter on first request.
    mutable QByteArray m_clipboardRtf;
    mutable std::function<QByteArray()> m_clipboardWriter;
    std::shared_ptr<const RtfDocument> m_clipboardDocument;
};

// Installs a factory for the lifetime of the guard (tests, and the program
// while it runs).
class ScopedWordEngineFactory
{
public:
    explicit ScopedWordEngineFactory(WordEngine::Factory factory)
        : m_previous(WordEngine::InstallFactory(std::move(factory))) {}
    ~ScopedWordEngineFactory() { WordEngine::InstallFactory(std::move(m_previous)); }
    ScopedWordEngineFactory(const ScopedWordEngineFactory &) = delete;
    ScopedWordEngineFactory &operator=(const ScopedWordEngineFactory &) = delete;

private:
    WordEngine::Factory m_previous;
};
