/*
 * Tests the encrypted profile store and the profile collection behind it. Loading reads a store
 * file into the program's global collection after the built-in profile, and saving writes it back
 * without the reserved profiles. Parsing reads store text record by record, the cipher key is
 * chosen from the settings, and a store that failed can be moved aside. The fixture points the
 * settings at a temporary directory and clears the connection globals around each test, so every
 * test starts with a collection holding only an "Office" profile. Saved stores are checked by
 * decrypting them with the same cipher and comparing against the records each profile writes for
 * itself. Collection tests compare name uniqueness with Qt's own case-insensitive compare.
 */
#include "editor/ProfileStore.h"

#include "program/ConnectionFlow.h"
#include "security/clsBlowfish.h"

#include "platform/SettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace vl::test {
namespace {

using vl::app::clsBlowfish;
using vl::app::clsWirelessProfile;
using vl::app::ProfileCollection;
using vl::app::ProgramConnectionGlobals;

// The key the store is written and read under when the settings hold no usable key, as the key
// test's fallback rows show.
const QString kDefaultKey = QStringLiteral("40261375");

// Sets only the name, network type, channel and ACK timer. The type 4 and timer 324 match the
// built-in profile, so with the default channel 3 these profiles write the same record fields as
// the check store's Office.
clsWirelessProfile Named(const QString& name, qint32 channel = 3)
{
    clsWirelessProfile p;
    p.set_strProfile_Name(name);
    p.set_lngNetwork_Type(4);
    p.set_lngChannel_ID(channel);
    p.set_lngACKTimer(324);
    return p;
}

// Keeps collection order, so comparing these vectors checks the order of profiles as well as which
// ones are present.
std::vector<QString> Names(const ProfileCollection& profiles)
{
    std::vector<QString> names;
    for (const clsWirelessProfile& p : profiles)
        names.push_back(p.strProfile_Name());
    return names;
}

// The record is the text the profile itself writes for the store. A failed write marks the test
// failed but still returns whatever text was produced.
QString RecordOf(const clsWirelessProfile& p)
{
    QString record;
    EXPECT_TRUE(p.GetProfilesForFile(record));
    return record;
}

class ProfileStoreTest : public ::testing::Test {
protected:
    // Settings go to a file in the temporary directory, so SaveSetting calls in tests never touch
    // the real settings; the previous path is kept so TearDown can restore it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousSettings = SetSettingsFile(dir.filePath(QStringLiteral("settings.ini")));
        // Clearing the globals first makes the added Office the collection's only profile, which
        // lets the load tests see whether loading drops what was there before.
        ProgramConnectionGlobals() = {};
        // A profile left from earlier in the run.
        ProgramConnectionGlobals().gcolProfiles.Add(Named(QStringLiteral("Office")));
    }
    void TearDown() override
    {
        // Clears the profiles this test left so the next test starts from its own SetUp.
        ProgramConnectionGlobals() = {};
        SetSettingsFile(previousSettings);
    }

    // Every fixture test shares this one store path inside the temporary directory.
    QString StorePath() const { return dir.filePath(QStringLiteral("DProfiles.vpf")); }

    // Writes raw bytes with truncation, so a test can plant a store that did not come from the
    // program.
    void WriteStore(const QByteArray& bytes) const
    {
        QFile file(StorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray ReadStore(const QString& path) const
    {
        QFile file(path);
        // A file that cannot be opened reads as an empty array, so a removed store compares
        // unequal to any written content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The store's plain text as `key` decrypts it.
    QString StoreText(const QString& key = kDefaultKey)
    {
        QString text;
        // Decrypting under the wrong key makes this EXPECT fail, which is how the key tests prove
        // which key a save used.
        EXPECT_TRUE(cipher.DecryptFile(text, StorePath(), key));
        return text;
    }

    QTemporaryDir dir;
    QString previousSettings;
    // One cipher object serves both planting stores and reading them back.
    clsBlowfish cipher;
};

// Checks every field, including each WEP key slot, so neither the leftover Office nor anything
// from a failed store can survive a load unnoticed.
void ExpectOnlyTheBuiltInProfile()
{
    const ProfileCollection& profiles = ProgramConnectionGlobals().gcolProfiles;
    ASSERT_EQ(profiles.size(), 1U);
    const clsWirelessProfile& p = profiles.front();
    EXPECT_EQ(p.strProfile_Name(), "Default IS Profile");
    EXPECT_EQ(p.lngNetwork_Type(), 4);
    EXPECT_EQ(p.strNetwork_Name(), "");
    EXPECT_EQ(p.strPartner_Name(), "");
    EXPECT_EQ(p.lngChannel_ID(), 3);
    EXPECT_EQ(p.lngACKTimer(), 324);
    EXPECT_EQ(p.lngWEP_Status(), 0);
    EXPECT_EQ(p.lngWEP_Index(), 0);
    EXPECT_EQ(p.lngPower_Management(), 0);
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        EXPECT_EQ(p.lngWEP_Length(key), 0) << key;
        EXPECT_EQ(p.strWEP_Key(key), "") << key;
        EXPECT_EQ(p.lngWEP_Encryption_Type(key), 0) << key;
    }
}

TEST_F(ProfileStoreTest, FirstRunWithoutAStoreHasTheBuiltInProfileAloneAndReportsNoStore)
{
    EXPECT_FALSE(vl::app::gblnProfileEditOpen);
    QString text = QStringLiteral("left over");

    // With no store file the load reports false, yet it still replaces the leftover Office with
    // the built-in profile.
    EXPECT_FALSE(vl::app::LoadProfileStore(StorePath(), text));

    ExpectOnlyTheBuiltInProfile();
    EXPECT_FALSE(QFileInfo::exists(StorePath()));
    // Closing without a profile of the operator's leaves no store behind.
    EXPECT_FALSE(vl::app::SaveProfileStore(StorePath()));
    EXPECT_FALSE(QFileInfo::exists(StorePath()));
}

TEST_F(ProfileStoreTest, ProfilesAreSavedInCollectionOrderWithoutTheReservedOnesAndReadBack)
{
    QString text;
    // The result is ignored; the call only puts the built-in profile in place before the test adds
    // its own.
    vl::app::LoadProfileStore(StorePath(), text);
    ProfileCollection& profiles = ProgramConnectionGlobals().gcolProfiles;
    clsWirelessProfile c = Named(QStringLiteral("C"), 11);
    c.set_lngWEP_Status(1);
    c.set_lngWEP_Index(3);
    for (int key = 0; key < clsWirelessProfile::kKeyCount; ++key) {
        // Even slots get 5-character keys and odd slots 13-character ones, each made of its own
        // letter ('a' + slot, so slot 1 is thirteen 'b's), with the encryption type alternating 0
        // and 1. Every slot is therefore distinct.
        c.set_lngWEP_Length(key, key % 2 == 0 ? 5 : 13);
        c.set_strWEP_Key(key, QString(key % 2 == 0 ? 5 : 13, QChar('a' + key)));
        c.set_lngWEP_Encryption_Type(key, key % 2);
    }
    profiles.Add(c);
    profiles.Add(Named(QStringLiteral("A")));
    profiles.Add(Named(QStringLiteral("Default WL Profile")));
    profiles.Add(Named(QStringLiteral("B")));

    ASSERT_TRUE(vl::app::SaveProfileStore(StorePath()));
    // The store text is the saved records joined with no separator. Both the built-in profile and
    // "Default WL Profile" are left out, while C, A and B keep the order in which they were added.
    EXPECT_EQ(StoreText(), RecordOf(c) + RecordOf(Named(QStringLiteral("A"))) + RecordOf(Named(QStringLiteral("B"))));
    // The saved file must be readable and writable by its owner only.
    EXPECT_EQ(std::filesystem::status(StorePath().toStdString()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Clearing the globals before reloading ensures the names that follow can come only from the
    // file.
    ProgramConnectionGlobals() = {};
    EXPECT_TRUE(vl::app::LoadProfileStore(StorePath(), text));
    EXPECT_EQ(Names(profiles), (std::vector<QString>{"Default IS Profile", "C", "A", "B"}));
    // Equal records show that every WEP slot of C came back unchanged, not just its name.
    EXPECT_EQ(RecordOf(profiles[1]), RecordOf(c));
}

// Store texts and what reading them adds, in order, and whether the whole text was read.
struct StoreCase {
    const char* name;
    const char* text;
    // True when the parser consumed the whole text. When it stops early, the profiles it read
    // before stopping are kept.
    bool read;
    std::vector<QString> names;
};

class ParseProfileStoreTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(ParseProfileStoreTest, AddsTheProfilesItCanRead)
{
    const StoreCase& c = GetParam();
    ProfileCollection profiles;
    QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(vl::app::ParseProfileStore(text, profiles), c.read);
    EXPECT_EQ(Names(profiles), c.names);
}

// In the rows, names compare without letter case and the first one is kept, and 32 characters is
// the longest name accepted. Text outside a record before a "[" is skipped, but text after the
// last record makes the parse fail. A record that does not read, such as a non-numeric
// Network_Type, stops the parse, so C after the bad B is never added.
INSTANTIATE_TEST_SUITE_P(
    Store, ParseProfileStoreTest,
    ::testing::Values(
        StoreCase{"Empty", "", true, {}},
        StoreCase{"DuplicateNamesInAnyCaseKeepTheFirst",
                  "[(Profile_Name)Home][(Profile_Name)HOME][(Profile_Name)home][(Profile_Name)Work]", true,
                  {"Home", "Work"}},
        StoreCase{"NameOver32CharactersIsSkipped",
                  "[(Profile_Name)123456789012345678901234567890123][(Profile_Name)Next]", true, {"Next"}},
        StoreCase{"EmptyOrMissingNameIsSkipped", "[(Profile_Name)][(Channel_ID)3][(Profile_Name)Next]", true, {"Next"}},
        StoreCase{"NameStartingWithByte255IsSkipped", "[(Profile_Name)\xFFHidden][(Profile_Name)Next]", true, {"Next"}},
        StoreCase{"TextBeforeARecordIsPassedOver", "junk[(Profile_Name)A]x[y[(Profile_Name)B]", true, {"A", "B"}},
        StoreCase{"LeftoverTextFailsWithEarlierProfilesKept", "[(Profile_Name)A][(Profile_Name)B]junk", false,
                  {"A", "B"}},
        StoreCase{"AStrayClosingBracketFails", "[(Profile_Name)A]]", false, {"A"}},
        StoreCase{"ARecordThatDoesNotReadFailsWithEarlierProfilesKept",
                  "[(Profile_Name)A][(Profile_Name)B(Network_Type)x][(Profile_Name)C]", false, {"A"}}),
    [](const ::testing::TestParamInfo<StoreCase>& row) { return std::string(row.param.name); });

// The store of the cipher's check values: one record, written under the default key.
const char kCheckStoreHex[] =
    "1F6E6BC3CEFF36C8D77BACEE6C387A92761C387E47FCCE04B43D56623185833BF4D95D89A21E63DDE75805B438797F0A"
    "E3856A1D7C5588D513C9C49E985E26C1FEA3D1D7E830B2E621BF1416C576591A95E516AD659DBBE27883492625D73C6D"
    "6E3D228D7857219EEC9C21A31E868D3D127DF69B37B53A4AFDECC7093560BD9364A38CF2D1FA05D13D86EC974EA9BF2B"
    "28C3C9F9A1030EE5";

// The planted bytes come from outside the program and must load as exactly one record.
TEST_F(ProfileStoreTest, TheCheckStoreReadsAsItsOneRecord)
{
    WriteStore(QByteArray::fromHex(kCheckStoreHex));
    QString text;
    ASSERT_TRUE(vl::app::LoadProfileStore(StorePath(), text));
    const ProfileCollection& profiles = ProgramConnectionGlobals().gcolProfiles;
    // Loading drops the Office added in SetUp, as the first-run test shows, so this Office was
    // read from the planted store.
    ASSERT_EQ(Names(profiles), (std::vector<QString>{"Default IS Profile", "Office"}));
    const clsWirelessProfile& office = profiles[1];
    EXPECT_EQ(office.strNetwork_Name(), QString());
    EXPECT_EQ(office.strPartner_Name(), QString());
    EXPECT_EQ(office.lngNetwork_Type(), 4);
    EXPECT_EQ(office.lngChannel_ID(), 3);
    EXPECT_EQ(office.lngWEP_Status(), 0);
    EXPECT_EQ(office.lngACKTimer(), 324);
    // Written again, a store without record characters in its values is the same text.
    EXPECT_EQ(vl::app::ProfileStoreText(profiles),
              QStringLiteral("[(Profile_Name)Office(Network_Name)(Partner_Name)(Network_Type)4(Channel_ID)3"
                             "(Power_Management)0(WEP_Status)0(WEP_Index)0(ACKTimer)324]"));
}

// Add refuses a name that matches an existing one in any letter case. Replace removes the matching
// profile and appends the new one: after Home and Work, replacing with "home" gives Work then
// home. Remove also matches in any case and returns false once nothing matches.
TEST(ProfileCollection, NamesAreUniqueInAnyCaseAndAReplacedProfileStandsLast)
{
    ProfileCollection profiles;
    EXPECT_TRUE(profiles.Add(Named(QStringLiteral("Home"), 1)));
    EXPECT_TRUE(profiles.Add(Named(QStringLiteral("Work"), 2)));
    EXPECT_FALSE(profiles.Add(Named(QStringLiteral("HOME"), 3)));
    EXPECT_EQ(Names(profiles), (std::vector<QString>{"Home", "Work"}));
    EXPECT_EQ(profiles.Find(QStringLiteral("hOmE"))->lngChannel_ID(), 1);

    profiles.Replace(Named(QStringLiteral("home"), 4));
    EXPECT_EQ(Names(profiles), (std::vector<QString>{"Work", "home"}));
    EXPECT_EQ(profiles.Find(QStringLiteral("HOME"))->lngChannel_ID(), 4);

    EXPECT_TRUE(profiles.Remove(QStringLiteral("WORK")));
    EXPECT_FALSE(profiles.Remove(QStringLiteral("Work")));
    EXPECT_EQ(profiles.Find(QStringLiteral("Work")), nullptr);
}

// Names that Qt's case-insensitive compare finds equal, and names it tells apart.
struct NamePair {
    const char* name;
    const char16_t* first;
    const char16_t* second;
};

class ProfileCollectionNames : public ::testing::TestWithParam<NamePair> {};

// The expected outcome is taken from QString::compare itself, so each row holds whichever way Qt
// decides that pair.
TEST_P(ProfileCollectionNames, ASecondNameIsTakenExactlyWhenItComparesEqualWithoutLetterCase)
{
    const QString first = QStringView(GetParam().first).toString();
    const QString second = QStringView(GetParam().second).toString();
    const bool equal = first.compare(second, Qt::CaseInsensitive) == 0;
    ProfileCollection profiles;
    ASSERT_TRUE(profiles.Add(Named(first, 1)));
    EXPECT_EQ(profiles.Add(Named(second, 2)), !equal);
    // When Qt finds the names equal, the second Add was refused and Find returns the first
    // profile, with channel 1.
    EXPECT_EQ(profiles.Find(second)->lngChannel_ID(), equal ? 1 : 2);
    EXPECT_TRUE(profiles.Remove(first));
    // Removing the first name leaves nothing when the two were treated as one name, and the second
    // profile otherwise.
    EXPECT_EQ(profiles.size(), equal ? 0U : 1U);
}

// The rows cover plain ASCII, Latin-1, a letter that expands to two, a titlecase digraph, the
// Kelvin sign, final sigma, dotted capital I, surrogate pairs, lone surrogates and a name that
// only extends another.
INSTANTIATE_TEST_SUITE_P(
    Collection, ProfileCollectionNames,
    ::testing::Values(NamePair{"Ascii", u"Home", u"hOME"}, NamePair{"Latin1", u"Caf\u00C9", u"caf\u00E9"},
                      NamePair{"SharpSAndTwoLetters", u"Stra\u00DFe", u"strasse"},
                      NamePair{"TitleCaseDigraph", u"\u01C5", u"\u01C6"}, NamePair{"KelvinSign", u"\u212A", u"k"},
                      NamePair{"FinalSigma", u"\u03C2", u"\u03A3"}, NamePair{"DottedCapitalI", u"\u0130", u"i"},
                      NamePair{"SurrogatePair", u"\U00010400x", u"\U00010428X"},
                      NamePair{"LoneHighSurrogates", u"\xD801" "A", u"\xD801" "a"},
                      NamePair{"LoneLowSurrogates", u"\xDC00", u"\xDC28"},
                      NamePair{"LongerName", u"Home", u"Home 2"}),
    [](const ::testing::TestParamInfo<NamePair>& row) { return std::string(row.param.name); });

// Every name of one character of the first two planes: a name is refused exactly when Qt's
// compare finds it equal to one added before.
TEST(ProfileCollection, OneCharacterNamesAreTakenAsQtsCaseInsensitiveCompareSays)
{
    std::vector<QString> names;
    // Surrogate code points are skipped because a single one cannot form a valid one-character
    // string.
    for (char32_t code = 0; code < 0x20000; ++code) {
        if (!QChar::isSurrogate(code))
            names.push_back(QString::fromUcs4(&code, 1));
    }
    // A stable sort by the same compare places names Qt finds equal next to each other. Each name
    // can then be judged against its predecessor alone, assuming the compare is consistent across
    // a run.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    ProfileCollection profiles;
    int refused = 0;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const bool taken = k > 0 && names[k].compare(names[k - 1], Qt::CaseInsensitive) == 0;
        refused += taken ? 1 : 0;
        clsWirelessProfile p;
        p.set_strProfile_Name(names[k]);
        // On a failure, the message names the code point in hexadecimal.
        ASSERT_EQ(profiles.Add(p), !taken) << std::hex << names[k].toUcs4().front();
    }
    // Requiring more than 1000 refusals makes sure the run actually exercised case pairs and did
    // not pass on names that were all distinct.
    EXPECT_GT(refused, 1000);
}

// A store whose profiles hold record characters in every text, written and read by the program.
TEST_F(ProfileStoreTest, EscapedValuesSurviveTheStore)
{
    clsWirelessProfile p = Named(QStringLiteral("Lab [2]"));
    p.set_strNetwork_Name(QStringLiteral("(net)"));
    p.set_lngWEP_Status(1);
    p.set_lngWEP_Length(0, 5);
    p.set_lngWEP_Encryption_Type(0, 1);
    p.set_strWEP_Key(0, QString::fromLatin1(QByteArray::fromHex("285B5D0028")));
    ProfileCollection saved;
    saved.Add(p);
    saved.Add(Named(QStringLiteral("After")));
    // This overload takes the collection, cipher and key explicitly instead of using the globals
    // and the settings.
    ASSERT_TRUE(vl::app::SaveProfileStore(StorePath(), saved, cipher, kDefaultKey));

    ProfileCollection read;
    QString text;
    // Loading into a separate collection still puts the built-in profile first.
    ASSERT_TRUE(vl::app::LoadProfileStore(StorePath(), text, read, cipher, kDefaultKey));
    ASSERT_EQ(Names(read), (std::vector<QString>{"Default IS Profile", "Lab [2]", "After"}));
    EXPECT_EQ(read[1].strWEP_Key(0), p.strWEP_Key(0));
    EXPECT_EQ(RecordOf(read[1]), RecordOf(p));
}

// A store as a later version may leave it: pairs this program does not know, "_Hex" ones among
// them, and known keys in a hexadecimal form their values did not need. Loaded and saved again
// under the key of the setting, its text comes back byte for byte.
TEST_F(ProfileStoreTest, AStoreWithPairsThisProgramDoesNotKnowIsSavedAgainByteForByte)
{
    const QString key = QStringLiteral("24681357");
    // Load and save below are called without a key, so both must take this one from the settings.
    ASSERT_TRUE(SaveSetting(QStringLiteral("Options"), QStringLiteral("ProfileStoreKey"), key));
    const QString stored = QStringLiteral(
        "[(Profile_Name)Office(Network_Name)(Partner_Name)(Network_Type)4(Channel_ID)3(Power_Management)0"
        "(WEP_Status)0(WEP_Index)0(ACKTimer)324(Antenna_Hex)41(Region)EU(Band_Hex)3547487A]"
        "[(Profile_Name_Hex)4C6162(Network_Name_Hex)6c61622d6e6574(Partner_Name)(Network_Type)3(Channel_ID)11"
        "(Power_Management)0(WEP_Status)1(WEP_Index)1(ACKTimer)2500"
        "(WEP_Length_0)5(WEP_Key_0_Hex)6B65793031(WEP_Encryption_Type_0)1(WEP_Length_1)13(WEP_Key_1)abcdefghijklm"
        "(WEP_Encryption_Type_1)0(WEP_Length_2)0(WEP_Key_2)(WEP_Encryption_Type_2)0(WEP_Length_3)0(WEP_Key_3)"
        "(WEP_Encryption_Type_3)0(Antenna_Hex)6a(Mesh_Hex)(Odd_Hex)414(WEP_Key_7_Hex)41]"
        "[(Profile_Name_Hex)5B325D(Network_Name)(Partner_Name)(Network_Type)6(Channel_ID)1(Power_Management)0"
        "(WEP_Status)0(WEP_Index)0(ACKTimer)324()x(Antenna_Hex_Hex)3431]");
    ASSERT_TRUE(cipher.EncryptFile(stored, StorePath(), true, key));

    QString text;
    ASSERT_TRUE(vl::app::LoadProfileStore(StorePath(), text));
    const ProfileCollection& profiles = ProgramConnectionGlobals().gcolProfiles;
    // The name and network name stored in hexadecimal decode to the values checked here. The third
    // record's hex name becomes "[2]", so brackets survive the hex form.
    ASSERT_EQ(Names(profiles), (std::vector<QString>{"Default IS Profile", "Office", "Lab", "[2]"}));
    EXPECT_EQ(profiles[2].strNetwork_Name(), "lab-net");
    EXPECT_EQ(profiles[2].strWEP_Key(0), "key01");
    ASSERT_TRUE(vl::app::SaveProfileStore(StorePath()));
    // Byte-for-byte equality means the unknown pairs, the "_Hex" pairs of odd or empty length, the
    // empty key and the keys stored in hexadecimal were all written back exactly as read.
    EXPECT_EQ(StoreText(key), stored);
}

struct StoredKey {
    const char* name;
    // A null stored value means no setting is written at all, which differs from the "Empty" row's
    // empty string.
    const char* stored;  // nullptr: no value
    const char* used;
};

// Deriving from ProfileStoreTest gives each row the temporary settings file and the Office-only
// collection.
class ProfileStoreKeyTest : public ProfileStoreTest, public ::testing::WithParamInterface<StoredKey> {};

TEST_P(ProfileStoreKeyTest, ComesFromTheOptionsOrIsTheDefault)
{
    if (GetParam().stored) {
        ASSERT_TRUE(SaveSetting(QStringLiteral("Options"), QStringLiteral("ProfileStoreKey"),
                                QString::fromLatin1(GetParam().stored)));
    }
    // Only a value of exactly eight characters is used: empty, 7 and 9 characters all fall back to
    // the default key.
    EXPECT_EQ(vl::app::ProfileStoreKey(), QString::fromLatin1(GetParam().used));

    // The store is written and read under that key.
    ASSERT_TRUE(vl::app::SaveProfileStore(StorePath()));
    // No load ran, so the save writes the Office from SetUp, and decrypting under the expected key
    // proves which key was used.
    EXPECT_EQ(StoreText(QString::fromLatin1(GetParam().used)), RecordOf(Named(QStringLiteral("Office"))));
}

INSTANTIATE_TEST_SUITE_P(Store, ProfileStoreKeyTest,
                         ::testing::Values(StoredKey{"None", nullptr, "40261375"},
                                           StoredKey{"EightCharacters", "13572468", "13572468"},
                                           StoredKey{"Empty", "", "40261375"},
                                           StoredKey{"TooShort", "1234567", "40261375"},
                                           StoredKey{"TooLong", "123456789", "40261375"}),
                         [](const ::testing::TestParamInfo<StoredKey>& row) { return std::string(row.param.name); });

TEST_F(ProfileStoreTest, AStoreUnderTheDefaultKeyDoesNotOpenUnderAnotherWithOnlyTheBuiltInProfileLoaded)
{
    WriteStore(QByteArray::fromHex(kCheckStoreHex));
    ASSERT_TRUE(SaveSetting(QStringLiteral("Options"), QStringLiteral("ProfileStoreKey"), QStringLiteral("13572468")));
    QString text;
    // The store was written under the default key, so it cannot be read under the configured one.
    EXPECT_FALSE(vl::app::LoadProfileStore(StorePath(), text));
    ExpectOnlyTheBuiltInProfile();
    // A failed load leaves the file exactly as it was; moving it aside is the separate call tested
    // below.
    EXPECT_EQ(ReadStore(StorePath()), QByteArray::fromHex(kCheckStoreHex));
}

TEST_F(ProfileStoreTest, AStoreThatFailedIsPutAsideUnderItsTimeWithoutReplacingOneAsideBefore)
{
    // A fixed time makes the aside name predictable.
    const QDateTime now(QDate(2024, 3, 5), QTime(7, 8, 9));
    WriteStore("first bad store");
    const QString first = vl::app::SetProfileStoreAside(StorePath(), now);
    // The aside name is the store path plus ".bad-" and the time as year, month and day, then
    // hour, minute and second. The original path no longer exists afterwards.
    EXPECT_EQ(first, StorePath() + QStringLiteral(".bad-20240305-070809"));
    EXPECT_FALSE(QFileInfo::exists(StorePath()));

    WriteStore("second bad store");
    const QString second = vl::app::SetProfileStoreAside(StorePath(), now);
    // A second store put aside at the same second gets "-1" added rather than replacing the first,
    // and both keep their contents.
    EXPECT_EQ(second, StorePath() + QStringLiteral(".bad-20240305-070809-1"));
    EXPECT_EQ(ReadStore(first), "first bad store");
    EXPECT_EQ(ReadStore(second), "second bad store");

    // Nothing to put aside.
    EXPECT_EQ(vl::app::SetProfileStoreAside(StorePath(), now), QString());
    // With no store file, or an empty path, nothing is moved and an empty string comes back.
    EXPECT_EQ(vl::app::SetProfileStoreAside(QString(), now), QString());
}

}  // namespace
}  // namespace vl::test
