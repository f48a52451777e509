#pragma once

#include <QString>

// Web resource addresses are typed by the user and handed to the desktop's
// opener; only web pages go there, never files or other schemes.
class WebAddress
{
public:
    // The address to open: http or https, a bare host name getting
    // "http://". Empty when the text is not a web address.
    static QString Browsable(const QString &text);
};
