#pragma once

class QPushButton;
class QWidget;

// The OK, Cancel and Help buttons most dialogs end with: OK is the default
// button, and each carries the object name the dialog's tests find it by.
class DialogButtons
{
public:
    static void Create(QWidget *dialog, QPushButton *&ok, QPushButton *&cancel, QPushButton *&help);
};
