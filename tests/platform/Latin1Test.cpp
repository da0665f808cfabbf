/*
 * Checks the Latin-1 conversions: all 256 byte values map to characters and back unchanged, and
 * characters above 0xFF fail IsLatin1.
 */
#include "platform/Latin1.h"

#include <gtest/gtest.h>

namespace {

TEST(Latin1, EveryByteSurvivesTheRoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = vl::FromLatin1Bytes(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(vl::ToLatin1Bytes(text), all);
    EXPECT_TRUE(vl::IsLatin1(text));
}

TEST(Latin1, CharactersWithoutACodeBecomeQuestionMarks)
{
    // U+20AC has no Latin-1 code and becomes '?', while U+00E9 stays as byte 0xE9.
    const QString text = QStringLiteral("a\u20ACb\u00E9");
    EXPECT_FALSE(vl::IsLatin1(text));
    EXPECT_EQ(vl::ToLatin1Bytes(text), QByteArray("a?b\xE9"));
    EXPECT_EQ(vl::Latin1Code(QChar(0x0100)), '?');
    EXPECT_EQ(vl::Latin1Code(QChar(0xFF)), 0xFF);
}

}  // namespace
