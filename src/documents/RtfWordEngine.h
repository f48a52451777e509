#pragma once

#include "RtfDocument.h"
#include "RtfPositionIndex.h"
#include "WordEngine.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class LibreOfficeConverter;

// The program's own word processor: it holds one RTF document in memory and
// carries out the word engine's commands on it, with no outside program but
// LibreOffice for reading Word and OpenDocument files.
//
// Positions count the body's characters: a paragraph mark counts one, a
// picture or a check box one, text one per UTF-16 unit. The document always
// holds at least one paragraph, so every position up to its length is a
// place to insert at.
//
// Documents are written as RTF whatever the file's extension (a word
// processor recognises RTF by its content), always through a temporary file
// renamed over the target. A Word or OpenDocument file is converted when it
// is opened and never written back over: FileSave refuses such a document
// (and one read from plain text), FileSaveAs writes RTF wherever asked.
class RtfWordEngine : public WordEngine
{
public:
    // Shows a file to the user with the desktop's application for it; false
    // when that could not be done.
    using Opener = std::function<bool(const QUrl &)>;

    // opener: what AppShow uses; empty gives QDesktopServices::openUrl.
    explicit RtfWordEngine(Opener opener = Opener());
    ~RtfWordEngine() override;
    RtfWordEngine(const RtfWordEngine &) = delete;
    RtfWordEngine &operator=(const RtfWordEngine &) = delete;

    // Makes WordEngine::Create() build RtfWordEngines (with that opener);
    // called once at program start.
    static void InstallAsDefault(Opener opener = Opener());

    // The converter for Word and OpenDocument files. Unless one is set, every
    // engine of the process shares one (LibreOffice is slow to start with a
    // new profile).
    void SetConverter(std::shared_ptr<LibreOfficeConverter> converter) { m_converter = std::move(converter); }

    // Reads clipboard rich text as a paste does: up to a terminating zero,
    // leniently, never past the fragment's own end. Throws WordEngineError
    // (its message starting with `command`) when there is nothing to read.
    static RtfDocument ReadClipboardRtf(QByteArray rtf, const char *command);

    // --- state, for callers and tests that look ---
    bool HasDocument() const { return m_document.has_value(); }
    // The current document; throws WordEngineError when none is open.
    const RtfDocument &Document() const;
    // The file the document is saved under; empty for a new document.
    QString FilePath() const { return m_path; }
    bool IsModified() const { return m_modified; }
    // Width in twips of the text area of the document's pages: page width
    // minus left and right margins, 6.5 inches unless the document says.
    static int TextWidth(const RtfDocument &document);

    // The document as FileOpen leaves it after reading the RTF file at path,
    // from a document already read: a caller starting many runs from one
    // template reads it once (FileOpen in one engine, then its Document()).
    void OpenDocument(RtfDocument document, const QString &path);

    // --- the engine ---
    RD_WORD_ENGINE_COMMANDS(, override)

private:
    enum class Origin { New, Rtf, Converted, Text };

    RtfDocument &document();
    void requireRunning() const;
    LibreOfficeConverter *converter();
    // Removes a non-empty selection; the insertion point is then its start.
    void deleteSelection();
    // Inserts the fragment at the insertion point (replacing a selection)
    // and leaves the insertion point after it. The fragment is fitted to
    // its place and its paragraphs move in: a caller done with its own
    // moves it in, saving a copy.
    void insertFragment(RtfDocument fragment);
    // Whether an attachment inserted now follows a text just pasted that
    // ended its paragraph: it then takes a line of its own.
    bool afterPastedText();
    // Inserts a picture or a file's paragraphs after a pasted text.
    void insertPictureOnOwnLine(RtfDocument fragment);
    void insertFileOnOwnLine(RtfDocument file);
    // Makes `document`, opened from `path`, the engine's document, with the
    // insertion point at its start and nothing found or modified.
    void adopt(RtfDocument document, const QString &path, Origin origin);
    void pasteSlot(const char *command);
    // Inserts a pasted fragment and notes where a paste that ended its
    // paragraph left the insertion point.
    void pasteFragment(RtfDocument fragment);
    void clampSelection();
    // The paragraph holding a position: its index, start and length.
    struct Span {
        int index = 0;
        int start = 0;
        int length = 1;
    };
    Span spanAt(int position);
    int length();
    // Deletes the characters start..end (see the file's notes).
    void deleteRange(int start, int end);

    Opener m_opener;
    std::shared_ptr<LibreOfficeConverter> m_converter;
    std::optional<RtfDocument> m_document;
    RtfPositionIndex m_positions; // of m_document, kept through every edit
    QString m_path;
    Origin m_origin = Origin::New;
    bool m_modified = false;
    bool m_exited = false;
    int m_selStart = 0;
    int m_selEnd = 0;
    QString m_findStyle;
    bool m_found = false;
    // Where the last paste that ended its paragraph left the insertion
    // point (-1: the last edit was no such paste), and whether its last
    // line was empty (a marker's line the merge took the text out of).
    int m_pastedEnd = -1;
    bool m_pastedEmptyLine = false;
};
