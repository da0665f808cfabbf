// The discovery reply parser: what a device (or anything else on the segment) sends to the
// discovery reply port. The datagrams are handed to the parser directly; no socket is opened.
//
// Input: one discovery run's datagrams, one after the other; each signature starts a new
// datagram, and bytes before the first signature are a datagram of their own.
#include "fuzz/FuzzSupport.h"

#include "controller/Discovery.h"

#include <vl_link/Protocol.h>

#include <QSet>

#include <cstddef>
#include <cstdint>

namespace {

using vl::fuzz::Check;
namespace proto = vl::protocol;

QList<QByteArray> Datagrams(const QByteArray& input)
{
    const QByteArray signature(proto::kSignature, proto::kSignatureSize);
    QList<QByteArray> datagrams;
    qsizetype start = 0;
    while (start < input.size()) {
        qsizetype next = input.indexOf(signature, start + 1);
        if (next < 0)
            next = input.size();
        datagrams.push_back(input.mid(start, next - start));
        start = next;
    }
    return datagrams;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vl::fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QVector<vl::VL_Block> table;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QByteArray& datagram : Datagrams(input))
        if (const std::optional<vl::VL_Block> block = vl::link::ParseDiscoveryDatagram(datagram))
            vl::link::AddDiscoveredVL(table, *block);

    Check(table.size() <= vl::link::kMaxDiscoveredDevices, "the discovery table is over its limit");
    QSet<QString> macs;
    for (const vl::VL_Block& block : table) {
        Check(!macs.contains(block.MAC), "a device is in the discovery table twice");
        Check(block.Direction == QLatin1String("Wireless") || block.Direction == QLatin1String("Local"),
              "a device was taken without its direction");
        macs.insert(block.MAC);
    }
    return 0;
}
