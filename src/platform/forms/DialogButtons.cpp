/*
 * Builds the three buttons with the dialog as their parent and hands them back through the
 * reference arguments. They sit in a new row that has no parent until the dialog adds it to a
 * layout.
 */
#include "DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout *DialogButtons::Create(QWidget *dialog, QPushButton *&ok, QPushButton *&cancel, QPushButton *&help)
{
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    help = new QPushButton(QStringLiteral("Help"), dialog);
    help->setObjectName(QStringLiteral("HelpBtn"));
    auto *row = new QHBoxLayout;
    // The stretch takes up the free width on the left, which pushes the buttons to the right edge.
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    return row;
}
