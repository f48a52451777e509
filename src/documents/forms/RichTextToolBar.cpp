/*
 * Builds a tool bar whose ten actions drive a bound RichTextEdit and mirror its state. The
 * constructor creates the buttons through addButton and routes each trigger to the editor through
 * CommandBoundary; with no editor bound, a trigger does nothing. SetEditor swaps the binding: it
 * drops the previous editor's connections and event filter, then hooks the new editor's caret,
 * selection, undo, text and read-only changes to updateStates. updateStates enables actions by
 * editability and selection, and checks the format buttons from the editor's current character
 * attributes.
 */
#include "RichTextToolBar.h"
#include "platform/forms/CommandBoundary.h"

#include "RichTextEdit.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QTextDocument>

RichTextToolBar::RichTextToolBar(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("RichTextToolBar"));
    m_bold = addButton(QStringLiteral("BoldButton"), tr("B"), QStringLiteral("format-text-bold"), tr("Bold"), true);
    m_italic = addButton(QStringLiteral("ItalicButton"), tr("I"), QStringLiteral("format-text-italic"), tr("Italic"), true);
    m_underline = addButton(QStringLiteral("UnderlineButton"), tr("U"), QStringLiteral("format-text-underline"),
                            tr("Underline"), true);
    m_super = addButton(QStringLiteral("SuperscriptButton"), tr("x\u00B2"), QStringLiteral("format-text-superscript"),
                        tr("Superscript"), true);
    m_sub = addButton(QStringLiteral("SubscriptButton"), tr("x\u2082"), QStringLiteral("format-text-subscript"),
                      tr("Subscript"), true);
    addSeparator();
    m_undo = addButton(QStringLiteral("UndoButton"), tr("Undo"), QStringLiteral("edit-undo"), tr("Undo"), false);
    m_selectAll = addButton(QStringLiteral("SelectAllButton"), tr("Select All"), QStringLiteral("edit-select-all"),
                            tr("Select all"), false);
    addSeparator();
    m_cut = addButton(QStringLiteral("CutButton"), tr("Cut"), QStringLiteral("edit-cut"), tr("Cut"), false);
    m_copy = addButton(QStringLiteral("CopyButton"), tr("Copy"), QStringLiteral("edit-copy"), tr("Copy"), false);
    m_paste = addButton(QStringLiteral("PasteButton"), tr("Paste"), QStringLiteral("edit-paste"), tr("Paste"), false);

    // A checkable action passes its new checked state as `on`, so the toggled button state becomes
    // the attribute value the editor sets on the selection or at the caret.
    CommandBoundary::Connect(m_bold, &QAction::triggered, this, [this](bool on) { if (m_editor) m_editor->SetBold(on); });
    CommandBoundary::Connect(m_italic, &QAction::triggered, this, [this](bool on) { if (m_editor) m_editor->SetItalic(on); });
    CommandBoundary::Connect(m_underline, &QAction::triggered, this, [this](bool on) { if (m_editor) m_editor->SetUnderline(on); });
    CommandBoundary::Connect(m_super, &QAction::triggered, this, [this](bool on) { if (m_editor) m_editor->SetSuperscript(on); });
    CommandBoundary::Connect(m_sub, &QAction::triggered, this, [this](bool on) { if (m_editor) m_editor->SetSubscript(on); });
    CommandBoundary::Connect(m_undo, &QAction::triggered, this, [this] { if (m_editor) m_editor->undo(); });
    CommandBoundary::Connect(m_selectAll, &QAction::triggered, this, [this] { if (m_editor) m_editor->SelectAll(); });
    CommandBoundary::Connect(m_cut, &QAction::triggered, this, [this] { if (m_editor) m_editor->cut(); });
    CommandBoundary::Connect(m_copy, &QAction::triggered, this, [this] { if (m_editor) m_editor->copy(); });
    CommandBoundary::Connect(m_paste, &QAction::triggered, this, [this] { if (m_editor) m_editor->paste(); });
    // Every action works on the editor; keep the focus there.
    for (QAction *a : actions())
        CommandBoundary::Connect(a, &QAction::triggered, this, [this] { if (m_editor) m_editor->setFocus(); });
    // No editor is bound yet, so this leaves every action disabled and every format button
    // unchecked.
    updateStates();
}

QAction *RichTextToolBar::addButton(const QString &name, const QString &text, const QString &icon,
                                    const QString &hint, bool checkable)
{
    // The theme icon may be missing; the short text label is then what the button shows.
    QAction *a = addAction(QIcon::fromTheme(icon), text);
    a->setObjectName(name);
    a->setToolTip(hint);
    // Only the five format buttons are created checkable; the edit commands pass false.
    a->setCheckable(checkable);
    return a;
}

void RichTextToolBar::SetEditor(RichTextEdit *editor)
{
    // The old editor's connections go first so its signals can no longer refresh this bar; binding
    // the same editor again therefore does not double the connections.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (m_editor)
        m_editor->removeEventFilter(this);
    m_editor = editor;
    if (editor) {
        editor->installEventFilter(this); // read-only changes come as an event only
        auto update = [this] { updateStates(); };
        // Any of these changes can alter the checked attributes or the enabled commands, so each
        // one triggers a full refresh.
        m_connections << connect(editor, &QTextEdit::currentCharFormatChanged, this, update)
                      << connect(editor, &QTextEdit::selectionChanged, this, update)
                      << connect(editor, &QTextEdit::cursorPositionChanged, this, update)
                      << connect(editor, &QTextEdit::undoAvailable, this, update)
                      << connect(editor, &QTextEdit::textChanged, this, update)
                      << connect(editor, &QObject::destroyed, this, [this] {
                             // The pointer is cleared before the refresh so that updateStates sees
                             // no editor while the editor is being destroyed.
                             m_editor = nullptr;
                             updateStates();
                         });
    }
    // The refresh runs at once so the buttons match the new editor, or the lack of one, before any
    // editor signal arrives.
    updateStates();
}

bool RichTextToolBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::ReadOnlyChange)
        updateStates();
    // The event is only observed, never consumed, so the editor still handles its read-only
    // change.
    return QToolBar::eventFilter(watched, event);
}

void RichTextToolBar::updateStates()
{
    RichTextEdit *e = m_editor;
    const bool editable = e && !e->isReadOnly();
    for (QAction *a : {m_bold, m_italic, m_underline, m_super, m_sub, m_cut, m_paste})
        a->setEnabled(editable);
    // `e` is dereferenced only when `editable` holds, which implies a bound editor. For example, a
    // read-only editor with a selection gets Copy and Select All enabled, while Cut, Paste, Undo
    // and the format buttons are disabled.
    m_undo->setEnabled(editable && e->document()->isUndoAvailable());
    m_selectAll->setEnabled(e != nullptr);
    m_copy->setEnabled(e && e->textCursor().hasSelection());
    m_cut->setEnabled(editable && e->textCursor().hasSelection());
    // Checked states come from the editor even when it is read-only, so the bar still shows the
    // formatting at the caret.
    m_bold->setChecked(e && e->Bold());
    m_italic->setChecked(e && e->Italic());
    m_underline->setChecked(e && e->Underline());
    m_super->setChecked(e && e->Superscript());
    m_sub->setChecked(e && e->Subscript());
}
