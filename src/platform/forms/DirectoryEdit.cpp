/*
 * Pairs a line edit with a browse button in a row without margins. The field holds the folder
 * text, and Browse asks the current PromptService for an existing folder.
 */
#include "DirectoryEdit.h"
#include "platform/forms/CommandBoundary.h"

#include "platform/PromptService.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

DirectoryEdit::DirectoryEdit(QWidget *parent)
    : QWidget(parent),
      m_edit(new QLineEdit(this)),
      m_browse(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit);
    layout->addWidget(m_browse);
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(QStringLiteral("Browse for a folder"));
    // Connected through CommandBoundary, so an exception from the folder prompt is shown as an
    // error box and does not escape into Qt's event code.
    CommandBoundary::Connect(m_browse, &QToolButton::clicked, this, &DirectoryEdit::Browse);
    // Focus given to this widget goes to the line edit.
    setFocusProxy(m_edit);
}

QString DirectoryEdit::text() const
{
    return m_edit->text();
}

void DirectoryEdit::setText(const QString &text)
{
    m_edit->setText(text);
}

void DirectoryEdit::Browse()
{
    const QString chosen = PromptService::Current().ExistingDirectory(this, QStringLiteral("Select Directory"), text());
    // An empty answer leaves the field unchanged.
    if (!chosen.isEmpty())
        setText(chosen);
}
