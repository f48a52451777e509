#include "WebAddress.h"

#include "platform/ShellLinks.h"

#include <QUrl>

QString WebAddress::Browsable(const QString &text)
{
    // The shell layer decides what may be handed on at all; of that, web
    // resources take only web pages (no mail links).
    const QUrl url = ShellLinks::Accepted(text.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return url.toString();
}
