// Passwords hidden in texts that are shown or logged.
#include "desktop/errors/passwordmask.h"

#include <gtest/gtest.h>

namespace vt::desktop {
namespace {

TEST(PasswordMaskTest, PasswordValuesBecomeStars) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"a connection text keeps everything but the password",
         "host=127.0.0.1 port=5432 user=admin password=s3cret dbname=shop",
         "host=127.0.0.1 port=5432 user=admin password=*** dbname=shop"},
        {"the key in any letter case, blanks around the equals sign",
         "USER NAME=admin;PassWord = geheim;PATH=/x", "USER NAME=admin;PassWord = ***;PATH=/x"},
        {"a quoted value with blanks and an escaped quote", "password='a b\\'c' host=h",
         "password=*** host=h"},
        {"a colon after the key", "Password: hunter2", "Password: ***"},
        {"a password in an address", "postgresql://admin:s3cret@db.example/shop",
         "postgresql://admin:***@db.example/shop"},
        {"a text naming no password value is unchanged",
         "password authentication failed for user \"admin\"",
         "password authentication failed for user \"admin\""},
        {"several passwords", "password=a\r\nPASSWORD=b", "password=***\r\nPASSWORD=***"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskPasswords(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.name;
}

} // namespace
} // namespace vt::desktop
