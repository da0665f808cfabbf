// The cipher's buffer and file framing: header, padding and CBC, the size check, progress, and the
// files it writes and reads.

#include "security/clsBlowfish.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

namespace vl::test {
namespace {

using vl::app::clsBlowfish;

// The one key the framing tests encrypt and decrypt with; only the OtherKey case of BadFileTest
// decrypts with a different one.
const QString kStoreKey = QStringLiteral("40261375");

// A cipher whose header words are the given ones, in turn.
struct FixedWords {
    // Installs a word source that hands out the given words in turn and starts again from the
    // first, so with {1, 2, 3, 4} the first EncryptByte draws 1 and 2 and the second draws 3 and
    // 4. The lambda holds this, so the object must stay where it is while the cipher draws words;
    // each test declares it as a local beside the cipher.
    explicit FixedWords(clsBlowfish& cipher, std::vector<quint32> words) : m_words(std::move(words))
    {
        cipher.SetRandomWordSource([this] { return m_words[m_next++ % m_words.size()]; });
    }
    std::vector<quint32> m_words;
    std::size_t m_next = 0;
};

// Gathers every percent the cipher reports while call runs. A functor connected without a context
// object is called directly from the emit, so the reports are complete as soon as call returns.
std::vector<qint32> ProgressOf(clsBlowfish& cipher, const std::function<void()>& call)
{
    std::vector<qint32> reports;
    const QMetaObject::Connection connection =
        QObject::connect(&cipher, &clsBlowfish::Progress, [&reports](qint32 percent) { reports.push_back(percent); });
    call();
    // The lambda holds a reference to the local vector, so the connection must end before the
    // vector goes out of scope.
    QObject::disconnect(connection);
    return reports;
}

// Bytes drawn from the caller's seeded generator, so each run of a test sees the same data.
QByteArray RandomBytes(std::mt19937& random, qsizetype size)
{
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(random));
    return bytes;
}

// r1 and r2 are the two words the cipher draws for the header; encrypted is the whole framed
// buffer expected from EncryptByte.
struct FramingVector {
    const char* name;
    quint32 r1;
    quint32 r2;
    QByteArray data;
    QByteArray encrypted;
};

class FramingVectorTest : public ::testing::TestWithParam<FramingVector> {};

TEST_P(FramingVectorTest, EncryptsToTheCheckValueAndDecryptsBack)
{
    const FramingVector& v = GetParam();
    clsBlowfish cipher;
    // The source must be installed before EncryptByte, which draws the header words.
    FixedWords words(cipher, {v.r1, v.r2});
    QByteArray bytes = v.data;
    cipher.EncryptByte(bytes, kStoreKey);
    // Hex in upper case makes a failure print both buffers as readable bytes.
    EXPECT_EQ(bytes.toHex().toUpper(), v.encrypted.toHex().toUpper());

    ASSERT_TRUE(cipher.DecryptByte(bytes, kStoreKey));
    EXPECT_EQ(bytes, v.data);
}

const char kOfficeRecord[] =
    "[(Profile_Name)Office(Network_Name)(Partner_Name)(Network_Type)4(Channel_ID)3(Power_Management)0"
    "(WEP_Status)0(WEP_Index)0(ACKTimer)324]";

// With words 0 and 0 the first encrypted block is E(0), the StoreKeyZero check value
// 6FDFB403A34C01F3 from the core tests. Sizes follow 12 + data rounded up to 8: Empty and ABCD
// give 16 bytes, and ABCDE gives 17, so 24.
INSTANTIATE_TEST_SUITE_P(
    Cipher, FramingVectorTest,
    ::testing::Values(
        FramingVector{"Empty", 0, 0, {}, QByteArray::fromHex("6FDFB403A34C01F327A494E6987FFABA")},
        FramingVector{"FourBytesFillTheSecondBlock", 0, 0, "ABCD", QByteArray::fromHex("6FDFB403A34C01F3D10E870943D71463")},
        FramingVector{"FiveBytesPadToAThirdBlock", 0, 0, "ABCDE",
                      QByteArray::fromHex("6FDFB403A34C01F31F4F12D9B7D06A5A48B7D8278D1C9CF8")},
        FramingVector{"WholeStore", 0x12345678U, 0x0000ABCDU, kOfficeRecord,
                      QByteArray::fromHex("1F6E6BC3CEFF36C8D77BACEE6C387A92761C387E47FCCE04B43D56623185833BF4D95D89A21E63DDE7"
                                          "5805B438797F0AE3856A1D7C5588D513C9C49E985E26C1FEA3D1D7E830B2E621BF1416C576591A95"
                                          "E516AD659DBBE27883492625D73C6D6E3D228D7857219EEC9C21A31E868D3D127DF69B37B53A4AFDEC"
                                          "C7093560BD9364A38CF2D1FA05D13D86EC974EA9BF2B28C3C9F9A1030EE5")}),
    [](const ::testing::TestParamInfo<FramingVector>& row) { return std::string(row.param.name); });

// One cipher for all lengths, so each buffer also draws new header words from whatever source the
// cipher has by default.
TEST(CipherFraming, EveryLengthUpTo40FramesToWholeBlocksAndDecryptsBack)
{
    std::mt19937 random(40U);
    clsBlowfish cipher;
    for (qsizetype n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        const QByteArray data = RandomBytes(random, n);
        QByteArray bytes = data;
        cipher.EncryptByte(bytes, kStoreKey);
        // Padding is the 12 header bytes plus zero fill of 0 to 7, so 12 to 19: n = 4 gives 16
        // bytes and padding 12, n = 5 gives 24 bytes and padding 19.
        const qsizetype padding = bytes.size() - n;
        EXPECT_EQ(bytes.size() % 8, 0);
        EXPECT_GE(padding, 12);
        EXPECT_LT(padding, 20);
        ASSERT_TRUE(cipher.DecryptByte(bytes, kStoreKey));
        EXPECT_EQ(bytes, data);
    }
}

TEST(CipherFraming, TheHeaderCarriesTheRandomWordsAndTheLengthBeforeZeroPadding)
{
    clsBlowfish cipher;
    FixedWords words(cipher, {0x01020304U, 0x7FFFFFFFU});
    QByteArray bytes("ABCDE");
    cipher.EncryptByte(bytes, kStoreKey);
    // Undo only the CBC layer, block by block, to see the plain buffer.
    QByteArray plain(bytes.size(), '\0');
    // The chain starts from an all-zero previous block, as NegativeLength also assumes.
    quint32 previousL = 0;
    quint32 previousR = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 8) {
        // Reads a block word big-endian: the first byte is the most significant.
        const auto word = [&bytes](qsizetype at) {
            return (quint32{static_cast<quint8>(bytes[at])} << 24) | (quint32{static_cast<quint8>(bytes[at + 1])} << 16) |
                   (quint32{static_cast<quint8>(bytes[at + 2])} << 8) | quint32{static_cast<quint8>(bytes[at + 3])};
        };
        quint32 L = word(i);
        quint32 R = word(i + 4);
        // The ciphertext words are kept before DecryptBlock overwrites L and R in place, because
        // the next block is chained with the ciphertext, not the plain words.
        const quint32 c1 = L;
        const quint32 c2 = R;
        cipher.DecryptBlock(L, R);
        L ^= previousL;
        R ^= previousR;
        previousL = c1;
        previousR = c2;
        for (int k = 0; k < 4; ++k) {
            // Words are written back most significant byte first, the inverse of word().
            plain[i + k] = static_cast<char>(L >> (24 - 8 * k));
            plain[i + 4 + k] = static_cast<char>(R >> (24 - 8 * k));
        }
    }
    // The words 0x01020304 and 0x7FFFFFFF are stored little-endian, then the length 5 as a
    // little-endian word, then ABCDE and seven zero bytes up to 24.
    EXPECT_EQ(plain.toHex(), QByteArray("04030201ffffff7f05000000414243444500000000000000"));
}

// The header words sit in the first block and CBC carries any change in it into every later block,
// so equal data still gives different buffers.
TEST(CipherFraming, DifferentRandomWordsGiveDifferentBuffersOfTheSameData)
{
    clsBlowfish cipher;
    // Four words, so the two EncryptByte calls draw different pairs.
    FixedWords words(cipher, {1, 2, 3, 4});
    QByteArray first("same data");
    QByteArray second("same data");
    cipher.EncryptByte(first, kStoreKey);
    cipher.EncryptByte(second, kStoreKey);
    EXPECT_NE(first, second);
    ASSERT_TRUE(cipher.DecryptByte(first, kStoreKey));
    ASSERT_TRUE(cipher.DecryptByte(second, kStoreKey));
    EXPECT_EQ(first, "same data");
    EXPECT_EQ(second, "same data");
}

struct ProgressCase {
    const char* name;
    // For example 4 bytes give 16, two blocks, and 12 give 24, three blocks.
    qsizetype dataBytes;  // the buffer is this plus 12, rounded up to whole blocks
    std::vector<qint32> expected;
};

class ProgressTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTest, ReportsEachPercentStepOnceAndEndsAt100)
{
    const ProgressCase& c = GetParam();
    clsBlowfish cipher;
    QByteArray bytes(c.dataBytes, 'x');
    // EncryptByte frames the buffer in place, and the decrypt lambda then restores it from that
    // same buffer.
    const std::vector<qint32> encrypting = ProgressOf(cipher, [&] { cipher.EncryptByte(bytes, kStoreKey); });
    const std::vector<qint32> decrypting = ProgressOf(cipher, [&] { ASSERT_TRUE(cipher.DecryptByte(bytes, kStoreKey)); });
    EXPECT_EQ(encrypting, c.expected);
    EXPECT_EQ(decrypting, c.expected);
}

// Reports go per block in whole percent, truncated: three blocks give 100 * 1 / 3 = 33 and 100 * 2
// / 3 = 66.
INSTANTIATE_TEST_SUITE_P(Cipher, ProgressTest,
                         ::testing::Values(ProgressCase{"SixteenBytes", 4, {0, 50, 100}},
                                           ProgressCase{"TwentyFourBytes", 12, {0, 33, 66, 100}}),
                         [](const ::testing::TestParamInfo<ProgressCase>& row) { return std::string(row.param.name); });

TEST(CipherFraming, ProgressOfAnEightHundredByteBufferComes52TimesInRisingSteps)
{
    clsBlowfish cipher;
    // 788 data bytes plus the 12 header bytes fill exactly 800, one hundred blocks, with no zero
    // fill.
    QByteArray bytes(800 - 12, 'x');
    const std::vector<qint32> reports = ProgressOf(cipher, [&] { cipher.EncryptByte(bytes, kStoreKey); });
    ASSERT_EQ(bytes.size(), 800);
    ASSERT_EQ(reports.size(), 52U);
    // After 0, the reports go up by 2 at first.
    EXPECT_EQ(std::vector<qint32>(reports.begin(), reports.begin() + 3), (std::vector<qint32>{0, 2, 4}));
    for (std::size_t k = 1; k < reports.size(); ++k)
        EXPECT_GT(reports[k], reports[k - 1]) << k;
    EXPECT_EQ(reports.back(), 100);
}

TEST(CipherFraming, AFailedSizeCheckLeavesTheBufferDecryptedUntrimmedWithoutTheFinalReport)
{
    clsBlowfish cipher;
    FixedWords words(cipher, {0, 0});
    QByteArray bytes("ABCD");
    cipher.EncryptByte(bytes, kStoreKey);
    // The ABCD buffer is 16 bytes; appending its last block makes 24.
    bytes += bytes.right(8);  // one block too many: 20 bytes past the stored length
    const std::vector<qint32> reports = ProgressOf(cipher, [&] { EXPECT_FALSE(cipher.DecryptByte(bytes, kStoreKey)); });
    EXPECT_EQ(bytes.size(), 24);
    // The second block still decrypts to the stored length 4 followed by ABCD, showing the blocks
    // were decrypted before the check failed.
    EXPECT_EQ(bytes.mid(8, 8).toHex(), QByteArray("0400000041424344"));
    // Reports stop before 100 when the size check fails.
    EXPECT_EQ(reports, (std::vector<qint32>{0, 33, 66}));
}

// Each test gets a fresh temporary directory, removed with the fixture, and one cipher that draws
// header words from its default source.
class CipherFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Path(const QString& name = QStringLiteral("DProfiles.vpf")) const { return dir.filePath(name); }

    QByteArray Read(const QString& path) const
    {
        QFile file(path);
        // A file that cannot be opened reads as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void Write(const QString& path, const QByteArray& bytes) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Hidden and system entries are listed too, so any other file left beside the store would
    // show.
    QStringList Entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir dir;
    clsBlowfish cipher;
};

TEST_F(CipherFileTest, AFileHoldsExactlyOneBufferReadOnlyByItsOwnerAndDecryptsToTheText)
{
    // Every character is Latin-1, including U+00FF and U+0000, so the file holds one byte per
    // character.
    const QString text = QStringLiteral("[(Profile_Name)Caf\u00E9]") + QString(QChar(0xFF)) + QString(QChar(0));
    ASSERT_TRUE(cipher.EncryptFile(text, Path(), false, kStoreKey));

    // 22 characters plus 12 make 34 bytes, rounded up to 40.
    EXPECT_EQ(QFileInfo(Path()).size(), (text.size() + 12 + 7) / 8 * 8);
    // The file is readable and writable by its owner and by no one else.
    EXPECT_EQ(std::filesystem::status(Path().toStdString()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    QString read;
    ASSERT_TRUE(cipher.DecryptFile(read, Path(), kStoreKey));
    EXPECT_EQ(read, text);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("DProfiles.vpf")});
}

TEST_F(CipherFileTest, OneChangedByteAltersItsBlockAndTheSameByteOfTheNextAfterDecryption)
{
    clsBlowfish fixed;
    FixedWords words(fixed, {0, 0});
    // 36 characters plus 12 header bytes fill exactly six blocks: block 0 holds the two words,
    // block 1 the length and the first four characters.
    const QString text = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");  // blocks 2 to 5 hold data only
    ASSERT_TRUE(fixed.EncryptFile(text, Path(), false, kStoreKey));
    QByteArray bytes = Read(Path());
    constexpr qsizetype kChanged = 16 + 3;  // byte 3 of block 2
    constexpr char kMask = 0x5A;
    bytes[kChanged] = static_cast<char>(bytes[kChanged] ^ kMask);
    Write(Path(), bytes);

    QString read;
    ASSERT_TRUE(fixed.DecryptFile(read, Path(), kStoreKey));
    ASSERT_EQ(read.size(), text.size());
    // Ciphertext block 2 starts at byte 16, which is character 4 of the text.
    const qsizetype blockStart = 16 - 12;  // block 2 in the text
    EXPECT_NE(read.mid(blockStart, 8), text.mid(blockStart, 8));
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (k >= blockStart && k < blockStart + 8)
            continue;
        // Under CBC the flipped ciphertext byte 19 is XORed into byte 27 of the next plain block,
        // character 27 - 12 = 15, so f (0x66) reads back as 0x66 ^ 0x5A = 0x3C.
        const QChar expected = k == kChanged + 8 - 12 ? QChar(static_cast<char16_t>(text[k].unicode() ^ kMask)) : text[k];
        EXPECT_EQ(read[k], expected) << k;
    }
}

struct BadFile {
    const char* name;
    // damage turns the bytes of a well-written file into the file under test; useOtherKey decrypts
    // it with a key other than kStoreKey instead.
    std::function<QByteArray(const QByteArray& good)> damage;
    bool useOtherKey;
};

class BadFileTest : public CipherFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, DecryptFileFailsAndLeavesTheTextAsItWas)
{
    const BadFile& c = GetParam();
    ASSERT_TRUE(cipher.EncryptFile(QStringLiteral("[(Profile_Name)Home]"), Path(), false, kStoreKey));
    Write(Path(), c.damage(Read(Path())));

    // A failed DecryptFile must leave the caller's text as it was.
    QString text = QStringLiteral("unchanged");
    EXPECT_FALSE(cipher.DecryptFile(text, Path(), c.useOtherKey ? QStringLiteral("12345678") : kStoreKey));
    EXPECT_EQ(text, QStringLiteral("unchanged"));
}

// A plain buffer of one block of header whose stored length is -1, encrypted as a file would be.
QByteArray NegativeLength(const QByteArray&)
{
    // Frames two blocks as EncryptByte does: words 0 and 0, then 0xFFFFFFFF in the length field,
    // -1 as a signed word, then four zero bytes. The good file is ignored.
    clsBlowfish forger;
    forger.set_key(kStoreKey);
    QByteArray plain = QByteArray::fromHex("0000000000000000ffffffff00000000");
    quint32 previousL = 0;
    quint32 previousR = 0;
    for (qsizetype i = 0; i < plain.size(); i += 8) {
        // Each plain word is XORed with the previous ciphertext word before encryption, starting
        // from zero.
        quint32 L = qFromBigEndian<quint32>(plain.constData() + i) ^ previousL;
        quint32 R = qFromBigEndian<quint32>(plain.constData() + i + 4) ^ previousR;
        forger.EncryptBlock(L, R);
        qToBigEndian(L, plain.data() + i);
        qToBigEndian(R, plain.data() + i + 4);
        // The next block chains with this block's ciphertext.
        previousL = L;
        previousR = R;
    }
    return plain;
}

INSTANTIATE_TEST_SUITE_P(
    Cipher, BadFileTest,
    ::testing::Values(BadFile{"Empty", [](const QByteArray&) { return QByteArray(); }, false},
                      BadFile{"ShorterThanTheHeader", [](const QByteArray& good) { return good.left(8); }, false},
                      BadFile{"LastBlockCutOff", [](const QByteArray& good) { return good.chopped(8); }, false},
                      BadFile{"ABlockTooMany", [](const QByteArray& good) { return good + good.right(8); }, false},
                      BadFile{"PartialLastBlock", [](const QByteArray& good) { return good.chopped(3); }, false},
                      BadFile{"LengthBlockDamaged",
                              [](const QByteArray& good) {
                                  QByteArray bad = good;
                                  // Byte 9 is in the second ciphertext block, whose plain bytes
                                  // begin with the stored length.
                                  bad[9] = static_cast<char>(bad[9] ^ 0x01);
                                  return bad;
                              },
                              false},
                      BadFile{"NegativeStoredLength", NegativeLength, false},
                      BadFile{"OtherKey", [](const QByteArray& good) { return good; }, true}),
    [](const ::testing::TestParamInfo<BadFile>& row) { return std::string(row.param.name); });

TEST_F(CipherFileTest, AMissingOrOversizedFileIsNotRead)
{
    QString text = QStringLiteral("unchanged");
    EXPECT_FALSE(cipher.DecryptFile(text, Path(QStringLiteral("missing.vpf")), kStoreKey));
    // A directory path fails as a missing file does.
    EXPECT_FALSE(cipher.DecryptFile(text, dir.path(), kStoreKey));

    // A valid buffer that runs on past the limit.
    ASSERT_TRUE(cipher.EncryptFile(QStringLiteral("[(Profile_Name)Home]"), Path(), false, kStoreKey));
    QFile file(Path());
    // resize appends zero bytes, so the blocks before them are still the valid buffer and only the
    // size is past the limit.
    ASSERT_TRUE(file.resize(clsBlowfish::kMaxFileBytes + 8));
    EXPECT_FALSE(cipher.DecryptFile(text, Path(), kStoreKey));
    EXPECT_EQ(text, QStringLiteral("unchanged"));
}

TEST_F(CipherFileTest, WithoutOverwriteAnExistingFileStaysAsItIs)
{
    Write(Path(), "old store");
    // Without overwrite, EncryptFile returns false and the old file is neither replaced nor
    // changed.
    EXPECT_FALSE(cipher.EncryptFile(QStringLiteral("new"), Path(), false, kStoreKey));
    EXPECT_EQ(Read(Path()), "old store");
}

TEST_F(CipherFileTest, AnEmptyTextRemovesTheFile)
{
    Write(Path(), "old store");
    // Even with overwrite, an empty text removes the file and returns false; a second call with no
    // file there also returns false.
    EXPECT_FALSE(cipher.EncryptFile(QString(), Path(), true, kStoreKey));
    EXPECT_FALSE(QFileInfo::exists(Path()));
    EXPECT_FALSE(cipher.EncryptFile(QString(), Path(), true, kStoreKey));
}

TEST_F(CipherFileTest, AFailedWriteKeepsTheOldFileWhole)
{
    Write(Path(), "old store");
    // A text beyond Latin-1 cannot be stored one byte per character.
    EXPECT_FALSE(cipher.EncryptFile(QStringLiteral("\u20AC"), Path(), true, kStoreKey));
    EXPECT_EQ(Read(Path()), "old store");

    // The file system refuses to let a file grow past a few bytes while the new file is written.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // SIGXFSZ is ignored so that writing past the limit fails with an error instead of ending the
    // test process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // 64 bytes is far below the 4096 + 12 bytes of the new buffer.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = cipher.EncryptFile(QString(4096, QLatin1Char('p')), Path(), true, kStoreKey);
    // The limit and handler are restored before any assertion, so a failing check cannot leave
    // them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(Read(Path()), "old store");
    // No partly written file is left beside the old one.
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("DProfiles.vpf")});
}

}  // namespace
}  // namespace vl::test
