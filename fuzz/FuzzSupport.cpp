/*
 * The application is created at most once, Check aborts on a failed condition, and InputReader
 * hands out the input from front to back without reading past its size.
 */
#include "fuzz/FuzzSupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vl::fuzz {

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // Static because QCoreApplication keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "vl_fuzz";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process: the fuzzer never returns to a place that could delete it.
    new QCoreApplication(argc, argv);
}

void Check(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

std::uint8_t InputReader::Byte()
{
    if (AtEnd())
        return 0;
    return m_data[m_offset++];
}

QByteArray InputReader::Bytes(std::size_t count)
{
    // The inner min keeps the subtraction from wrapping if the offset is at or past the size.
    const std::size_t taken = std::min(count, m_size - std::min(m_offset, m_size));
    QByteArray bytes(reinterpret_cast<const char*>(m_data + m_offset), static_cast<qsizetype>(taken));
    m_offset += taken;
    return bytes;
}

QByteArray InputReader::Rest() { return Bytes(m_size); }

}  // namespace vl::fuzz
