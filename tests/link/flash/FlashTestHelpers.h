#pragma once

#include "common/Delay.h"
#include "platform/SteadyClock.h"

#include <vl_link/FlashImages.h>

#include <QByteArray>

namespace vl::test {

// Waits in the event loop until `done` holds or the limit passes; returns whether it holds.
template <typename Pred>
bool WaitUntil(Pred done, int limitMs = 3000)
{
    const std::uint32_t start = vl::TickCount();
    while (!done() && vl::TicksSince(start) < static_cast<std::uint32_t>(limitMs))
        vl::Delay(2);
    return done();
}

// A page whose bytes differ from those of every other seed's page.
inline ImagePage PatternPage(int seed)
{
    ImagePage page{};
    for (std::size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<quint8>((seed * 31 + static_cast<int>(i) * 7 + 1) & 0xFF);
    return page;
}

inline QByteArray Bytes(const ImagePage& page)
{
    return QByteArray(reinterpret_cast<const char*>(page.data()), static_cast<qsizetype>(page.size()));
}

}  // namespace vl::test
