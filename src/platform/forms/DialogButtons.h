#pragma once

class QHBoxLayout;
class QPushButton;
class QWidget;

// The OK, Cancel and Help buttons most dialogs end with: OK is the default
// button, and each carries the object name the dialog's tests find it by.
class DialogButtons
{
public:
    // Makes the three buttons and returns the row that holds them at the
    // right, for the dialog to put at its foot.
    static QHBoxLayout *Create(QWidget *dialog, QPushButton *&ok, QPushButton *&cancel, QPushButton *&help);
};
