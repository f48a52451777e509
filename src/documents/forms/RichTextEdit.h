#pragma once

#include "documents/RtfDocument.h"

#include <QByteArray>
#include <QTextEdit>
#include <functional>

class QIODevice;

// The visible rich-text editor of the report texts (the question editor's
// report text, the survey window's report preview). It reads RTF or plain
// cp1252 text and writes RTF in the editor form of the stored texts:
// runs that start with \plain, paragraphs ended by \par and CR LF, merge
// fields as {\field{\*\fldinst{MERGEFIELD Name }}#display}.
//
// A merge field is one character in the editor: the caret steps over it, and
// deleting any of it deletes the whole field, so a field's display text is
// never partly removed. A text the user has not changed is given back with
// exactly the bytes it was loaded from.
class RichTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit RichTextEdit(QWidget *parent = nullptr);

    // RTF (read leniently), or cp1252 plain text when the bytes are not RTF.
    // False when the RTF cannot be read: the editor is then empty and
    // LoadError says why. Loading leaves the text unmodified.
    bool LoadFromBuffer(const QByteArray &bytes);
    QString LoadError() const { return m_loadError; }
    // Empties the editor; typing then gets the default font, Arial 11.
    void Clear();

    // What the editor saves: the loaded bytes while the text is unchanged,
    // no bytes for an empty text, else RTF in the editor form.
    QByteArray SaveToBuffer() const;
    bool SaveToStream(QIODevice &out) const;
    // The text as RTF: the loaded bytes when they were RTF and the text is
    // unchanged, else the editor form.
    QByteArray SaveRtf() const;
    // The text as plain cp1252 text: paragraphs end with CR LF, fields show
    // their display text.
    QByteArray SavePlainText() const;
    // The text as a document model.
    RtfDocument Document() const;

    // Inserts a merge field at the caret (replacing the selection), in the
    // current character attributes.
    void InputField(const QString &name, const QString &displayText);
    // Types text at the caret (replacing the selection); CR, LF and CR LF
    // start new paragraphs.
    void InputText(const QString &text);
    void SelectAll() { selectAll(); }
    // Sets every merge field's display text: from the callback, or by asking
    // MailMergeGetText for each field.
    void FastMergeText(const std::function<QString(const QString &name)> &value);
    void FastMergeText();

    // The current character attributes: of the selection, or what typing at
    // the caret gets. The setters apply to the selection when there is one.
    bool Bold() const;
    bool Italic() const;
    bool Underline() const;
    bool Superscript() const;
    bool Subscript() const;
    QString FontName() const;
    double FontSize() const; // points
    void SetBold(bool on);
    void SetItalic(bool on);
    void SetUnderline(bool on);
    void SetSuperscript(bool on);
    void SetSubscript(bool on);
    void SetFontName(const QString &family);
    void SetFontSize(double points);

Q_SIGNALS:
    // A merge field asks for its text; the receiver sets `contents`.
    void MailMergeGetText(const QString &name, QString *contents);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    // Ctrl+B, Ctrl+I and Ctrl+U switch bold, italic and underline as the tool buttons do.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void resetDocument();
    void insertDocument(const RtfDocument &fragment);
    void cleanCaretFormat();
    void mergeFormat(const QTextCharFormat &format);

    // The header tables (fonts, colours, styles) the text's formats refer to.
    RtfDocument m_header;
    QByteArray m_loaded;
    bool m_loadedRtf = false;
    QString m_loadError;
    bool m_cleaning = false;
};
