#pragma once

#include "WordEngineError.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class RtfDocument;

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

    // Documents.
    virtual void FileOpen(const QString &path) = 0;    // that document open and current
    virtual void FileNew() = 0;                        // a new empty document, current
    virtual void FileSave() = 0;                       // the current document saved under its name
    virtual void FileSaveAs(const QString &path) = 0;  // the current document saved under the path
    virtual void FileExit(int saveOption) = 0;         // the engine ends; 2 saves nothing
    virtual void AppShow() = 0;                        // the document shown to the user

    // Moving the insertion point.
    virtual void StartOfDocument() = 0;
    virtual void EndOfLine() = 0;
    virtual void LineDown() = 0;

    // Finding paragraphs by style.
    virtual void EditFindClearFormatting() = 0;
    virtual void EditFindStyle(const QString &styleName) = 0; // throws when the document has no such style
    virtual void EditFind() = 0;                    // selects the next match after the selection
    virtual int EditFindFound() = 0;                // not 0 when the last find matched
    virtual int GetSelStartPos() = 0;
    virtual int GetSelEndPos() = 0;
    virtual QString GetText(int start, int end) = 0; // "GetText$": the text between two positions

    // Clipboard and insertions.
    virtual void EditCopy() = 0;          // the selection into the clipboard slot as RTF
    virtual void EditPaste() = 0;         // the slot's rich text inserted at the selection
    virtual void EditPasteSpecial() = 0;  // the slot's RTF inserted as formatted text
    virtual void InsertPicture(const QString &path) = 0;
    virtual void InsertFile(const QString &path) = 0;
    virtual void FormShading() = 0;
    virtual void CheckBoxFormField() = 0;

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
