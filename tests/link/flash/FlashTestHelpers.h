#pragma once

#include "tests/support/WaitUntil.h"

#include <vl_link/FlashImages.h>

#include <QByteArray>

namespace vl::test {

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
