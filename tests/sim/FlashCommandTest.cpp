/*
 * Drives a simulated device's flash command set over a raw TCP client and checks both the replies
 * and the simulator's flash directly. Each FlashCommands test starts one device and opens m_client
 * to it. Ack sends a request and reduces the reply to its code. Write pairs an address load with a
 * page write. The tests cover page reads decoded through the component's record classes, NOR-style
 * programming with an advancing address pointer, address and length checks, per-area erase, the
 * boot lock handshake, reboot timing and the fallback to the backup parameter set. A last test
 * starts a device from a saved .mem image.
 */
#include "RawClient.h"

#include "sim/FlashRecords.h"
#include "sim/RecordScope.h"

#include <vl_link/clsParameter_1.h>

#include <QTemporaryDir>

namespace simtest {
namespace {

using vl::sim::Flash;

class FlashCommands : public SimTest {
protected:
    // One device is started and m_client is opened to it before each test, so Dev() and m_client
    // refer to that single unit throughout.
    void SetUp() override
    {
        StartDevices(1);
        Open(m_client);
    }
    // Sends one request and returns only the reply's code; an absent reply yields 0 rather than
    // dereferencing an empty result.
    quint8 Ack(quint8 code, const QByteArray& payload = {}, quint16 id = p::kDefaultId)
    {
        const auto reply = m_client.Request(code, payload, id);
        return reply ? reply->code : 0;
    }
    // The && short-circuits, so the page is sent only once the address load was acknowledged. The
    // address load uses the default id and the page uses kPageId; true means both steps were
    // acknowledged.
    bool Write(quint32 address, const QByteArray& page)
    {
        return Ack(p::Cmd_LoadAddress, Address32(address)) == p::kAck && Ack(p::Cmd_WritePage, page, p::kPageId) == p::kAck;
    }
    RawClient m_client;
};

// The four pages are copied into the component's global PAR1 image so clsParameter_1 can decode
// them. The last two checks pin the TCP command log of the read: five entries, the last four
// equal, with the second one carrying the page id.
TEST_F(FlashCommands, FourParameterPagesDecodeWithTheRecordClasses)
{
    const QByteArray pages = ReadPages(m_client, p::kPar1Base, 4);
    ASSERT_EQ(pages.size(), 1024);
    vl::sim::RecordScope scope;
    for (int n = 0; n < 4; ++n)
        std::copy_n(reinterpret_cast<const quint8*>(pages.constData()) + n * 256, 256, vl::bytPar1Image[n].begin());
    const vl::clsParameter_1 record;
    EXPECT_EQ(record.strVL_Name(), QStringLiteral("VL-1"));
    EXPECT_EQ(record.strIP_Address(), QStringLiteral("10.77.0.11"));
    EXPECT_EQ(record.strNetwork_Name(), QStringLiteral("Office"));
    EXPECT_EQ(record.lngPassword_Status(), 0);
    EXPECT_EQ(Dev().Log().TcpCodes(), (QVector<int>{32, 33, 33, 33, 33}));
    EXPECT_EQ(Dev().Log().Entries()[1].id, p::kPageId);
}

TEST_F(FlashCommands, WriteProgramsWithNorSemanticsAndReadsBack)
{
    // Sixth page of MAIN. Programming 0xF0 and then 0x3C leaves 0xF0 & 0x3C = 0x30, since a write
    // can only clear bits, and the read-back confirms it.
    const quint32 page = p::kMainBase + 5 * 256;
    ASSERT_TRUE(Write(page, Page(static_cast<char>(0xF0))));
    ASSERT_TRUE(Write(page, Page(0x3C)));
    EXPECT_EQ(ReadPages(m_client, page, 1), Page(0x30));
    // The pointer moves one page per read and write.
    ASSERT_TRUE(Write(page, Page(0x30)));
    // No address is loaded before this write, so it lands on the page after the one just written,
    // as the direct flash read at page + 256 confirms.
    EXPECT_EQ(Ack(p::Cmd_WritePage, Page(0x00), p::kPageId), p::kAck);
    EXPECT_EQ(Dev().GetFlash().Read(page + 256, 256), Page(0x00));
}

TEST_F(FlashCommands, BadAddressesAndLengthsAreRefused)
{
    EXPECT_EQ(Ack(p::Cmd_ReadPage, {}, p::kPageId), p::kNak);  // no address loaded since boot
    // One page below the flash base lies outside the array.
    EXPECT_EQ(Ack(p::Cmd_LoadAddress, Address32(p::kFlashBase - 256)), p::kNak);
    // kFlashBase + kFlashSize is one past the last byte, so it is refused as well.
    EXPECT_EQ(Ack(p::Cmd_LoadAddress, Address32(p::kFlashBase + p::kFlashSize)), p::kNak);
    // An address one byte past PAR1's base is refused even though it lies inside the array.
    EXPECT_EQ(Ack(p::Cmd_LoadAddress, Address32(p::kPar1Base + 1)), p::kNak);
    // The last page is accepted and can be read once; that read moves the pointer past the end.
    EXPECT_EQ(Ack(p::Cmd_LoadAddress, Address32(p::kFlashBase + p::kFlashSize - 256)), p::kAck);
    EXPECT_EQ(Ack(p::Cmd_ReadPage, {}, p::kPageId), p::kAck);
    EXPECT_EQ(Ack(p::Cmd_ReadPage, {}, p::kPageId), p::kNak);  // ran off the end
    EXPECT_EQ(Ack(p::Cmd_LoadAddress, Address32(p::kMainBase)), p::kAck);
    // A 200-byte page is sent raw and its reply is parsed directly. It must be refused and must
    // leave MAIN's first page fully erased.
    m_client.SendRequest(p::Cmd_WritePage, p::kPageId, QByteArray(200, 0));
    const auto shortWrite = ParsePacket(m_client.Receive());
    ASSERT_TRUE(shortWrite);
    EXPECT_EQ(shortWrite->code, p::kNak);
    EXPECT_EQ(Dev().GetFlash().Read(p::kMainBase, 256), Page(static_cast<char>(0xFF)));
}

// One erase command, the page it must clear, and the pages in other areas that must survive it.
struct EraseRow {
    quint8 code;
    quint32 erased;
    std::vector<quint32> kept;
};

TEST_F(FlashCommands, EachEraseClearsItsAreaOnly)
{
    // One page in each area: BOOT page 32, PAR1 page 20, PAR2 page 20 and MAIN page 1.
    const std::vector<quint32> pages{p::kBootBase + 32 * 256, p::kPar1Base + 20 * 256, p::kPar2Base + 20 * 256, p::kMainBase + 256};
    const std::vector<EraseRow> rows{
        {p::Cmd_EraseBoot, pages[0], {pages[1], pages[2], pages[3]}},
        {p::Cmd_ErasePar1, pages[1], {pages[0], pages[2], pages[3]}},
        {p::Cmd_ErasePar2, pages[2], {pages[0], pages[1], pages[3]}},
        {p::Cmd_EraseMain, pages[3], {pages[0], pages[1], pages[2]}},
    };
    for (const EraseRow& row : rows) {
        // All four pages are zeroed before each command because the previous row left one of them
        // erased, and every page must start at 0 for the kept checks to mean anything.
        for (const quint32 page : pages)
            ASSERT_TRUE(Write(page, Page(0)));
        EXPECT_EQ(Ack(row.code), p::kAck) << int(row.code);
        EXPECT_EQ(Dev().GetFlash().Read(row.erased, 256), Page(static_cast<char>(0xFF))) << int(row.code);
        for (const quint32 page : row.kept)
            EXPECT_EQ(Dev().GetFlash().Read(page, 256), Page(0)) << int(row.code) << " " << page;
    }
    EXPECT_EQ(Ack(p::Cmd_EraseAll), p::kAck);
    // With BOOT unlocked, erase-all must leave every byte at 0xFF. 0x48000 is the whole array, the
    // same size FlashTest asserts for Bytes().
    EXPECT_EQ(Dev().GetFlash().Bytes().count(static_cast<char>(0xFF)), 0x48000);
}

// The lock is accepted only when it directly follows a load of kBootLockGuard and carries a page
// of zero bytes. Once set, BOOT refuses page writes and its own erase, survives erase-all, and
// stays locked across a reboot.
TEST_F(FlashCommands, BootLocksOnlyRightAfterTheGuardAndForGood)
{
    const QByteArray zeros = Page(0);
    // Without the guard address just loaded, the lock is refused.
    EXPECT_EQ(Ack(p::Cmd_LockBootBlock, zeros, p::kPageId), p::kNak);
    EXPECT_EQ(Ack(p::Cmd_LoadAddress, Address32(p::kBootLockGuard)), p::kAck);
    EXPECT_EQ(Ack(p::Cmd_Ping), p::kAck);
    EXPECT_EQ(Ack(p::Cmd_LockBootBlock, zeros, p::kPageId), p::kNak);  // something came between
    EXPECT_EQ(Ack(p::Cmd_LoadAddress, Address32(p::kBootLockGuard)), p::kAck);
    EXPECT_EQ(Ack(p::Cmd_LockBootBlock, Page(1), p::kPageId), p::kNak);  // not zero bytes
    EXPECT_FALSE(Dev().GetFlash().BootLocked());
    // After the three refused attempts, the status reply must still report boot_stat 0.
    EXPECT_EQ(ParseReply(m_client.Request(p::Cmd_BootStatus)->payload).Value(QStringLiteral("boot_stat")), QStringLiteral("0"));

    EXPECT_EQ(Ack(p::Cmd_LoadAddress, Address32(p::kBootLockGuard)), p::kAck);
    EXPECT_EQ(Ack(p::Cmd_LockBootBlock, zeros, p::kPageId), p::kAck);
    EXPECT_EQ(ParseReply(m_client.Request(p::Cmd_BootStatus)->payload).Value(QStringLiteral("boot_stat")), QStringLiteral("1"));
    // BOOT is snapshotted so that erase-all can be shown to leave it unchanged byte for byte while
    // PAR1's 8192 bytes are wiped.
    const QByteArray boot = Dev().GetFlash().Area(p::Area_Boot);
    EXPECT_EQ(Ack(p::Cmd_LoadAddress, Address32(p::kBootBase + 256)), p::kAck);
    EXPECT_EQ(Ack(p::Cmd_WritePage, zeros, p::kPageId), p::kNak);
    EXPECT_EQ(Ack(p::Cmd_EraseBoot), p::kNak);
    // Erase-all is still acknowledged with BOOT locked; the next two checks show it clears PAR1
    // and leaves BOOT as it was.
    EXPECT_EQ(Ack(p::Cmd_EraseAll), p::kAck);
    EXPECT_EQ(Dev().GetFlash().Area(p::Area_Boot), boot);
    EXPECT_EQ(Dev().GetFlash().Area(p::Area_Par1), QByteArray(8192, static_cast<char>(0xFF)));

    // The lock is read back after a full reboot, so it must be held by the flash and not by the
    // running session.
    Dev().Reboot();
    ASSERT_TRUE(WaitUntil([this] { return Dev().IsOn(); }));
    EXPECT_TRUE(Dev().GetFlash().BootLocked());
}

// The settings road: a new address in PAR1 takes effect at the reboot, and the device answers
// from it; the ACK of the reboot request comes before the connection drops.
TEST_F(FlashCommands, RebootAcksGoesSilentAndReturnsWithItsNewFlash)
{
    // Three PAR1 pages, 768 bytes, are read so the record can be edited and written back.
    QByteArray pages = ReadPages(m_client, p::kPar1Base, 3);
    ASSERT_EQ(pages.size(), 768);
    {
        vl::sim::RecordScope scope;
        for (int n = 0; n < 3; ++n)
            std::copy_n(reinterpret_cast<const quint8*>(pages.constData()) + n * 256, 256, vl::bytPar1Image[n].begin());
        vl::clsParameter_1 record;
        record.set_strIP_Address(QStringLiteral("10.77.0.77"));
        record.set_strVL_Name(QStringLiteral("Renamed"));
        for (int n = 0; n < 3; ++n)
            pages.replace(n * 256, 256, QByteArray(reinterpret_cast<const char*>(vl::bytPar1Image[n].data()), 256));
    }
    // PAR1 is erased first because a page write can only clear bits; writing the new pages over
    // the old ones would AND the two together.
    ASSERT_EQ(Ack(p::Cmd_ErasePar1), p::kAck);
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(Write(p::kPar1Base + 256 * n, pages.mid(n * 256, 256)));
    ASSERT_EQ(Dev().Address().toString(), QStringLiteral("10.77.0.11"));  // runs with what it booted with

    // Reboot takes a one-byte zero payload. The ACK must arrive before the socket drops, and the
    // next wait observes the drop within 1000 ms.
    EXPECT_EQ(Ack(p::Cmd_Reboot, QByteArray(1, 0)), p::kAck);
    ASSERT_TRUE(WaitUntil([this] { return m_client.Socket().state() == QAbstractSocket::UnconnectedState; }, 1000));
    EXPECT_TRUE(Dev().IsRebooting());
    RawClient during;
    // While the device reboots, a connect to the old address must not succeed within 100 ms.
    EXPECT_FALSE(during.Connect(QHostAddress(QStringLiteral("10.77.0.11")), 100));

    // Once the device is back on, the boot counter is 2 and the device has taken the address
    // written into PAR1.
    ASSERT_TRUE(WaitUntil([this] { return Dev().IsOn(); }, 2000));
    EXPECT_EQ(Dev().Boots(), 2);
    EXPECT_EQ(Dev().Address().toString(), QStringLiteral("10.77.0.77"));
    RawClient after;
    ASSERT_TRUE(after.Connect(QHostAddress(QStringLiteral("10.77.0.77"))));
    const auto ip = after.Request(p::Cmd_IPSettings);
    ASSERT_TRUE(ip);
    EXPECT_EQ(ParseReply(ip->payload).Value(QStringLiteral("ip")), QStringLiteral("10.77.0.77"));
    const auto general = after.Request(p::Cmd_RadioCard);
    EXPECT_EQ(ParseReply(general->payload).Value(QStringLiteral("vl_name")), QStringLiteral("Renamed"));
    const auto timer = after.Request(p::Cmd_SystemTimer);
    EXPECT_LT(ParseReply(timer->payload).Value(QStringLiteral("sys_time")).toInt(), 8);  // up-time restarted
}

// A rebooting unit answers nothing: a connect made meanwhile is neither accepted nor refused,
// and the same connect completes once the device is back (the peer's own SYN retry reaches it).
TEST_F(FlashCommands, ConnectDuringRebootStaysUnansweredAndCompletesOnceTheDeviceIsBack)
{
    // A 500 ms reboot window leaves time to start a connect while the device is down.
    Dev().SetRebootMs(500);
    ASSERT_EQ(Ack(p::Cmd_Reboot, QByteArray(1, 0)), p::kAck);
    ASSERT_TRUE(WaitUntil([this] { return m_client.Socket().state() == QAbstractSocket::UnconnectedState; }, 1000));
    ASSERT_TRUE(Dev().IsRebooting());

    QTcpSocket during;
    QList<QAbstractSocket::SocketError> errors;
    // Every socket error is collected, so a refusal during the reboot would appear here.
    QObject::connect(&during, &QAbstractSocket::errorOccurred, [&](QAbstractSocket::SocketError e) { errors << e; });
    during.connectToHost(Dev().Address(), p::kCommandPort);
    // At the moment the device is back on, the connect must still be pending with no error
    // recorded.
    ASSERT_TRUE(WaitUntil([this] { return Dev().IsOn(); }, 3000));
    EXPECT_EQ(during.state(), QAbstractSocket::ConnectingState) << "the connect did not stay pending while rebooting";
    EXPECT_TRUE(errors.isEmpty()) << "refused while rebooting: " << during.errorString().toStdString();

    ASSERT_TRUE(WaitUntil([&] { return during.state() == QAbstractSocket::ConnectedState; }, 5000))
        << "the connect did not complete after the reboot: " << during.errorString().toStdString();
    // The log is cleared so that the only TCP entry afterwards is this ping.
    Dev().ClearLog();
    during.write(p::BuildPacket(p::Cmd_Ping, p::kDefaultId, {}));
    // Waits for at least a full header before parsing the reply.
    ASSERT_TRUE(WaitUntil([&] { return during.bytesAvailable() >= p::kHeaderSize; }, 2000));
    const auto reply = ParsePacket(during.readAll());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, p::kAck);
    EXPECT_EQ(Dev().Log().TcpCodes(), QVector<int>{p::Cmd_Ping});
    // A boot count of 2 shows the socket reached the unit after exactly one reboot.
    EXPECT_EQ(Dev().Boots(), 2);
}

TEST_F(FlashCommands, ErasedPar1MakesTheDeviceRunFromTheBackupAfterReboot)
{
    // Before the reboot the device still reports the real set, because erasing PAR1 does not
    // change what it loaded at boot.
    ASSERT_EQ(Ack(p::Cmd_ErasePar1), p::kAck);
    EXPECT_EQ(ParseReply(m_client.Request(p::Cmd_ActiveParameterSet)->payload).Value(QStringLiteral("which_par")),
              QStringLiteral("real"));
    ASSERT_EQ(Ack(p::Cmd_Reboot, QByteArray(1, 0)), p::kAck);
    // Waits on the boot counter and then opens a fresh client, since the reboot dropped the old
    // connection.
    ASSERT_TRUE(WaitUntil([this] { return Dev().Boots() == 2; }, 2000));
    RawClient after;
    Open(after);
    const auto which = after.Request(p::Cmd_ActiveParameterSet);
    ASSERT_TRUE(which);
    // The whole payload is compared, so both its header line and the bracketed value are fixed.
    EXPECT_EQ(which->payload, QByteArray("active parameter set\nwhich_par: [backup]\n"));
}

}  // namespace
}  // namespace simtest

namespace simtest {
namespace {

// A device saved to a .mem file and a second device started from that file hold the same flash;
// the second runs with the first one's records until its flash says otherwise.
TEST(ImageFile, ADeviceStartsFromASavedFlash)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vl.mem"));
    // Device 0's config is changed so its records carry values that the second device can only get
    // from the saved file.
    vl::sim::DeviceConfig first = vl::sim::DeviceConfig::ForIndex(0);
    first.vlName = QStringLiteral("Saved");
    first.passwordStatus = 2;
    {
        vl::sim::Device device(first);
        ASSERT_TRUE(device.PowerOn());
        // The image is saved inside the block, so the first device is destroyed before the second
        // one starts.
        ASSERT_TRUE(device.GetFlash().SaveMem(path));
    }
    // Config index 5 is given the saved image; its name, password status and address must all come
    // from that flash.
    vl::sim::DeviceConfig second = vl::sim::DeviceConfig::ForIndex(5);
    second.imageFile = path;
    vl::sim::Device device(second);
    ASSERT_TRUE(device.PowerOn());
    EXPECT_EQ(device.Record().vlName, QStringLiteral("Saved"));
    EXPECT_EQ(device.Record().passwordStatus, 2);
    EXPECT_EQ(device.Address().toString(), QStringLiteral("10.77.0.11"));  // the address in its flash

    // A missing image file makes PowerOn fail, fill in the error text and leave the device off.
    vl::sim::DeviceConfig missing = vl::sim::DeviceConfig::ForIndex(6);
    missing.imageFile = dir.filePath(QStringLiteral("none.mem"));
    vl::sim::Device broken(missing);
    QString error;
    EXPECT_FALSE(broken.PowerOn(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(broken.IsOn());
}

}  // namespace
}  // namespace simtest
