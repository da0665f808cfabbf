#include "FlashFixture.h"

#include "controller/Flash.h"

#include <QTimer>

#include <functional>

namespace {

using namespace vl;
using namespace vl::link;
using vl::test::FakeFlashDevice;
namespace proto = vl::protocol;
using Kind = FakeFlashDevice::FaultKind;

class FlashPrimitivesTest : public vl::test::FlashFixture {};

TEST_F(FlashPrimitivesTest, LoadAddressSendsTheAddressMostSignificantByteFirst)
{
    EXPECT_TRUE(WriteLoadAddress(0x01004100));
    ASSERT_EQ(m_device.requests().size(), 1);
    const auto& r = m_device.requests()[0];
    EXPECT_EQ(r.command, proto::Cmd_LoadAddress);
    EXPECT_EQ(r.id, 0xFFFE);
    EXPECT_EQ(r.payload, QByteArray::fromHex("01004100"));
    EXPECT_EQ(m_device.Pointer(), 0x01004100u);
}

TEST_F(FlashPrimitivesTest, RefusedLoadAddressIsNotSentAgain)
{
    EXPECT_FALSE(WriteLoadAddress(0x00000100));  // outside flash: the device refuses
    m_device.AddFault({Kind::NoReply, proto::Cmd_LoadAddress});
    EXPECT_FALSE(WriteLoadAddress(0x01000000));  // no reply: the wait runs out
    EXPECT_EQ(Commands(), (QVector<int>{proto::Cmd_LoadAddress, proto::Cmd_LoadAddress}));
}

// Each primitive asked while another request is on the wire goes out once, after that request
// has its reply, or after its own wait ran out and its late reply came (the unit answers in
// order); the request on the wire keeps its own reply, a late one is taken by nobody; nothing is
// refused for the busy wire.
TEST_F(FlashPrimitivesTest, EachPrimitiveAskedWhileAnotherRequestIsOnTheWireGoesOutAfterIt)
{
    ImagePage page = vl::test::PatternPage(3);
    const struct {
        const char* name;
        quint8 command;
        std::function<bool()> call;
    } cases[] = {
        {"load address", proto::Cmd_LoadAddress, [] { return WriteLoadAddress(0x01004000); }},
        {"write page", proto::Cmd_WritePage, [&] { return WriteBlock(page); }},
        {"read page", proto::Cmd_ReadPage, [&] { return ReadBlock(page); }},
        {"erase", proto::Cmd_ErasePar1, [] { return EraseFlashBlock(2); }},
    };
    const int requestWait = Timings().requestWait;
    const struct {
        const char* name;
        int pingDelay;
        bool pingAcknowledged;
    } pings[] = {
        {", the ping answered within its wait", 150, true},
        {", the ping answered after its wait", requestWait + 250, false},
    };
    for (const auto& p : pings) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + p.name);
            ASSERT_TRUE(WriteLoadAddress(0x01004000));
            m_device.ClearRequests();
            m_device.AddFault({Kind::Delay, proto::Cmd_Ping, 1, p.pingDelay});
            Exchange ping;
            ASSERT_TRUE(SendPacket(ping, {}, proto::Cmd_Ping, proto::kDefaultId));
            const std::uint32_t start = TickCount();
            EXPECT_TRUE(c.call()) << "the primitive did not get its own reply";
            EXPECT_GE(TicksSince(start), static_cast<std::uint32_t>(p.pingDelay) - 10u)
                << "done before the request on the wire was";
            EXPECT_EQ(ping.Acknowledged(), p.pingAcknowledged) << "the request on the wire lost its own reply";
            EXPECT_EQ(ping.Answered(), p.pingAcknowledged) << "a reply that came after its wait was taken";
            ASSERT_EQ(Commands(), (QVector<int>{proto::Cmd_Ping, c.command}));
            // It went out once the ping's reply had come: the unit owed nothing more.
            EXPECT_GE(m_device.requests()[1].arrivedAt - m_device.requests()[0].arrivedAt, p.pingDelay - 10)
                << "sent before the reply the unit owed";
            EXPECT_FALSE(WireBusy());
        }
    }
}

struct EraseCase {
    const char* name;
    std::optional<FakeFlashDevice::Fault> fault;
    bool result;
    bool erased;
};

TEST_F(FlashPrimitivesTest, EraseSucceedsOnlyWithAnAcknowledgementWithinTheEraseWait)
{
    LinkTimings t = Timings();
    t.eraseWait = 600;
    t.requestWait = 50;  // the erase must not use the shorter request wait
    SetTimings(t);
    const EraseCase cases[] = {
        {"prompt", std::nullopt, true, true},
        {"within the wait", FakeFlashDevice::Fault{Kind::Delay, proto::Cmd_ErasePar1, 1, 300}, true, true},
        {"refused", FakeFlashDevice::Fault{Kind::Nak, proto::Cmd_ErasePar1}, false, false},
        // last: its reply arrives after the wait
        {"beyond the wait", FakeFlashDevice::Fault{Kind::Delay, proto::Cmd_ErasePar1, 1, 900}, false, true},
    };
    for (const EraseCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_device.flash().fill('\0');
        m_device.ClearRequests();
        if (c.fault)
            m_device.AddFault(*c.fault);
        EXPECT_EQ(EraseFlashBlock(proto::Area_Par1), c.result);
        ASSERT_EQ(Commands(), QVector<int>{proto::Cmd_ErasePar1});
        EXPECT_EQ(m_device.Page(proto::kPar1Base + 256 * 31), QByteArray(256, c.erased ? '\xFF' : '\0'));
        EXPECT_EQ(m_device.Page(proto::kPar2Base), QByteArray(256, '\0'));
    }
}

TEST_F(FlashPrimitivesTest, EraseCommandsByAreaAndNothingSentForAnUnknownArea)
{
    for (qint32 area = 1; area <= 5; ++area)
        EXPECT_TRUE(EraseFlashBlock(area));
    EXPECT_EQ(Commands(), (QVector<int>{43, 44, 45, 46, 47}));
    m_device.ClearRequests();
    EXPECT_FALSE(EraseFlashBlock(0));
    EXPECT_FALSE(EraseFlashBlock(6));
    EXPECT_TRUE(m_device.requests().isEmpty());
}

TEST_F(FlashPrimitivesTest, WriteAndReadAPageAtThePointer)
{
    const ImagePage written = vl::test::PatternPage(9);
    ASSERT_TRUE(WriteLoadAddress(proto::kMainBase + 256 * 3));
    ASSERT_TRUE(WriteBlock(written));
    EXPECT_EQ(m_device.Page(proto::kMainBase + 256 * 3), vl::test::Bytes(written));
    ASSERT_TRUE(WriteLoadAddress(proto::kMainBase + 256 * 3));
    ImagePage read{};
    ASSERT_TRUE(ReadBlock(read));
    EXPECT_TRUE(CompareBlock(written, read));
    const auto& requests = m_device.requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[1].id, proto::kPageId);
    EXPECT_EQ(requests[1].payload, vl::test::Bytes(written));
    EXPECT_EQ(requests[3].id, proto::kPageId);
    EXPECT_TRUE(requests[3].payload.isEmpty());

    m_device.AddFault({Kind::Nak, proto::Cmd_WritePage});
    EXPECT_FALSE(WriteBlock(written));
}

struct ReadCase {
    const char* name;
    FakeFlashDevice::Fault fault;
    // The reply came, whole, after the wait: the stream stays in step and the next request on
    // the connection gets its own reply.
    bool lateWholePage;
};

// Only a whole page within the wait counts; a failed read leaves the buffer as it was. A page
// cut short leaves the unit owing the rest for good (the stream is out of step), so each case
// starts on a fresh connection state.
TEST_F(FlashPrimitivesTest, APageReadThatIsNotExactlyOnePageFails)
{
    const int late = Timings().requestWait + 250;
    const ReadCase cases[] = {
        {"100 bytes, then silence", {Kind::ShortPayload, proto::Cmd_ReadPage, 1, 100}, false},
        {"100 bytes ended by the next packet", {Kind::ShortThenStray, proto::Cmd_ReadPage, 1, 100}, false},
        {"refused", {Kind::Nak, proto::Cmd_ReadPage}, false},
        {"a whole page after the wait", {Kind::Delay, proto::Cmd_ReadPage, 1, late}, true},
        {"no reply", {Kind::NoReply, proto::Cmd_ReadPage}, false},
    };
    const ImagePage before = vl::test::PatternPage(4);
    m_device.flash().replace(0, 256, vl::test::Bytes(vl::test::PatternPage(5)));
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCommunicationState();
        AttachCommandSocket(&m_client);
        m_device.AddFault(c.fault);
        ImagePage page = before;
        ASSERT_TRUE(WriteLoadAddress(proto::kBootBase));
        EXPECT_FALSE(ReadBlock(page));
        EXPECT_EQ(page, before);
        if (!c.lateWholePage)
            continue;
        // The late page is dropped when it comes; the next request goes out after it and is
        // answered itself.
        ASSERT_TRUE(vl::test::WaitUntil([] { return !WireBusy(); }));
        EXPECT_EQ(page, before);
        ASSERT_TRUE(WriteLoadAddress(proto::kBootBase));
        ASSERT_TRUE(ReadBlock(page));
        EXPECT_EQ(vl::test::Bytes(page), m_device.Page(proto::kBootBase));
    }
}

TEST_F(FlashPrimitivesTest, CompareLooksAtEveryByte)
{
    const ImagePage a = vl::test::PatternPage(1);
    for (std::size_t i : {std::size_t{0}, std::size_t{128}, std::size_t{255}}) {
        ImagePage b = a;
        b[i] ^= 1;
        EXPECT_FALSE(CompareBlock(a, b)) << i;
    }
    EXPECT_TRUE(CompareBlock(a, ImagePage(a)));
}

struct LockCase {
    const char* name;
    QVector<FakeFlashDevice::Fault> faults;
    bool result;
    QVector<int> commands;
};

TEST_F(FlashPrimitivesTest, BootLockNeedsTheGuardAndTriesTheLockThreeTimes)
{
    using F = FakeFlashDevice::Fault;
    const int L = proto::Cmd_LoadAddress, K = proto::Cmd_LockBootBlock;
    const LockCase cases[] = {
        {"first lock acknowledged", {}, true, {L, K}},
        {"second lock acknowledged", {F{Kind::Nak, proto::Cmd_LockBootBlock}}, true, {L, K, K}},
        {"three locks refused", {F{Kind::Nak, proto::Cmd_LockBootBlock, 3}}, false, {L, K, K, K}},
        {"guard refused", {F{Kind::Nak, proto::Cmd_LoadAddress}}, false, {L}},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Locks never answered leave the unit owing their replies for good: each case starts on
        // a fresh connection state.
        ResetCommunicationState();
        AttachCommandSocket(&m_client);
        m_device.ClearRequests();
        for (const auto& f : c.faults)
            m_device.AddFault(f);
        EXPECT_EQ(LockBootBlock(), c.result);
        EXPECT_EQ(Commands(), c.commands);
        const auto& requests = m_device.requests();
        EXPECT_EQ(requests[0].payload, QByteArray::fromHex("5AA5C33C"));
        for (qsizetype i = 1; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].payload, QByteArray(256, '\0'));
            EXPECT_EQ(requests[i].id, proto::kPageId);
        }
    }
}

// A lock the unit never answers leaves it out of step: the next lock waits for that reply, then
// asks the unit with a ping; the ping's answer is taken for the lock's, the ping stays owed through
// the unit's silence, and the link is judged lost. No further lock goes out, and none is done.
TEST_F(FlashPrimitivesTest, ALockNeverAnsweredLeavesTheUnitOutOfStepAndTheLinkLost)
{
    link::LinkTimings t = Timings();
    t.owedReplyWait = 100;
    t.keepAliveSilence = 200;
    t.keepAlivePingWait = 100;
    link::SetTimings(t);
    m_device.AddFault({Kind::NoReply, proto::Cmd_LockBootBlock, 1});
    EXPECT_FALSE(LockBootBlock());
    EXPECT_EQ(Commands(), (QVector<int>{proto::Cmd_LoadAddress, proto::Cmd_LockBootBlock, proto::Cmd_Ping}));
    EXPECT_NE(m_client.state(), QAbstractSocket::ConnectedState) << "the link was not judged lost";
}

// The guard is acknowledged; the link ends at the lock: no further lock goes out (its send fails),
// and the lock is not done.
TEST_F(FlashPrimitivesTest, ALockCutByTheLinkIsNotTriedAgain)
{
    m_device.CloseAfter(1);
    EXPECT_FALSE(LockBootBlock());
    EXPECT_EQ(Commands(), (QVector<int>{proto::Cmd_LoadAddress, proto::Cmd_LockBootBlock}));
}

}  // namespace
