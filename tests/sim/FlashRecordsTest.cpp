/*
 * Checks the simulator's FlashRecords against the component's own record classes. WriteDefaults
 * fills a Flash from a DeviceConfig. The tests copy its areas into the component's global images
 * under a RecordScope and decode them with clsBoot_Block, clsParameter_1 and clsDefaults. They
 * also confirm that building and reading records leaves those globals as a fixture set them, and
 * check when Read reports the backup parameter set.
 */
#include "sim/FlashRecords.h"
#include "sim/RecordScope.h"

#include <vl_link/Protocol.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsDefaults.h>
#include <vl_link/clsParameter_1.h>

#include <gtest/gtest.h>

namespace {

namespace p = vl::protocol;
using namespace vl::sim;

// Index 2's config with a non-default network type, network name, password status and passwords,
// so each field can be traced into the records.
DeviceConfig Config()
{
    DeviceConfig config = DeviceConfig::ForIndex(2);
    config.networkType = 6;
    config.networkName = QStringLiteral("Bridge");
    config.passwordStatus = 1;
    config.password = QStringLiteral("rw-secret");
    config.masterPassword = QStringLiteral("master");
    return config;
}

// Puts a flash area into an image, page by page.
void Load(std::span<vl::ImagePage> image, const QByteArray& area)
{
    // Copies image.size() pages of 256 bytes from the start of area. The area must hold at least
    // that many bytes, since its length is not checked.
    for (std::size_t n = 0; n < image.size(); ++n)
        std::copy_n(reinterpret_cast<const quint8*>(area.constData()) + n * 256, 256, image[n].begin());
}

// The component's own state in the same process: whatever the simulator does, it stays as it was.
class ComponentState : public ::testing::Test {
protected:
    // Each global image is filled with its own byte and both flags are cleared, then all are
    // snapshotted, so any write the simulator makes to the component shows up as a difference.
    void SetUp() override
    {
        for (auto& page : vl::bytBootImage)
            page.fill(0x11);
        for (auto& page : vl::bytPar1Image)
            page.fill(0x22);
        for (auto& page : vl::bytPar2Image)
            page.fill(0x33);
        vl::blnUnlocked = false;
        vl::blnParameterChanged = false;
        m_boot = vl::bytBootImage;
        m_par1 = vl::bytPar1Image;
        m_par2 = vl::bytPar2Image;
    }
    void ExpectUntouched()
    {
        EXPECT_TRUE(vl::bytBootImage == m_boot);
        EXPECT_TRUE(vl::bytPar1Image == m_par1);
        EXPECT_TRUE(vl::bytPar2Image == m_par2);
        EXPECT_FALSE(vl::blnUnlocked);
        EXPECT_FALSE(vl::blnParameterChanged);
    }
    vl::BootImage m_boot;
    vl::ParImage m_par1;
    vl::ParImage m_par2;
};

TEST_F(ComponentState, BuildingAndReadingRecordsLeavesTheComponentAsItWas)
{
    // WriteDefaults and Read run on a local Flash; the test passes only if neither leaves a trace
    // in the globals.
    Flash flash;
    FlashRecords::WriteDefaults(flash, Config());
    const DeviceRecord record = FlashRecords::Read(flash);
    EXPECT_EQ(record.vlName, QStringLiteral("VL-3"));
    ExpectUntouched();
}

TEST(FlashRecords, DefaultContentDecodesWithTheRecordClasses)
{
    Flash flash;
    FlashRecords::WriteDefaults(flash, Config());
    RecordScope scope;
    // BOOT and PAR1 are loaded into the global images that the record classes decode.
    Load(vl::bytBootImage, flash.Area(p::Area_Boot));
    Load(vl::bytPar1Image, flash.Area(p::Area_Par1));
    const vl::clsBoot_Block boot;
    EXPECT_EQ(boot.strMac_Address(), QStringLiteral("02:56:58:4D:00:0D"));
    EXPECT_EQ(boot.strResale_Serial_Number(), QStringLiteral("VX00013"));
    EXPECT_EQ(boot.strMaster_Password(), QStringLiteral("master"));
    EXPECT_EQ(boot.lngEnd_Of_Record_Tag(), FlashRecords::kBootRecordTag);
    const vl::clsParameter_1 current;
    EXPECT_EQ(current.strVL_Name(), QStringLiteral("VL-3"));
    EXPECT_EQ(current.strIP_Address(), QStringLiteral("10.77.0.13"));
    EXPECT_EQ(current.lngNetwork_Type(), 6);
    EXPECT_EQ(current.strNetwork_Name(), QStringLiteral("Bridge"));
    EXPECT_EQ(static_cast<quint8>(flash.Area(p::Area_Par1)[64]), 0xDC);  // bridge marker stored
    EXPECT_EQ(current.strPassword(), QStringLiteral("rw-secret"));
    EXPECT_EQ(current.lngPassword_Status(), 1);
    EXPECT_EQ(current.lngEnd_Of_Record_Tag_2(), FlashRecords::kParameterRecordTag);
    const vl::clsDefaults defaults;
    EXPECT_EQ(defaults.strVL_Name(), QStringLiteral("VL-3"));
    // PAR2 starts with the same 616 bytes as PAR1, so the backup set is a copy of the current one.
    EXPECT_EQ(flash.Area(p::Area_Par2).left(616), flash.Area(p::Area_Par1).left(616));
    // Pages past the records stay erased.
    EXPECT_EQ(flash.Area(p::Area_Par1).mid(616).count(static_cast<char>(0xFF)), 8192 - 616);
}

TEST(FlashRecords, RunsFromTheBackupOnlyWhenPar1IsInvalidAndPar2Valid)
{
    Flash flash;
    FlashRecords::WriteDefaults(flash, Config());
    // With both sets valid, Read uses PAR1.
    EXPECT_FALSE(FlashRecords::Read(flash).runsFromBackup);
    flash.Erase(p::Area_Par1);
    // With PAR1 erased and PAR2 intact, Read takes the record from the backup and still finds the
    // configured name.
    const DeviceRecord backup = FlashRecords::Read(flash);
    EXPECT_TRUE(backup.runsFromBackup);
    EXPECT_EQ(backup.vlName, QStringLiteral("VL-3"));
    flash.Erase(p::Area_Par2);
    // With both sets erased the flag is false again, so a backup is reported only when PAR2 itself
    // is valid.
    EXPECT_FALSE(FlashRecords::Read(flash).runsFromBackup);
}

}  // namespace
