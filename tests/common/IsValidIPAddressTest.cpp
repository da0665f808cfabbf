#include "common/IsValidIPAddress.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    bool valid;
    const char* why;
};

const Case kCases[] = {
    {"192.168.1.20", true, "ordinary address"},
    {"0.0.0.0", true, "all zero"},
    {"255.255.255.255", true, "all 255"},
    {" 10 . 1 .2. 3 ", true, "blanks around parts are ignored"},
    {"10.1.2.3.4", true, "the text 3.4 after the third dot rounds to 3"},
    {"10.1.2.254.6", true, "the text 254.6 after the third dot rounds to 255"},
    {"10.1.2.255.5", false, "the text 255.5 after the third dot rounds to 256"},
    {"192.168.1", false, "two dots"},
    {"192.168.1.", false, "empty fourth part"},
    {".168.1.2", false, "empty first part"},
    {"192.168.256.1", false, "octet above 255"},
    {"192.168.-1.1", false, "negative octet"},
    {"1.2.x.4", false, "not a number"},
    {"", false, "empty text"},
    {"1.2.3.4.5.6", false, "fourth part with two dots"},
    {"99999999999.1.1.1", false, "beyond 32 bits"},
};

TEST(IsValidIPAddress, Table)
{
    for (const Case& c : kCases)
        EXPECT_EQ(vl::IsValidIPAddress(QString::fromLatin1(c.text)), c.valid) << c.text << ": " << c.why;
}

}  // namespace
