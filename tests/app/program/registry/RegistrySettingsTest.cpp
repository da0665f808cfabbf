#include "program/AppState.h"
#include "program/RegistrySettings.h"

#include "platform/SettingsStore.h"
#include "tests/support/ScriptedMsgBoxes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using vl::app::MainWindowPosition;
using vl::app::ProgramOptions;

// Every option set to a value no default has, so a row that is not read shows.
ProgramOptions allSetTo(qint32 value)
{
    ProgramOptions options;
    for (auto row = vl::app::RegistrySettingsBegin(); row != vl::app::RegistrySettingsEnd(); ++row) {
        if (row->longMember)
            options.*row->longMember = value;
        else
            options.*row->doubleMember = value;
    }
    return options;
}

class RegistrySettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Halvery.ini"));
        previous = vl::SetSettingsFile(path);
    }
    void TearDown() override { vl::SetSettingsFile(previous); }

    // Each written file is a new one: the settings layer caches a file by its size and time, and
    // a rewrite of the same size within the same moment would read back stale.
    void writeFile(const QByteArray& text)
    {
        path = dir.filePath(QStringLiteral("Halvery%1.ini").arg(++files));
        vl::SetSettingsFile(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    QString fileText() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    vl::test::ScriptedMsgBoxes boxes;  // no row ever shows a box
    QTemporaryDir dir;
    QString path;
    QString previous;
    int files = 0;
};

TEST_F(RegistrySettingsTest, EmptyStoreGivesEveryDefault)
{
    ProgramOptions options = allSetTo(77);
    vl::app::LoadRegistrySettings(options);

    EXPECT_EQ(options.glngShow128bitMessage, 1);
    EXPECT_EQ(options.glngShowDisconnectMessage, 1);
    EXPECT_EQ(options.glngShowIPAddressMessage, 1);
    EXPECT_EQ(options.glngShowExtendedSelectVLWindow, 0);
    EXPECT_EQ(options.glngLocalVLsOnly, 0);
    EXPECT_EQ(options.glngSortBy, 0);
    EXPECT_EQ(options.gdblFormColor, -2147483633.0);  // &H8000000F&
    EXPECT_EQ(options.glngBackground, 1);
    EXPECT_EQ(options.glngPCCardDistance, 0);
    EXPECT_EQ(options.glngShowAveragedStats, 1);
    EXPECT_EQ(options.glngShowScanRate, 3);
    EXPECT_EQ(options.glngUseSound, 0);
    EXPECT_EQ(options.glngWhichMAC, -1);
    EXPECT_EQ(options.glngEthernetMode, -1);
    EXPECT_EQ(options.glngPCCardSpeed, -1);
    EXPECT_EQ(options.glngAntenna, -1);
    EXPECT_EQ(options.glngSerialMode, -1);
    EXPECT_EQ(options.glngSerial_MTUSize, 0);
    EXPECT_EQ(options.glngSerial_Time, 0);
    // The program starts with the same values it reads from an empty store.
    EXPECT_EQ(options, ProgramOptions{});

    EXPECT_EQ(vl::app::ReadMainWindowPosition({1200.0f, 900.0f}), (MainWindowPosition{0.0f, 0.0f}));
    EXPECT_FALSE(QFile::exists(path));  // reading writes nothing
}

TEST_F(RegistrySettingsTest, EveryRowRoundTrips)
{
    ProgramOptions written;
    qint32 value = 100;
    for (auto row = vl::app::RegistrySettingsBegin(); row != vl::app::RegistrySettingsEnd(); ++row) {
        if (row->longMember)
            written.*row->longMember = value++;
    }
    written.glngWhichMAC = -7;
    written.gdblFormColor = 12632256.25;
    ASSERT_TRUE(vl::app::SaveRegistrySettings(written));
    ASSERT_TRUE(vl::app::SaveMainWindowPosition({1234.5f, -15.0f}));

    ProgramOptions read = allSetTo(5);
    vl::app::LoadRegistrySettings(read);
    EXPECT_EQ(read, written);
    EXPECT_EQ(vl::app::ReadMainWindowPosition(), (MainWindowPosition{1234.5f, -15.0f}));

    // Stored as decimal text under the table's sections.
    const QString text = fileText();
    EXPECT_TRUE(text.contains(QStringLiteral("[Colors]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("FormColor=12632256.25"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("WhichMAC=-7"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("MainLeft=1234.5"))) << text.toStdString();
}

TEST_F(RegistrySettingsTest, ProgramStateIsWhatLoadAndSaveUse)
{
    EXPECT_EQ(&vl::app::ProgramSwitches(), &vl::app::ProgramState().switches);
    ProgramOptions& global = vl::app::ProgramState().options;
    const ProgramOptions saved = global;
    global.glngSortBy = 4;
    ASSERT_TRUE(vl::app::SaveRegistrySettings());
    global.glngSortBy = 0;
    vl::app::LoadRegistrySettings();
    EXPECT_EQ(global.glngSortBy, 4);
    global = saved;
}

TEST_F(RegistrySettingsTest, LocalVLsOnlyIsOneValueWhateverItsCase)
{
    // Written as "LocalVlsOnly", read as "LocalVLsOnly".
    ProgramOptions options;
    options.glngLocalVLsOnly = 1;
    ASSERT_TRUE(vl::app::SaveRegistrySettings(options));
    ProgramOptions read;
    vl::app::LoadRegistrySettings(read);
    EXPECT_EQ(read.glngLocalVLsOnly, 1);

    // A store that holds the read spelling is updated in place, not given a second key.
    writeFile("[Options]\nLocalVLsOnly=1\n");
    options.glngLocalVLsOnly = 0;
    ASSERT_TRUE(vl::app::SaveRegistrySettings(options));
    read.glngLocalVLsOnly = 9;
    vl::app::LoadRegistrySettings(read);
    EXPECT_EQ(read.glngLocalVLsOnly, 0);
    EXPECT_EQ(fileText().count(QStringLiteral("localvlsonly="), Qt::CaseInsensitive), 1) << fileText().toStdString();
}

// One stored text per row; `expected` is the value read, or nothing when the option keeps the
// value it had before the read (here 55).
struct StoredCase {
    const char* name;
    const char* key;
    const char* text;
    std::optional<double> expected;
};

TEST_F(RegistrySettingsTest, StoredTextConvertsAsTheRunTimeDid)
{
    const StoredCase cases[] = {
        // Long rows: the whole text must be a number.
        {"decimal with blanks", "ShowScanRate", "  7 ", 7},
        {"negative", "Antenna", "-1", -1},
        {"half goes to even (down)", "SortBy", "2.5", 2},
        {"half goes to even (up)", "SortBy", "3.5", 4},
        {"hexadecimal", "PCCardDistance", "&HFF", 255},
        {"letters", "UseSound", "abc", std::nullopt},
        {"empty", "ShowIPAddressMessage", "", std::nullopt},
        {"trailing letters", "Serial_Time", "12x", std::nullopt},
        {"beyond a Long", "Serial_MTUSize", "99999999999", std::nullopt},
        {"bad hexadecimal digits", "EthernetMode", "&HZZ", std::nullopt},
        // FormColor: the leading number of the text, never a failure but on overflow.
        {"system colour", "FormColor", "&H8000000F&", -2147483633.0},
        {"short hexadecimal is an Integer", "FormColor", "&HFFFF", -1},
        {"trailing & makes it a Long", "FormColor", "&HFFFF&", 65535},
        {"octal", "FormColor", "&O17", 15},
        {"blanks inside are skipped", "FormColor", "12 34abc", 1234},
        {"exponent", "FormColor", "1.5E3", 1500},
        {"no number at all is 0", "FormColor", "abc", 0},
        {"hexadecimal beyond 32 bits", "FormColor", "&H123456789", std::nullopt},
        {"decimal beyond a Double", "FormColor", "1E999", std::nullopt},
        // Background: the leading number, then the nearest Long.
        {"background rounds", "Background", "7.6", 8},
        {"background half to even", "Background", "2.5", 2},
        {"background letters are 0", "Background", "x", 0},
        {"background beyond a Long", "Background", "3000000000", std::nullopt},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto row = std::find_if(vl::app::RegistrySettingsBegin(), vl::app::RegistrySettingsEnd(),
                                      [&](const vl::app::RegistrySetting& r) { return qstrcmp(r.keyRead, c.key) == 0; });
        ASSERT_NE(row, vl::app::RegistrySettingsEnd());
        writeFile(QByteArray("[") + row->section + "]\n" + c.key + "=" + c.text + "\n");

        ProgramOptions options = allSetTo(55);
        vl::app::LoadRegistrySettings(options);
        const double read = row->longMember ? options.*row->longMember : options.*row->doubleMember;
        EXPECT_EQ(read, c.expected.value_or(55));
        // Every other row is missing from the store and takes its default.
        ProgramOptions others = options;
        if (row->longMember)
            others.*row->longMember = ProgramOptions{}.*row->longMember;
        else
            others.*row->doubleMember = ProgramOptions{}.*row->doubleMember;
        EXPECT_EQ(others, ProgramOptions{});
    }
}

TEST_F(RegistrySettingsTest, TextThatDoesNotConvertKeepsTheBuiltInDefaultAtProgramStart)
{
    // A text each kind of row fails to convert.
    const auto failingText = [](vl::app::StoredValueKind kind) -> QByteArray {
        switch (kind) {
        case vl::app::StoredValueKind::Long: return "abc";
        case vl::app::StoredValueKind::DoubleValue: return "1E999";
        case vl::app::StoredValueKind::LongValue: return "3000000000";
        }
        return {};
    };
    for (auto row = vl::app::RegistrySettingsBegin(); row != vl::app::RegistrySettingsEnd(); ++row) {
        SCOPED_TRACE(row->keyRead);
        writeFile(QByteArray("[") + row->section + "]\n" + row->keyRead + "=" + failingText(row->kind) + "\n");
        vl::app::ProgramState() = {};  // as the program starts
        vl::app::LoadRegistrySettings();
        // Not 0: a device option read as 0 would write a real choice into the device (WhichMAC -1).
        EXPECT_EQ(vl::app::ProgramState().options, ProgramOptions{});
    }
    vl::app::ProgramState() = {};
}

TEST_F(RegistrySettingsTest, WindowEdgesConvertAsSingles)
{
    const struct {
        const char* name;
        const char* left;
        float expectedLeft;  // the current edge is 300
    } cases[] = {
        {"whole twips", "1500", 1500.0f},
        {"fraction and exponent", "1.5E3", 1500.0f},
        {"negative", "-120", -120.0f},
        {"hexadecimal", "&H10", 16.0f},
        {"letters keep the edge", "abc", 300.0f},
        {"blanks inside keep the edge", "12 34", 300.0f},
        {"beyond a Single keeps the edge", "1E39", 300.0f},
        {"empty keeps the edge", "", 300.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(QByteArray("[Settings]\nMainLeft=") + c.left + "\nMainTop=500\n");
        const MainWindowPosition read = vl::app::ReadMainWindowPosition({300.0f, 300.0f});
        EXPECT_EQ(read.Left, c.expectedLeft);
        EXPECT_EQ(read.Top, 500.0f);
    }
}

TEST(StoredNumberText, ShortestTextOfDoublesAndSingles)
{
    EXPECT_EQ(vl::app::DoubleText(-2147483633.0), "-2147483633");
    EXPECT_EQ(vl::app::DoubleText(1.5), "1.5");
    EXPECT_EQ(vl::app::DoubleText(1e20), "1E+20");
    EXPECT_EQ(vl::app::DoubleText(0.1 + 0.2), "0.3");  // 15 significant digits
    EXPECT_EQ(vl::app::DoubleText(-0.0), "0");
    EXPECT_EQ(vl::app::SingleText(0.1f), "0.1");  // 7 significant digits, not 0.100000001
    EXPECT_EQ(vl::app::SingleText(1234.5f), "1234.5");
    EXPECT_EQ(vl::app::SingleText(-15.0f), "-15");
}

TEST_F(RegistrySettingsTest, ParameterListSectionIsNeitherReadNorChanged)
{
    const QByteArray parameterList = "[ParameterList]\nBackground=9\nShowScanRate=7\nColumn1=2400\n";
    writeFile(parameterList);

    ProgramOptions options;
    vl::app::LoadRegistrySettings(options);
    EXPECT_EQ(options, ProgramOptions{});

    ASSERT_TRUE(vl::app::SaveRegistrySettings(options));
    EXPECT_EQ(vl::GetSetting(QStringLiteral("ParameterList"), QStringLiteral("Background")), "9");
    EXPECT_EQ(vl::GetSetting(QStringLiteral("ParameterList"), QStringLiteral("ShowScanRate")), "7");
    EXPECT_EQ(vl::GetSetting(QStringLiteral("ParameterList"), QStringLiteral("Column1")), "2400");
}

TEST_F(RegistrySettingsTest, AStoreThatCannotBeWrittenIsReported)
{
    // A directory where the file should be: nothing can be written there.
    vl::SetSettingsFile(dir.path());
    EXPECT_FALSE(vl::app::SaveRegistrySettings(ProgramOptions{}));
    EXPECT_FALSE(vl::app::SaveMainWindowPosition({}));
}

}  // namespace
