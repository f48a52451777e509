#pragma once

#include <QPointer>
#include <QToolBar>

class QAction;
class RichTextEdit;

// The rich-text tool bar of the report-text editor: bold, italic, underline,
// superscript, subscript, undo, select all, cut, copy and paste, acting on
// the editor it is bound to and following its caret and selection.
class RichTextToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit RichTextToolBar(QWidget *parent = nullptr);

    void SetEditor(RichTextEdit *editor);
    RichTextEdit *Editor() const { return m_editor; }

    QAction *BoldAction() const { return m_bold; }
    QAction *ItalicAction() const { return m_italic; }
    QAction *UnderlineAction() const { return m_underline; }
    QAction *SuperscriptAction() const { return m_super; }
    QAction *SubscriptAction() const { return m_sub; }
    QAction *UndoAction() const { return m_undo; }
    QAction *SelectAllAction() const { return m_selectAll; }
    QAction *CutAction() const { return m_cut; }
    QAction *CopyAction() const { return m_copy; }
    QAction *PasteAction() const { return m_paste; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addButton(const QString &name, const QString &text, const QString &icon, const QString &hint,
                       bool checkable);
    void updateStates();

    QPointer<RichTextEdit> m_editor;
    QList<QMetaObject::Connection> m_connections;
    QAction *m_bold;
    QAction *m_italic;
    QAction *m_underline;
    QAction *m_super;
    QAction *m_sub;
    QAction *m_undo;
    QAction *m_selectAll;
    QAction *m_cut;
    QAction *m_copy;
    QAction *m_paste;
};
