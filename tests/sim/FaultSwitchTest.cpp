/*
 * Checks the fault switch of a simulated device. A rule is parsed from text of the form
 * kind:option=value,..., and set on the single device. Requests from a raw TCP client then show
 * how each fault changes, delays, splits, swallows or cuts replies, or affects connects, reboots
 * and discovery. The options used here are cmd, which aims a rule at one command code, times,
 * which limits how often it bites, and value, key and at. ClearFaults resets the device between
 * cases, and a connection closed by a fault is reopened or replaced by a second client.
 */
#include "RawClient.h"

namespace simtest {
namespace {

using vl::sim::Fault;
using vl::sim::FaultRule;
using vl::sim::ParseFaultRule;

class Faults : public SimTest {
protected:
    // Every test here runs against one started device.
    void SetUp() override { StartDevices(1); }
    void Set(const char* spec)
    {
        const auto rule = ParseFaultRule(QString::fromLatin1(spec));
        // A rule that fails to parse returns from this helper before anything is set on the
        // device.
        ASSERT_TRUE(rule) << spec;
        Dev().SetFault(*rule);
    }
    std::optional<Packet> Ask(quint8 code, const QByteArray& payload = {}, quint16 id = p::kDefaultId, int ms = 1000)
    {
        // An empty optional means no reply came within ms.
        return m_client.Request(code, payload, id, ms);
    }
    RawClient m_client;
};

// Faults that change one reply: the row's check gets the reply to one request.
struct ReplyFaultRow {
    const char* name;
    const char* spec;
    quint8 code;
    // Called only after the reply is known to exist, so it may dereference it.
    std::function<void(const std::optional<Packet>&)> check;
};

TEST_F(Faults, EachReplyFaultBitesOnceWhereItIsAimed)
{
    // The cmd numbers pair with the request codes: 19 the ping, 20 general information, 36 boot
    // status, 82 IP settings, 83 radio card, 84 network scan.
    const std::vector<ReplyFaultRow> rows{
        {"nak", "nak:cmd=20", p::Cmd_GeneralInformation, [](auto& r) { EXPECT_EQ(r->code, p::kNak); }},
        {"neither", "neither:cmd=19", p::Cmd_Ping, [](auto& r) { EXPECT_EQ(r->code, 20); }},
        {"wrong-id", "wrong-id:cmd=19", p::Cmd_Ping, [](auto& r) { EXPECT_EQ(r->id, p::kDefaultId + 1); }},
        {"bad-signature", "bad-signature:cmd=19", p::Cmd_Ping, [](auto& r) { EXPECT_FALSE(p::HasSignature(r->raw)); }},
        {"drop-key", "drop-key:cmd=20,key=time", p::Cmd_GeneralInformation,
         [](auto& r) { EXPECT_EQ(ParseReply(r->payload).Count(QStringLiteral("time")), 0); }},
        {"drop-key of several keys", "drop-key:cmd=20,key=time/sta_minor", p::Cmd_GeneralInformation, [](auto& r) {
             // Several keys are joined with a slash; sta_major, not named, stays.
             EXPECT_EQ(ParseReply(r->payload).Count(QStringLiteral("time")), 0);
             EXPECT_EQ(ParseReply(r->payload).Count(QStringLiteral("sta_minor")), 0);
             EXPECT_EQ(ParseReply(r->payload).Count(QStringLiteral("sta_major")), 1);
         }},
        {"duplicate-key", "duplicate-key:cmd=83,key=country_code", p::Cmd_RadioCard,
         [](auto& r) { EXPECT_EQ(ParseReply(r->payload).Count(QStringLiteral("country_code")), 2); }},
        {"key-case", "key-case:cmd=82,key=MAC", p::Cmd_IPSettings, [](auto& r) {
             // key-case changes the letter case of the key: MAC is gone and mac appears once.
             EXPECT_EQ(ParseReply(r->payload).Count(QStringLiteral("MAC")), 0);
             EXPECT_EQ(ParseReply(r->payload).Count(QStringLiteral("mac")), 1);
         }},
        {"no-final-lf", "no-final-lf:cmd=36", p::Cmd_BootStatus, [](auto& r) {
             EXPECT_TRUE(r->payload.endsWith("]"));
             EXPECT_EQ(r->payload.count('\n'), 1) << "the header line keeps its line feed";
             // With the missing line feed put back the reply parses with its key.
             EXPECT_EQ(ParseReply(r->payload + '\n').Count(QStringLiteral("boot_stat")), 1);
         }},
        {"drop-key in a list", "drop-key:cmd=84,key=noise", p::Cmd_NetworkScan, [](auto& r) {
             // In the list reply drop-key removes 1.noise but leaves 2.noise.
             EXPECT_EQ(ParseReply(r->payload).Count(QStringLiteral("1.noise")), 0);
             EXPECT_EQ(ParseReply(r->payload).Count(QStringLiteral("2.noise")), 1);
         }},
        // The reply still goes out whole; the connection ends after it.
        {"close-after one command", "close-after:cmd=19", p::Cmd_Ping, [this](auto& r) {
             EXPECT_EQ(r->code, p::kAck);
             EXPECT_TRUE(WaitUntil([this] { return m_client.Socket().state() == QAbstractSocket::UnconnectedState; }, 1000));
         }},
    };
    Open(m_client);
    for (const ReplyFaultRow& row : rows) {
        SCOPED_TRACE(row.name);
        Set(row.spec);
        // The system timer code is aimed at by no row, so its reply must stay whole while the rule
        // is set.
        const auto other = Ask(p::Cmd_SystemTimer);
        EXPECT_TRUE(other && other->code == p::kAck && other->id == p::kDefaultId && p::HasSignature(other->raw))
            << "aimed at another command";
        const auto bitten = Ask(row.code);
        ASSERT_TRUE(bitten);
        row.check(bitten);
        // Faults are cleared so the same request can then be checked for a normal reply.
        Dev().ClearFaults();
        // close-after leaves the socket closed, so it is reopened before the clean request.
        if (m_client.Socket().state() != QAbstractSocket::ConnectedState)
            Open(m_client);
        const auto clean = Ask(row.code);
        ASSERT_TRUE(clean);
        EXPECT_EQ(clean->code, p::kAck);
        EXPECT_TRUE(p::HasSignature(clean->raw));
        EXPECT_EQ(clean->id, p::kDefaultId);
    }
}

TEST_F(Faults, ShortPayloadAndCorruptReadSpoilTheReadPageOnly)
{
    Open(m_client);
    // Reference copy of the first 256 bytes at kPar1Base, read straight from the simulated flash.
    const QByteArray flash = *Dev().GetFlash().Read(p::kPar1Base, 256);
    Set("short-payload:cmd=33,value=100,times=1");
    // A page read follows a load address, so the address is loaded again before each read.
    ASSERT_EQ(Ask(p::Cmd_LoadAddress, Address32(p::kPar1Base))->code, p::kAck);
    // short-payload with value 100: the page comes back as its first 100 bytes only.
    EXPECT_EQ(Ask(p::Cmd_ReadPage, {}, p::kPageId)->payload, flash.left(100));
    Set("corrupt-read:value=7,times=1");
    ASSERT_EQ(Ask(p::Cmd_LoadAddress, Address32(p::kPar1Base))->code, p::kAck);
    // corrupt-read with value 7 changes byte 7, keeps the bytes before it, and keeps the length at
    // 256.
    const QByteArray corrupt = Ask(p::Cmd_ReadPage, {}, p::kPageId)->payload;
    ASSERT_EQ(corrupt.size(), 256);
    EXPECT_NE(corrupt[7], flash[7]);
    EXPECT_EQ(corrupt.left(7), flash.left(7));
    ASSERT_EQ(Ask(p::Cmd_LoadAddress, Address32(p::kPar1Base))->code, p::kAck);
    EXPECT_EQ(Ask(p::Cmd_ReadPage, {}, p::kPageId)->payload, flash);  // both faults have run out
}

TEST_F(Faults, RefuseEraseLeavesTheAreaAndRunsOut)
{
    Open(m_client);
    // cmd=44 aims at the par1 erase: the par2 erase is acknowledged, two par1 erases are refused,
    // and the area keeps its bytes.
    Set("refuse-erase:cmd=44,times=2");
    const QByteArray par1 = Dev().GetFlash().Area(p::Area_Par1);
    EXPECT_EQ(Ask(p::Cmd_ErasePar2)->code, p::kAck);
    EXPECT_EQ(Ask(p::Cmd_ErasePar1)->code, p::kNak);
    EXPECT_EQ(Ask(p::Cmd_ErasePar1)->code, p::kNak);
    EXPECT_EQ(Dev().GetFlash().Area(p::Area_Par1), par1);
    EXPECT_EQ(Ask(p::Cmd_ErasePar1)->code, p::kAck);
    // The third erase, past times=2, succeeds and all 8192 bytes of the area read 0xFF.
    EXPECT_EQ(Dev().GetFlash().Area(p::Area_Par1).count(static_cast<char>(0xFF)), 8192);
}

TEST_F(Faults, DelayAndSlowDownloadMakeRepliesLate)
{
    Open(m_client);
    Set("delay:cmd=19,value=300,times=1");
    // slow-download without cmd delays the three requests timed below but neither the ping nor the
    // radio card request.
    Set("slow-download:value=150");
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(Ask(p::Cmd_Ping));
    // 290 and 140 leave 10 ms of slack under the delays of 300 and 150.
    EXPECT_GE(timer.elapsed(), 290);
    timer.restart();
    ASSERT_TRUE(Ask(p::Cmd_Ping));
    // The ping delay bit once and is used up.
    EXPECT_LT(timer.elapsed(), 150);
    for (const quint8 code : {p::Cmd_GeneralInformation, p::Cmd_BootStatus, p::Cmd_ActiveParameterSet}) {
        timer.restart();
        ASSERT_TRUE(Ask(code));
        EXPECT_GE(timer.elapsed(), 140) << int(code);
    }
    timer.restart();
    ASSERT_TRUE(Ask(p::Cmd_RadioCard));  // not part of the timed download
    EXPECT_LT(timer.elapsed(), 140);
}

TEST_F(Faults, NoReplySwallowsOneRequestAndTheNextIsAnswered)
{
    Open(m_client);
    Set("no-reply:cmd=19,times=1");
    // A short timeout, since no reply will come.
    EXPECT_FALSE(Ask(p::Cmd_Ping, {}, p::kDefaultId, 300));
    EXPECT_EQ(Ask(p::Cmd_Ping)->code, p::kAck);
    // Both pings reached the device and were logged, so the first was received and left
    // unanswered, not lost.
    EXPECT_EQ(Dev().Log().TcpCodes(), (QVector<int>{19, 19}));
}

TEST_F(Faults, SplitSendsOneReplyInTwoPartsAndMergeHoldsItForTheNext)
{
    Open(m_client);
    // split with value 60: the test requires at least 40 ms between the two chunks.
    Set("split:cmd=20,value=60,times=1");
    m_client.SendRequest(p::Cmd_GeneralInformation);
    // Each chunk is an arrival time in ms and its bytes.
    const auto chunks = m_client.ReceiveChunks(400);
    ASSERT_EQ(chunks.size(), 2);
    EXPECT_GE(chunks[1].first - chunks[0].first, 40);
    // Joined, the chunks parse as the normal reply.
    const auto whole = ParsePacket(chunks[0].second + chunks[1].second);
    EXPECT_EQ(ParseReply(whole->payload).Count(QStringLiteral("number")), 1);

    // Cut where asked: right after the header, then inside the text.
    for (const int at : {p::kHeaderSize, p::kHeaderSize + 10}) {
        Set(QStringLiteral("split:cmd=20,value=60,times=1,at=%1").arg(at).toLatin1().constData());
        m_client.SendRequest(p::Cmd_GeneralInformation);
        const auto cut = m_client.ReceiveChunks(400);
        ASSERT_EQ(cut.size(), 2) << at;
        // The first chunk ends exactly at the cut.
        EXPECT_EQ(cut[0].second.size(), at);
        EXPECT_EQ(ParseReply(ParsePacket(cut[0].second + cut[1].second)->payload).Count(QStringLiteral("number")), 1);
    }

    // Several cuts, one counted from the end, given in any order: a piece each, each gap apart;
    // a cut outside the reply is left out.
    Set("split:cmd=20,value=60,times=1,at=-10/23/40/100000");
    m_client.SendRequest(p::Cmd_GeneralInformation);
    const auto pieces = m_client.ReceiveChunks(600);
    // Cuts sort to 23, 40 and ten before the end, with 100000 dropped: pieces of 23 bytes (the
    // header), 17, the middle, and 10.
    ASSERT_EQ(pieces.size(), 4);
    EXPECT_EQ(pieces[0].second.size(), p::kHeaderSize);
    EXPECT_EQ(pieces[1].second.size(), 40 - p::kHeaderSize);
    EXPECT_EQ(pieces[3].second.size(), 10);
    for (int i = 1; i < 4; ++i)
        EXPECT_GE(pieces[i].first - pieces[i - 1].first, 40) << i;
    EXPECT_EQ(ParsePacket(pieces[0].second + pieces[1].second + pieces[2].second + pieces[3].second)->payload,
              whole->payload);
    // A cut at 0, a non-number, or no cut at all is refused.
    for (const char* bad : {"split:at=0", "split:at=23/x", "split:at="})
        EXPECT_FALSE(ParseFaultRule(QString::fromLatin1(bad))) << bad;
    // Formatting a parsed rule gives back its text, the negative cut kept as written.
    EXPECT_EQ(vl::sim::FormatFaultRule(*ParseFaultRule(QStringLiteral("split:at=23/-21"))), "split:at=23/-21");

    // merge holds back the ping's reply and sends it in front of the next reply in a single chunk.
    Set("merge:cmd=19,times=1");
    m_client.SendRequest(p::Cmd_Ping);
    EXPECT_TRUE(m_client.Receive(200).isEmpty());
    m_client.SendRequest(p::Cmd_BootStatus);
    const auto merged = m_client.ReceiveChunks(300);
    ASSERT_EQ(merged.size(), 1);
    // The first 23 bytes are the held ping reply, a packet with no payload; the boot status reply
    // follows.
    EXPECT_EQ(merged[0].second.left(23), p::BuildPacket(p::kAck, p::kDefaultId));
    EXPECT_EQ(ParsePacket(merged[0].second.mid(23))->code, p::kAck);
}

// Bytes after a text reply's last line, as some units send them: the text itself stays as it
// is, and the bytes follow it exactly, also after a missing final line feed and across a split.
TEST_F(Faults, TrailerFollowsTheTextOfATextReply)
{
    struct Row {
        const char* spec;
        QByteArray trailer;
    };
    // Without a value the trailer is the same as value 0; values 5 and -1 are refused below.
    const std::vector<Row> rows{
        {"trailer:cmd=36,times=1", QByteArray(1, '\0')},
        {"trailer:cmd=36,times=1,value=0", QByteArray(1, '\0')},
        {"trailer:cmd=36,times=1,value=1", QByteArrayLiteral("OK\n")},
        {"trailer:cmd=36,times=1,value=2", QByteArrayLiteral("more: [1")},
        {"trailer:cmd=36,times=1,value=3", QByteArray(1, '\xFF')},
        {"trailer:cmd=36,times=1,value=4", QByteArrayLiteral("ok")},
    };
    Open(m_client);
    // Reference payloads taken with no fault set.
    const QByteArray text = Ask(p::Cmd_BootStatus)->payload;
    const QByteArray otherText = Ask(p::Cmd_ActiveParameterSet)->payload;
    ASSERT_TRUE(ParseReply(text).wellFormed);
    ASSERT_EQ(ParseReply(text).Count(QStringLiteral("boot_stat")), 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.spec);
        Set(row.spec);
        EXPECT_EQ(Ask(p::Cmd_ActiveParameterSet)->payload, otherText) << "aimed at another command";
        const auto bitten = Ask(p::Cmd_BootStatus);
        ASSERT_TRUE(bitten);
        EXPECT_EQ(bitten->code, p::kAck);
        EXPECT_EQ(bitten->payload, text + row.trailer);
        EXPECT_EQ(Ask(p::Cmd_BootStatus)->payload, text) << "times=1 bites once";

        // The trailer follows the text as the other text faults leave it.
        Set(row.spec);
        Set("no-final-lf:cmd=36,times=1");
        // no-final-lf removes the text's last byte, its line feed, and the trailer still follows.
        EXPECT_EQ(Ask(p::Cmd_BootStatus)->payload, text.chopped(1) + row.trailer);

        // A split cuts the whole reply: a cut counted from its end falls before the trailer.
        Set(row.spec);
        // A cut of minus the trailer's size, e.g. -3 for "OK\n", falls exactly where the trailer
        // starts.
        Set(QStringLiteral("split:cmd=36,value=60,times=1,at=%1").arg(-row.trailer.size()).toLatin1().constData());
        m_client.SendRequest(p::Cmd_BootStatus);
        const auto pieces = m_client.ReceiveChunks(400);
        ASSERT_EQ(pieces.size(), 2);
        EXPECT_EQ(pieces[1].second, row.trailer);
        EXPECT_EQ(ParsePacket(pieces[0].second + pieces[1].second)->payload, text + row.trailer);
    }

    // A reply without text leaves an unaimed trailer waiting for the next text reply.
    Set("trailer:value=1,times=1");
    EXPECT_EQ(Ask(p::Cmd_Ping)->payload, QByteArray());
    // The trailer rule is still set after the ping and gone once a text reply has carried it.
    EXPECT_TRUE(Dev().Faults().Has(Fault::Trailer));
    EXPECT_EQ(Ask(p::Cmd_ActiveParameterSet)->payload, otherText + "OK\n");
    EXPECT_FALSE(Dev().Faults().Has(Fault::Trailer));

    for (const char* bad : {"trailer:value=5", "trailer:value=-1"})
        EXPECT_FALSE(ParseFaultRule(QString::fromLatin1(bad))) << bad;
}

// Bytes after every packet in its send, as some units send them: the packet itself is as it
// was, and only replies of the command aimed at carry them.
TEST_F(Faults, PacketEndFollowsEveryReplyInItsSend)
{
    Open(m_client);
    // The ping's normal reply, a packet with no payload.
    const QByteArray ping = p::BuildPacket(p::kAck, p::kDefaultId);
    m_client.SendRequest(p::Cmd_BootStatus);
    const auto plain = m_client.ReceiveChunks(300);
    ASSERT_EQ(plain.size(), 1);
    const struct {
        const char* spec;
        QByteArray end;
    } rows[] = {{"packet-end:cmd=19,times=2", QByteArray(1, '\0')},
                {"packet-end:cmd=19,value=1,times=2", "\r\n"},
                {"packet-end:cmd=19,value=2,times=2", QByteArray(1, '\xFF')}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.spec);
        Set(row.spec);
        m_client.SendRequest(p::Cmd_BootStatus);
        // value(0) gives an empty pair when nothing arrived, so a missing reply fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(m_client.ReceiveChunks(300).value(0).second, plain[0].second) << "aimed at the ping only";
        for (int i = 0; i < 2; ++i) {
            m_client.SendRequest(p::Cmd_Ping);
            EXPECT_EQ(m_client.ReceiveChunks(300).value(0).second, ping + row.end);
        }
        m_client.SendRequest(p::Cmd_Ping);
        EXPECT_EQ(m_client.ReceiveChunks(300).value(0).second, ping) << "times=2 bites twice";
    }
    // Without cmd the rule bites the next reply of any command.
    Set("packet-end:times=1");
    m_client.SendRequest(p::Cmd_BootStatus);
    EXPECT_EQ(m_client.ReceiveChunks(300).value(0).second, plain[0].second + QByteArray(1, '\0')) << "any reply";
    for (const char* bad : {"packet-end:value=3", "packet-end:value=-1"})
        EXPECT_FALSE(ParseFaultRule(QString::fromLatin1(bad))) << bad;
}

// A text reply with a value that is a whole ping's answer: every key of the reply is still there,
// and the line's value is exactly that answer.
TEST_F(Faults, LookAlikeLineHoldsAPingsAnswerInAValue)
{
    Open(m_client);
    const QByteArray text = Ask(p::Cmd_ActiveParameterSet)->payload;
    Set("look-alike:cmd=23,times=1");
    const QByteArray bitten = Ask(p::Cmd_ActiveParameterSet)->payload;
    // look-alike inserts this line right after the text's first line.
    const QByteArray line = "note: [" + p::BuildPacket(p::kAck, p::kDefaultId) + "]\n";
    // header is the length of the first line, its line feed included.
    const qsizetype header = text.indexOf('\n') + 1;
    EXPECT_EQ(bitten, text.left(header) + line + text.mid(header));
    // which_par still counts once, so the inserted line hid no key.
    EXPECT_EQ(ParseReply(bitten).Count(QStringLiteral("which_par")), 1);
    EXPECT_EQ(Ask(p::Cmd_ActiveParameterSet)->payload, text) << "times=1 bites once";
}

TEST_F(Faults, CloseAfterDropsTheConnectionOnceThatManyRequestsAreAnswered)
{
    Open(m_client);
    // The connection closes once the second request has been answered.
    Set("close-after:value=2,times=1");
    EXPECT_EQ(Ask(p::Cmd_Ping)->code, p::kAck);
    EXPECT_EQ(Ask(p::Cmd_Ping)->code, p::kAck);
    EXPECT_TRUE(WaitUntil([this] { return m_client.Socket().state() == QAbstractSocket::UnconnectedState; }, 1000));
    RawClient again;
    Open(again);
    // times=1 was used up with the first connection, so this one is answered past two requests.
    EXPECT_EQ(again.Request(p::Cmd_Ping)->code, p::kAck);
    EXPECT_EQ(again.Request(p::Cmd_Ping)->code, p::kAck);
    EXPECT_EQ(again.Request(p::Cmd_Ping)->code, p::kAck);  // ran out with the first connection
}

TEST_F(Faults, CutWriteDropsTheLinkAtItsPageWithThePageUnwritten)
{
    // The second page from kMainBase, the one the rule cuts.
    constexpr quint32 kCutPage = p::kMainBase + 256;
    const QByteArray zeros(256, '\0');
    const QByteArray erased(256, static_cast<char>(0xFF));
    Open(m_client);
    Set("cut-write:value=0x01008100,times=1");
    ASSERT_EQ(Ask(p::Cmd_LoadAddress, Address32(p::kMainBase))->code, p::kAck);
    // The first page is written and acknowledged; the following write is the one the rule cuts.
    EXPECT_EQ(Ask(p::Cmd_WritePage, zeros, p::kPageId)->code, p::kAck) << "the page before the cut";
    EXPECT_FALSE(Ask(p::Cmd_WritePage, zeros, p::kPageId, 300)) << "the cut page is not acknowledged";
    EXPECT_TRUE(WaitUntil([this] { return m_client.Socket().state() == QAbstractSocket::UnconnectedState; }, 1000));
    EXPECT_EQ(Dev().GetFlash().Read(p::kMainBase, 256), zeros);
    // The cut page stays erased, so the write was not applied before the link dropped.
    EXPECT_EQ(Dev().GetFlash().Read(kCutPage, 256), erased);

    RawClient again;
    Open(again);
    ASSERT_EQ(again.Request(p::Cmd_LoadAddress, Address32(kCutPage))->code, p::kAck);
    EXPECT_EQ(again.Request(p::Cmd_WritePage, zeros, p::kPageId)->code, p::kAck) << "the fault has run out";
    EXPECT_EQ(Dev().GetFlash().Read(kCutPage, 256), zeros);
}

TEST_F(Faults, RefusedAndHangingConnects)
{
    // Without times the rule stays set through the reboot below.
    Set("refuse-connect");
    QTcpSocket refused;
    refused.connectToHost(Dev().Address(), p::kCommandPort);
    ASSERT_TRUE(WaitUntil([&] { return refused.state() == QAbstractSocket::UnconnectedState; }, 1000));
    EXPECT_EQ(refused.error(), QAbstractSocket::ConnectionRefusedError);
    // It bites while the device reboots too, where a connect would otherwise stay unanswered.
    Dev().SetRebootMs(2000);
    Dev().Reboot();
    QTcpSocket refusedWhileRebooting;
    refusedWhileRebooting.connectToHost(Dev().Address(), p::kCommandPort);
    ASSERT_TRUE(WaitUntil([&] { return refusedWhileRebooting.state() == QAbstractSocket::UnconnectedState; }, 1000));
    EXPECT_EQ(refusedWhileRebooting.error(), QAbstractSocket::ConnectionRefusedError);
    // The device is still rebooting, so the refusal came from the rule and not from a finished
    // reboot.
    EXPECT_TRUE(Dev().IsRebooting());
    ASSERT_TRUE(WaitUntil([this] { return Dev().IsOn(); }, 5000));

    Dev().ClearFaults();
    Set("hang-connect");
    QTcpSocket hanging;
    hanging.connectToHost(Dev().Address(), p::kCommandPort);
    // A plain 500 ms wait, after which the connect must still be pending.
    WaitUntil([] { return false; }, 500);
    EXPECT_EQ(hanging.state(), QAbstractSocket::ConnectingState);
    // abort drops the pending connect before the faults are cleared.
    hanging.abort();

    Dev().ClearFaults();
    Open(m_client);
    EXPECT_EQ(m_client.Request(p::Cmd_Ping)->code, p::kAck);
}

TEST_F(Faults, PingAfterRebootKeepsTheDeviceRunning)
{
    Open(m_client);
    Set("ping-after-reboot:times=1");
    EXPECT_EQ(Ask(p::Cmd_Reboot, QByteArray(1, 0))->code, p::kAck);
    WaitUntil([] { return false; }, 300);
    // The reboot was acknowledged but the device kept running: the ping 300 ms later is answered
    // and the boot count stays 1.
    EXPECT_EQ(Ask(p::Cmd_Ping)->code, p::kAck);
    EXPECT_EQ(Dev().Boots(), 1);
    EXPECT_EQ(Ask(p::Cmd_Reboot, QByteArray(1, 0))->code, p::kAck);
    // The rule bit once, so the second reboot request restarts the device.
    EXPECT_TRUE(WaitUntil([this] { return Dev().Boots() == 2; }, 2000));
}

TEST_F(Faults, TwoWritesDeliversTheReplyIntact)
{
    Open(m_client);
    Set("two-writes:cmd=20,times=1");
    m_client.SendRequest(p::Cmd_GeneralInformation);
    // Whether the payload arrives apart depends on when this end acknowledges the header; the
    // reply itself must arrive intact.
    const auto chunks = m_client.ReceiveChunks(400);
    ASSERT_FALSE(chunks.empty());
    QByteArray whole;
    for (const auto& chunk : chunks)
        whole += chunk.second;
    EXPECT_EQ(ParseReply(ParsePacket(whole)->payload).Count(QStringLiteral("number")), 1);
    EXPECT_EQ(Ask(p::Cmd_Ping)->code, p::kAck) << "the connection goes on";
}

// A unit may restart without acknowledging its reboot request, or some time after it.
TEST_F(Faults, QuietAndLateRebootsRestartTheDevice)
{
    Open(m_client);
    Set("quiet-reboot:times=1");
    // quiet-reboot gives no acknowledgement within 300 ms; the connection then drops and the boot
    // count reaches 2.
    EXPECT_FALSE(Ask(p::Cmd_Reboot, QByteArray(1, 0), p::kDefaultId, 300)) << "no acknowledgement";
    EXPECT_TRUE(WaitUntil([this] { return m_client.Socket().state() == QAbstractSocket::UnconnectedState; }, 1000));
    ASSERT_TRUE(WaitUntil([this] { return Dev().Boots() == 2; }, 5000));

    // A 100 ms reboot, so the late restart shows up within the waits below.
    Dev().SetRebootMs(100);
    RawClient again;
    Open(again);
    // late-reboot with value 400: the reboot is acknowledged, requests still get answers 200 ms
    // later, and the restart comes afterwards, closing the connection.
    Set("late-reboot:value=400");
    EXPECT_EQ(again.Request(p::Cmd_Reboot, QByteArray(1, 0))->code, p::kAck);
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(again.Request(p::Cmd_Reboot, QByteArray(1, 0))->code, p::kAck) << "still answering";
    EXPECT_EQ(again.Request(p::Cmd_Ping)->code, p::kAck);
    // Still 2 boots: the late restart has not happened yet.
    EXPECT_EQ(Dev().Boots(), 2);
    EXPECT_TRUE(WaitUntil([&again] { return again.Socket().state() == QAbstractSocket::UnconnectedState; }, 2000));
    EXPECT_TRUE(WaitUntil([this] { return Dev().Boots() == 3; }, 2000));
}

TEST_F(Faults, LoggedInAndNoReplyReachDiscovery)
{
    QUdpSocket replies;
    // Bound once for every discover call below, so all answers arrive on this socket.
    ASSERT_TRUE(replies.bind(QHostAddress::AnyIPv4, p::kDiscoveryReplyPort));
    QByteArray payload;
    for (const quint8 b : p::kDiscoveryPayload)
        payload.append(static_cast<char>(b));
    const QByteArray request = p::BuildPacket(p::Cmd_Discovery, p::kDefaultId, payload);
    auto discover = [&] {
        QUdpSocket sender;
        sender.writeDatagram(request, QHostAddress::Broadcast, p::kDiscoveryDevicePort);
        // No answer within 400 ms gives empty lines, so a swallowed request shows as no pairs.
        if (!WaitUntil([&] { return replies.hasPendingDatagrams(); }, 400))
            return ReplyLines{};
        QByteArray data(static_cast<qsizetype>(replies.pendingDatagramSize()), '\0');
        replies.readDatagram(data.data(), data.size());
        // The text of the answer starts after the header.
        return ParseReply(data.mid(p::kHeaderSize));
    };
    Set("logged-in:times=1");
    // logged-in adds zn_logged_in with 1 to one answer; the next answer has no such key.
    EXPECT_EQ(discover().Value(QStringLiteral("zn_logged_in")), QStringLiteral("1"));
    EXPECT_EQ(discover().Count(QStringLiteral("zn_logged_in")), 0);
    // cmd=21 aims the rule at discovery.
    Set("duplicate-key:cmd=21,key=MAC,times=1");
    EXPECT_EQ(discover().Count(QStringLiteral("MAC")), 2);
    Set("no-reply:cmd=21,times=1");
    EXPECT_TRUE(discover().pairs.isEmpty());
    // The swallowed request used up the rule, so the next answer is normal with one MAC.
    EXPECT_EQ(discover().Count(QStringLiteral("MAC")), 1);
}

}  // namespace
}  // namespace simtest
