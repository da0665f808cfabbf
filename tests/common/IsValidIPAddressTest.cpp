/*
 * Checks the dotted-quad address rule. Each row of a table goes through both the yes/no check and
 * the canonicalizing parse, and the two must agree. The numeric value and the text form are each
 * checked against one fixed address. A row's expected canonical text also serves as its verdict,
 * so no row can call a text valid and yet expect no text back.
 */
#include "common/IsValidIPAddress.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    // A non-null value is also the exact text CanonicalDottedQuad must return, so this one field
    // drives both checks in the test below.
    const char* canonical;  // nullptr: refused
    // Printed with each failure, so a broken row names the rule it covers.
    const char* why;
};

const Case kCases[] = {
    {"192.168.1.20", "192.168.1.20", "ordinary address"},
    {"0.0.0.0", "0.0.0.0", "all zero"},
    {"255.255.255.255", "255.255.255.255", "all 255"},
    {" 10.77.0.20 ", "10.77.0.20", "blanks around the whole text are trimmed"},
    {"010.77.0.020", "10.77.0.20", "leading zeros are read as decimal and dropped"},
    {"10.1.10.0.6", nullptr, "a fifth part is not dropped"},
    {"1 0.77.0.20", nullptr, "a blank inside a part"},
    {"10 .77.0.20", nullptr, "a blank before a dot"},
    {"255.255.25 5.0", nullptr, "a blank inside a mask's part"},
    {"10.0.0.1e2", nullptr, "an exponent"},
    {"1e1.0.0.1", nullptr, "an exponent in the first part"},
    {"10.0.0.&HA", nullptr, "a hexadecimal prefix"},
    {"10.77.0.20x", nullptr, "a trailing letter"},
    {"10.1.2.3.4", nullptr, "a fifth part that used to round away"},
    {"10.0.0.5.5", nullptr, "a fraction that used to round up"},
    {"+10.1.1.1", nullptr, "a sign"},
    {"192.168.1", nullptr, "three parts"},
    {"192.168.1.", nullptr, "empty fourth part"},
    {".168.1.2", nullptr, "empty first part"},
    {"10..1.2", nullptr, "two dots together"},
    {"192.168.256.1", nullptr, "octet above 255"},
    {"1.2.3.0255", nullptr, "four digits"},
    {"192.168.-1.1", nullptr, "negative octet"},
    {"", nullptr, "empty text"},
    {"99999999999.1.1.1", nullptr, "beyond 32 bits"},
};

TEST(AddressRule, OneParseDecidesTheCheckAndTheStoredText)
{
    for (const Case& c : kCases) {
        const QString text = QString::fromLatin1(c.text);
        // The boolean check must accept exactly the texts the parse turns into a canonical form,
        // neither more nor fewer.
        EXPECT_EQ(vl::IsValidIPAddress(text), c.canonical != nullptr) << c.text << ": " << c.why;
        const std::optional<QString> canonical = vl::CanonicalDottedQuad(text);
        // value_or turns a wrong refusal into a readable mismatch against a visible placeholder,
        // rather than an exception from value().
        if (c.canonical)
            EXPECT_EQ(canonical.value_or(QStringLiteral("(refused)")), QString::fromLatin1(c.canonical)) << c.text;
        else
            EXPECT_FALSE(canonical.has_value()) << c.text << ": " << c.why;
    }
}

TEST(AddressRule, ValueHasTheFirstOctetMostSignificant)
{
    // Each octet is one byte, taken in order from the top: 10, 77, 0 and 20 become 0x0A, 0x4D,
    // 0x00 and 0x14.
    EXPECT_EQ(vl::ParseDottedQuad(QStringLiteral("10.77.0.20")), 0x0A4D0014U);
    EXPECT_EQ(vl::DottedQuadText(0xC0A80114U), QStringLiteral("192.168.1.20"));
}

}  // namespace
