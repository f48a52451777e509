#include "app/WebAddress.h"

#include <gtest/gtest.h>

TEST(WebAddress, OnlyWebPagesAreBrowsable)
{
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"http://www.epa.gov/enviro/", "http://www.epa.gov/enviro/"},
        {"https://example.org/a?b=1,2", "https://example.org/a?b=1,2"},
        {" www.usgs.gov ", "http://www.usgs.gov"},
        {"HTTP://Example.org/", "http://example.org/"},
        {"", ""},
        {"file:///etc/passwd", ""},
        {"/etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"mailto:someone@example.org", ""},
        {"ftp://example.org/", ""},
        {"http://", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WebAddress::Browsable(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected)) << c.text;
}
