#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

// What the fuzz targets share: the Qt application the device link needs, a reader that takes
// an input from the front (so that seed inputs can be written by hand), and the check that
// turns a broken promise of the code under test into a crash the fuzzer keeps.
namespace vl::fuzz {

// Creates the process's QCoreApplication once; later calls do nothing.
void EnsureApplication();

// Aborts with `what` when `condition` does not hold.
void Check(bool condition, const char* what);

// The input, consumed from the front. Past the end every read gives zeros or nothing.
class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool AtEnd() const { return m_offset >= m_size; }
    std::uint8_t Byte();
    // Up to `count` bytes; fewer at the end of the input.
    QByteArray Bytes(std::size_t count);
    QByteArray Rest();

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

}  // namespace vl::fuzz
