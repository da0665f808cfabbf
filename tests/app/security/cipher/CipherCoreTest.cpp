// The block cipher's core: the check values, and the tables after keying against OpenSSL's standard
// Blowfish given the derived key (each group of four cycled key bytes a, b, c, d becomes a, a|b,
// a|b|c, a|b|c|d).

#include "security/clsBlowfish.h"

#include <openssl/blowfish.h>

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <random>

namespace vl::test {
namespace {

using vl::app::clsBlowfish;

QString KeyText(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

quint64 Encrypt(const clsBlowfish& cipher, quint64 plain)
{
    auto L = static_cast<quint32>(plain >> 32);
    auto R = static_cast<quint32>(plain);
    cipher.EncryptBlock(L, R);
    return (quint64{L} << 32) | R;
}

quint64 Decrypt(const clsBlowfish& cipher, quint64 encrypted)
{
    auto L = static_cast<quint32>(encrypted >> 32);
    auto R = static_cast<quint32>(encrypted);
    cipher.DecryptBlock(L, R);
    return (quint64{L} << 32) | R;
}

// The standard key schedule's key for a key of this cipher: 72 bytes, the key cycled, each byte
// of a group of four ORed with the ones before it in the group.
QByteArray DerivedKey(const QByteArray& key)
{
    QByteArray derived(clsBlowfish::kMaxKeyBytes, '\0');
    if (key.isEmpty())
        return derived;
    for (int k = 0; k < clsBlowfish::kMaxKeyBytes; ++k) {
        const char byte = key[k % key.size()];
        derived[k] = static_cast<char>(k % 4 == 0 ? byte : (derived[k - 1] | byte));
    }
    return derived;
}

BF_KEY StandardSchedule(const QByteArray& key)
{
    BF_KEY schedule;
    BF_set_key(&schedule, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.constData()));
    return schedule;
}

::testing::AssertionResult SameTables(const clsBlowfish& cipher, const BF_KEY& standard)
{
    for (int i = 0; i < clsBlowfish::kPWords; ++i) {
        if (cipher.P(i) != standard.P[i])
            return ::testing::AssertionFailure() << "P[" << i << "] differs";
    }
    for (int box = 0; box < clsBlowfish::kSBoxes; ++box) {
        for (int e = 0; e < clsBlowfish::kSBoxWords; ++e) {
            if (cipher.S(box, e) != standard.S[box * clsBlowfish::kSBoxWords + e])
                return ::testing::AssertionFailure() << "S" << box << "[" << e << "] differs";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameTables(const clsBlowfish& a, const clsBlowfish& b)
{
    for (int i = 0; i < clsBlowfish::kPWords; ++i) {
        if (a.P(i) != b.P(i))
            return ::testing::AssertionFailure() << "P[" << i << "] differs";
    }
    for (int box = 0; box < clsBlowfish::kSBoxes; ++box) {
        for (int e = 0; e < clsBlowfish::kSBoxWords; ++e) {
            if (a.S(box, e) != b.S(box, e))
                return ::testing::AssertionFailure() << "S" << box << "[" << e << "] differs";
        }
    }
    return ::testing::AssertionSuccess();
}

struct BlockVector {
    const char* name;
    bool keyed;
    QByteArray key;
    quint64 plain;
    quint64 encrypted;
};

class BlockVectorTest : public ::testing::TestWithParam<BlockVector> {};

TEST_P(BlockVectorTest, EncryptsToTheCheckValueAndDecryptsBack)
{
    const BlockVector& v = GetParam();
    clsBlowfish cipher;
    if (v.keyed)
        cipher.set_key(KeyText(v.key));
    EXPECT_EQ(Encrypt(cipher, v.plain), v.encrypted);
    EXPECT_EQ(Decrypt(cipher, v.encrypted), v.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Cipher, BlockVectorTest,
    ::testing::Values(
        // Standard vectors whose key groups are bit-monotone, so the variant schedule agrees.
        BlockVector{"StandardZeroKeyZeroBlock", true, QByteArray::fromHex("0000000000000000"), 0x0000000000000000ULL, 0x4EF997456198DD78ULL},
        BlockVector{"StandardZeroKeyOnesBlock", true, QByteArray::fromHex("0000000000000000"), 0xFFFFFFFFFFFFFFFFULL, 0x014933E0CDAFF6E4ULL},
        BlockVector{"StandardOnesKey", true, QByteArray::fromHex("FFFFFFFFFFFFFFFF"), 0xFFFFFFFFFFFFFFFFULL, 0x51866FD5B85ECB8AULL},
        BlockVector{"StandardElevens", true, QByteArray::fromHex("1111111111111111"), 0x1111111111111111ULL, 0x2466DD878B963C9DULL},
        BlockVector{"StandardOnes", true, QByteArray::fromHex("0101010101010101"), 0x0123456789ABCDEFULL, 0xFA34EC4847B268B2ULL},
        BlockVector{"StandardMixed", true, QByteArray::fromHex("1F1F1F1F0E0E0E0E"), 0x0123456789ABCDEFULL, 0xA790795108EA3CAEULL},
        // Keys where the variant schedule differs from the standard one.
        BlockVector{"VariantThirty", true, QByteArray::fromHex("3000000000000000"), 0x1000000000000001ULL, 0x76CCAA940B9CB83AULL},
        BlockVector{"VariantCounting", true, QByteArray::fromHex("0123456789ABCDEF"), 0x1111111111111111ULL, 0x73438A5165886353ULL},
        BlockVector{"VariantHighBytes", true, QByteArray::fromHex("E0FEE0FEF1FEF1FE"), 0x0123456789ABCDEFULL, 0xA7D60979D7B36E5AULL},
        // Text keys and the unkeyed tables.
        BlockVector{"UnkeyedZero", false, {}, 0x0000000000000000ULL, 0x706D9FCC1792D23AULL},
        BlockVector{"UnkeyedCounting", false, {}, 0x0123456789ABCDEFULL, 0x738E078D4C8703A6ULL},
        BlockVector{"StoreKeyZero", true, "40261375", 0x0000000000000000ULL, 0x6FDFB403A34C01F3ULL},
        BlockVector{"StoreKeyCounting", true, "40261375", 0x0123456789ABCDEFULL, 0x8889CE979BBFDC83ULL},
        BlockVector{"StoreKeyOnes", true, "40261375", 0xFFFFFFFFFFFFFFFFULL, 0xA30C5A51C70CCF33ULL},
        BlockVector{"ThreeCharacters", true, "abc", 0x0000000000000000ULL, 0xE627530AB7F23350ULL},
        BlockVector{"TwoCharacters", true, "ab", 0x0000000000000000ULL, 0xEFE5FC6FED7B154EULL}),
    [](const ::testing::TestParamInfo<BlockVector>& row) { return std::string(row.param.name); });

TEST(CipherCore, StoreKeyGivesTheCheckTables)
{
    clsBlowfish cipher;
    cipher.set_key(QStringLiteral("40261375"));
    EXPECT_EQ(cipher.P(0), 0x55EBC6E3U);
    EXPECT_EQ(cipher.P(17), 0x630A5EB4U);
    EXPECT_EQ(cipher.S(0, 0), 0x0C8694B9U);
    EXPECT_EQ(cipher.S(3, 255), 0xCD3AF519U);
}

// Keys whose standard equivalent is short enough to write down: the derived key words.
struct EquivalentKey {
    const char* name;
    QByteArray key;       // this cipher's key
    QByteArray standard;  // a standard key that the standard schedule cycles to the same words
};

class EquivalentKeyTest : public ::testing::TestWithParam<EquivalentKey> {};

TEST_P(EquivalentKeyTest, GivesTheStandardTablesOfItsDerivedKey)
{
    clsBlowfish cipher;
    cipher.set_key(KeyText(GetParam().key));
    EXPECT_TRUE(SameTables(cipher, StandardSchedule(GetParam().standard)));
}

INSTANTIATE_TEST_SUITE_P(
    Cipher, EquivalentKeyTest,
    ::testing::Values(
        // One character: that byte four times in every word.
        EquivalentKey{"OneCharacter", "x", "xxxx"},
        // Two characters a, b: a, then a|b in the three lower bytes of every word.
        EquivalentKey{"TwoCharacters", QByteArray("\x21\x42", 2), QByteArray("\x21\x63\x63\x63", 4)},
        // A zero byte mixes nothing in: the words of the initial tables.
        EquivalentKey{"ZeroByte", QByteArray(1, '\0'), QByteArray(1, '\0')}),
    [](const ::testing::TestParamInfo<EquivalentKey>& row) { return std::string(row.param.name); });

// A few hundred random keys of 1 to 72 characters: the tables after keying are the standard
// schedule's for the derived key, and random blocks encrypt as the standard cipher does.
TEST(CipherCore, RandomKeysMatchTheStandardScheduleOfTheirDerivedKey)
{
    std::mt19937 random(20240517U);
    std::uniform_int_distribution<int> length(1, clsBlowfish::kMaxKeyBytes);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<quint64> block;
    for (int round = 0; round < 300; ++round) {
        QByteArray key(length(random), '\0');
        for (char& c : key)
            c = static_cast<char>(byte(random));
        SCOPED_TRACE(key.toHex().toStdString());
        clsBlowfish cipher;
        cipher.set_key(KeyText(key));
        const BF_KEY standard = StandardSchedule(DerivedKey(key));
        ASSERT_TRUE(SameTables(cipher, standard));
        for (int b = 0; b < 4; ++b) {
            const quint64 plain = block(random);
            BF_LONG data[2] = {static_cast<BF_LONG>(plain >> 32), static_cast<BF_LONG>(plain)};
            BF_encrypt(data, &standard);
            const quint64 encrypted = Encrypt(cipher, plain);
            EXPECT_EQ(encrypted, (quint64{data[0]} << 32) | data[1]);
            EXPECT_EQ(Decrypt(cipher, encrypted), plain);
        }
    }
}

TEST(CipherCore, ByteOrderOfTheBlockApiMatchesTheStandardEcbMode)
{
    const QByteArray key("40261375");
    clsBlowfish cipher;
    cipher.set_key(KeyText(key));
    const BF_KEY standard = StandardSchedule(DerivedKey(key));
    const unsigned char in[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    unsigned char out[8] = {};
    BF_ecb_encrypt(in, out, &standard, BF_ENCRYPT);
    quint64 expected = 0;
    for (const unsigned char b : out)
        expected = (expected << 8) | b;
    EXPECT_EQ(Encrypt(cipher, 0x0123456789ABCDEFULL), expected);
}

TEST(CipherCore, OnlyTheFirst72CharactersCount)
{
    const QByteArray first72 = QByteArray("store key ").repeated(8).left(72);
    ASSERT_EQ(first72.size(), 72);
    clsBlowfish exact;
    exact.set_key(KeyText(first72));
    for (const QByteArray& tail : {QByteArray("x"), QByteArray("anything at all that follows")}) {
        clsBlowfish longer;
        longer.set_key(KeyText(first72 + tail));
        EXPECT_TRUE(SameTables(longer, exact)) << tail.toStdString();
    }
    clsBlowfish shorter;
    shorter.set_key(KeyText(first72.left(71)));
    EXPECT_FALSE(SameTables(shorter, exact));
}

TEST(CipherCore, TheTablesDependOnlyOnTheLastKey)
{
    clsBlowfish onlyB;
    onlyB.set_key(QStringLiteral("second"));

    clsBlowfish aThenB;
    aThenB.set_key(QStringLiteral("first"));
    aThenB.set_key(QStringLiteral("second"));
    EXPECT_TRUE(SameTables(aThenB, onlyB));

    clsBlowfish twice;
    twice.set_key(QStringLiteral("second"));
    twice.set_key(QStringLiteral("second"));
    EXPECT_TRUE(SameTables(twice, onlyB));

    // An empty key after another starts again from the initial tables, with nothing mixed in.
    clsBlowfish emptied;
    emptied.set_key(QStringLiteral("first"));
    emptied.set_key(QString());
    EXPECT_TRUE(SameTables(emptied, StandardSchedule(QByteArray(1, '\0'))));
}

TEST(CipherCore, DecryptUndoesEncryptUnderAnyTables)
{
    std::mt19937_64 random(7U);
    for (const char* key : {"", "k", "40261375", "a much longer key with spaces"}) {
        SCOPED_TRACE(key);
        clsBlowfish cipher;
        cipher.set_key(QString::fromLatin1(key));
        for (int b = 0; b < 64; ++b) {
            const quint64 plain = random();
            EXPECT_EQ(Decrypt(cipher, Encrypt(cipher, plain)), plain);
        }
    }
}

}  // namespace
}  // namespace vl::test
