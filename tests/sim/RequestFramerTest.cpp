/*
 * Tests RequestFramer, which buffers bytes appended from a stream and hands out whole requests
 * through Next. Frame feeds a stream in chunks of a given size, takes every request Next(false)
 * yields after each chunk, then calls Next(true) to mark the stream quiet, and writes each request
 * as "code/payload length" with "!" when it is flagged as the wrong length. The parameterised
 * cases require the same result for every chunk size. Separate tests cover waiting for a fixed
 * payload, a request followed by part of the next one, and the bound on buffered bytes.
 */
#include "sim/RequestFramer.h"

#include <vl_link/Protocol.h>

#include <gtest/gtest.h>

namespace {

namespace p = vl::protocol;
using vl::sim::Request;
using vl::sim::RequestFramer;

QByteArray Pkt(quint8 code, const QByteArray& payload = {}, quint16 id = p::kDefaultId)
{
    return p::BuildPacket(code, id, payload);
}

// What the framer made of a stream: one "code/length" per request, "!" for a wrong length.
std::vector<std::string> Frame(const QByteArray& stream, int chunk, bool endQuiet = true)
{
    RequestFramer framer;
    std::vector<std::string> out;
    auto take = [&](bool quiet) {
        // Every ready request is drained; Next returns nullopt when no whole request is ready yet.
        while (const std::optional<Request> r = framer.Next(quiet))
            out.push_back(std::to_string(r->code) + "/" + std::to_string(r->payload.size()) + (r->wrongLength ? "!" : ""));
    };
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        framer.Append(stream.mid(at, chunk));
        take(false);
    }
    // Quiet is signalled only at the end, which lets the framer close a request that no following
    // signature ends, as in PartnerTextAtEnd and ShortWritePageAtEnd.
    if (endQuiet)
        take(true);
    return out;
}

struct FramingCase {
    const char* name;
    QByteArray stream;
    std::vector<std::string> expected;
    bool wholeOnly = false;  // arriving in pieces, extra bytes cannot be told from garbage
};

const QByteArray kPartner("test_partner_name: [Bob]");

class Framing : public ::testing::TestWithParam<FramingCase> {};

TEST_P(Framing, CutsTheStreamIntoRequests)
{
    // Whole, byte by byte and in odd chunks, the stream gives the same requests.
    for (const int chunk : {1 << 20, 1, 7, 23, 256}) {
        if (GetParam().wholeOnly && chunk != 1 << 20)
            continue;
        EXPECT_EQ(Frame(GetParam().stream, chunk), GetParam().expected) << "chunk " << chunk;
    }
}

// Two worked cases: a 100-byte page followed by a 23-byte ping gives 123 bytes, short of 256,
// hence "34/123!". 100 + 23 + 133 bytes fill the page exactly, so the signature inside it stays
// payload. The TextOverTheLimit expectation of 1025 puts kMaxTextPayload at 1024.
INSTANTIATE_TEST_SUITE_P(
    Streams, Framing,
    ::testing::Values(
        FramingCase{"Ping", Pkt(19), {"19/0"}},
        FramingCase{"MergedRequests", Pkt(32, QByteArray(4, 1)) + Pkt(33, {}, 0) + Pkt(34, QByteArray(256, 2), 0),
                    {"32/4", "33/0", "34/256"}},
        FramingCase{"GarbageBeforeIsDropped", QByteArray("noise\x00\x01", 7) + Pkt(19), {"19/0"}},
        FramingCase{"WrongSignatureIsIgnored", QByteArray("VEXLO-VL-LINK-PKT-02\x13\xFF\xFE", 23) + Pkt(20), {"20/0"}},
        // A device reads a page's 256 bytes whatever they are: a short page swallows what follows.
        FramingCase{"ShortWritePageBeforeNextRequest", Pkt(34, QByteArray(100, 0), 0) + Pkt(19), {"34/123!"}},
        FramingCase{"WritePageHoldingTheSignature",
                    Pkt(34, QByteArray(100, 3) + Pkt(17, {}, 0) + QByteArray(133, 4), 0) + Pkt(19), {"34/256", "19/0"}},
        FramingCase{"ShortWritePageAtEnd", Pkt(34, QByteArray(255, 0), 0), {"34/255!"}},
        FramingCase{"OversizedPing", Pkt(19, "xyz") + Pkt(20), {"19/3!", "20/0"}, true},
        FramingCase{"PartnerTextToNextSignature", Pkt(97, kPartner) + Pkt(86), {"97/24", "86/0"}},
        FramingCase{"PartnerTextAtEnd", Pkt(97, kPartner), {"97/24"}},
        FramingCase{"UnknownCodeCarriesText", Pkt(200, "abc"), {"200/3"}},
        FramingCase{"TextOverTheLimit", Pkt(97, QByteArray(RequestFramer::kMaxTextPayload + 1, 'a')), {"97/1025!"}},
        FramingCase{"HeaderNeverCompleted", Pkt(19).left(15), {}},
        FramingCase{"IncompleteHeaderBeforeAWholeRequest", Pkt(20).left(21) + Pkt(19), {"19/0"}, true},
        FramingCase{"RebootAndSubCommand", Pkt(31, QByteArray(1, 0)) + Pkt(95, "\x39"), {"31/1", "95/1"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Framing, WaitsForTheRestOfAFixedPayloadUntilQuiet)
{
    RequestFramer framer;
    const QByteArray write = Pkt(34, QByteArray(256, 7), 0);
    framer.Append(write.left(100));
    // With quiet false and only 100 of the 256 page bytes present, the framer waits instead of
    // cutting the request short.
    EXPECT_FALSE(framer.Next(false).has_value());
    framer.Append(write.mid(100));
    const auto r = framer.Next(false);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->wrongLength);
    EXPECT_EQ(r->payload, QByteArray(256, 7));
}

TEST(Framing, ARequestFollowedByTheStartOfTheNextIsWhole)
{
    RequestFramer framer;
    // The next request's first 8 bytes do not hold back the ping. On their own they are no request
    // until the rest arrives.
    framer.Append(Pkt(19) + Pkt(20).left(8));
    const auto r = framer.Next(false);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->code, 19);
    EXPECT_FALSE(r->wrongLength);
    EXPECT_FALSE(framer.Next(false).has_value());
    framer.Append(Pkt(20).mid(8));
    EXPECT_EQ(framer.Next(false)->code, 20);
}

TEST(Framing, BufferIsBoundedAndGarbageDoesNotAccumulate)
{
    RequestFramer framer;
    // Append returns how many bytes it did not keep: with kMaxBuffered + 100 bytes offered, 100
    // are dropped.
    EXPECT_EQ(framer.Append(QByteArray(RequestFramer::kMaxBuffered + 100, 'V')), 100);
    EXPECT_FALSE(framer.Next(false).has_value());
    // After Next has scanned the garbage, only a tail shorter than a signature remains, since it
    // could be the start of one.
    EXPECT_LT(framer.Buffered(), p::kSignatureSize);  // at most a possible signature start is kept
    framer.Append(Pkt(19));
    EXPECT_EQ(framer.Next(false)->code, 19);
}

}  // namespace
