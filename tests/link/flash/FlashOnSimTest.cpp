/*
 * Runs the link layer's area writers over TCP against the simulated device and checks its flash
 * afterwards. SetUp fills the boot, parameter, par1-file and main-file images with pattern pages
 * from separate seeds, so any misplaced page shows up. One test writes every area after a full
 * erase and compares the results page by page. A second test runs a table of single faults, each
 * on freshly erased flash. A third locks the boot block and expects both boot erase and boot write
 * to fail.
 */
#include "FlashTestHelpers.h"

#include "controller/FirmwareFileImages.h"
#include "controller/Flash.h"
#include "controller/Packets.h"
#include "controller/Timings.h"

#include "sim/Device.h"

#include <vl_link/Protocol.h>

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>

// The area writers against the simulated device: what they write is in its flash afterwards, and
// its named faults give the results the writers promise.
namespace {

using namespace vl;
using namespace vl::link;
namespace proto = vl::protocol;
using vl::sim::Fault;
using vl::sim::FaultRule;
using vl::test::Bytes;
using vl::test::WaitUntil;

// Fills a FaultRule field by field; value stays unset unless it is given.
FaultRule Rule(Fault fault, int command, std::optional<int> times, std::optional<int> value = std::nullopt)
{
    FaultRule rule;
    rule.fault = fault;
    rule.command = command;
    rule.times = times;
    rule.value = value;
    return rule;
}

class FlashOnSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LinkTimings t;
        t.requestWait = 500;
        t.eraseWait = 600;
        SetTimings(t);
        ResetCommunicationState();
        ClearFirmwareFileImages();
        ASSERT_TRUE(m_device.PowerOn());
        m_client.connectToHost(m_device.Address(), proto::kCommandPort);
        ASSERT_TRUE(WaitUntil([this] { return m_client.state() == QAbstractSocket::ConnectedState; }));
        AttachCommandSocket(&m_client);
        // The seeds 0, 70, 120 and 170 keep the page contents of the four images distinct from one
        // another.
        for (std::size_t n = 0; n < m_boot.size(); ++n)
            m_boot[n] = vl::test::PatternPage(static_cast<int>(n));
        for (std::size_t n = 0; n < m_par.size(); ++n) {
            m_par[n] = vl::test::PatternPage(70 + static_cast<int>(n));
            bytFilePar1Image[n] = vl::test::PatternPage(120 + static_cast<int>(n));
        }
        for (std::size_t n = 0; n < 10; ++n)
            bytFileMainImage[n] = vl::test::PatternPage(170 + static_cast<int>(n));
        // The file image holds ten main pages, so main page 10 must stay erased (checked below).
        lngMainPageCount = 10;
    }

    void TearDown() override
    {
        AttachCommandSocket(nullptr);
        ResetCommunicationState();
        ResetTimings();
        ClearFirmwareFileImages();
    }

    QByteArray DevicePage(quint32 base, std::size_t n) const
    {
        // A failed read yields an empty array, which never equals a 256-byte page, so the
        // comparison fails instead of crashing.
        return m_device.GetFlash().Read(base + 256u * static_cast<quint32>(n), 256).value_or(QByteArray());
    }

    vl::sim::Device m_device{vl::sim::DeviceConfig::ForIndex(0)};
    QTcpSocket m_client;
    BootImage m_boot{};
    ParImage m_par{};
};

TEST_F(FlashOnSimTest, AFirmwareWritesAreasLandInTheDeviceFlash)
{
    ASSERT_TRUE(EraseFlashBlock(proto::Area_All));
    ASSERT_TRUE(WriteBootBlock(m_boot));
    ASSERT_TRUE(WriteMainBlock());
    ASSERT_TRUE(WritePar1Block(m_par, false));
    ASSERT_TRUE(WritePar2Block(m_par, true));
    for (std::size_t n = 0; n < m_boot.size(); ++n)
        ASSERT_EQ(DevicePage(proto::kBootBase, n), Bytes(m_boot[n])) << n;
    for (std::size_t n = 0; n < 10; ++n)
        ASSERT_EQ(DevicePage(proto::kMainBase, n), Bytes(bytFileMainImage[n])) << n;
    EXPECT_EQ(DevicePage(proto::kMainBase, 10), QByteArray(256, '\xFF'));
    // From page 3 on, par1 holds the file image while par2 stays erased; par2 is the call made
    // with true.
    for (std::size_t n = 3; n < 32; ++n) {
        ASSERT_EQ(DevicePage(proto::kPar1Base, n), Bytes(bytFilePar1Image[n])) << n;
        ASSERT_EQ(DevicePage(proto::kPar2Base, n), QByteArray(256, '\xFF')) << n;
    }
    // In both areas, page 1 and the first 104 bytes of page 2 come from m_par, and the rest of
    // page 2 comes from the par1 file image.
    for (const quint32 base : {proto::kPar1Base, proto::kPar2Base}) {
        EXPECT_EQ(DevicePage(base, 1), Bytes(m_par[1]));
        EXPECT_EQ(DevicePage(base, 2).left(104), Bytes(m_par[2]).left(104));
        EXPECT_EQ(DevicePage(base, 2).mid(104), Bytes(bytFilePar1Image[2]).mid(104));
    }
}

struct SimFaultCase {
    const char* name;
    FaultRule rule;
    std::function<bool()> call;
    bool result;
    // Cases without extra checks fall back to a check that does nothing.
    std::function<void()> check = [] {};
};

TEST_F(FlashOnSimTest, NamedFaultsGiveTheWritersResults)
{
    // Four corrupted read-backs must still succeed and five must fail, which places the writer's
    // tolerance between the two.
    const SimFaultCase cases[] = {
        {"read-back corrupted four times", Rule(Fault::CorruptReadBack, proto::Cmd_ReadPage, 4),
         [&] { return WriteBootBlock(m_boot); }, true},
        {"read-back corrupted five times", Rule(Fault::CorruptReadBack, proto::Cmd_ReadPage, 5),
         [&] { return WriteBootBlock(m_boot); }, false},
        {"page writes refused five times", Rule(Fault::Nak, proto::Cmd_WritePage, 5),
         [&] { return WriteMainBlock(); }, false},
        {"a parameter page skipped", Rule(Fault::Nak, proto::Cmd_WritePage, 5),
         [&] { return WritePar1Block(m_par, true); }, false,
         [&] {
             // Page 0 stays erased while page 1 holds its data, so the refused page was skipped
             // and the write went on.
             EXPECT_EQ(DevicePage(proto::kPar1Base, 0), QByteArray(256, '\xFF'));
             EXPECT_EQ(DevicePage(proto::kPar1Base, 1), Bytes(m_par[1]));
         }},
        {"erase refused", Rule(Fault::RefuseErase, proto::Cmd_EraseMain, 1),
         [] { return EraseFlashBlock(proto::Area_Main); }, false},
        {"erase within the wait", Rule(Fault::Delay, proto::Cmd_EraseMain, 1, 300),
         [] { return EraseFlashBlock(proto::Area_Main); }, true},
    };
    for (const SimFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the faults and erasing the flash keeps one case from carrying over into the
        // next.
        m_device.ClearFaults();
        m_device.GetFlash().EraseEverything();
        m_device.SetFault(c.rule);
        EXPECT_EQ(c.call(), c.result);
        c.check();
    }
}

TEST_F(FlashOnSimTest, TheBootLockKeepsTheBootAreaFromBeingWritten)
{
    // Locking comes first, so both the boot erase and the boot write below must be refused.
    ASSERT_TRUE(LockBootBlock());
    EXPECT_TRUE(m_device.GetFlash().BootLocked());
    EXPECT_FALSE(EraseFlashBlock(proto::Area_Boot));
    EXPECT_FALSE(WriteBootBlock(m_boot));
}

}  // namespace
