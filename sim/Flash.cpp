/*
 * Models the flash as one byte array indexed by address minus the flash base, starting out erased
 * to 0xFF. Reads and programming are checked against the flash range by Contains. Programming ANDs
 * bytes in and is refused for ranges that touch a locked BOOT, and erases refill whole areas. .mem
 * files load over an erased array and are saved cut after the last used MAIN page.
 */
#include "sim/Flash.h"

#include <vl_link/Protocol.h>

#include <QFile>
#include <QSaveFile>

namespace vl::sim {

namespace p = vl::protocol;

namespace {

constexpr quint32 kBootSize = p::kBootPages * p::kFlashPageSize;
constexpr quint32 kParSize = p::kParPages * p::kFlashPageSize;
constexpr quint32 kMainSize = p::kMainMaxPages * p::kFlashPageSize;
constexpr quint32 kMainOffset = p::kMainBase - p::kFlashBase;

}  // namespace

Flash::Flash() : m_bytes(static_cast<qsizetype>(p::kFlashSize), static_cast<char>(0xFF)) {}

bool Flash::Contains(quint32 address, quint32 length)
{
    if (address < p::kFlashBase)
        return false;
    // Subtracts first and widens to 64 bits, so a large address plus length cannot wrap around and
    // pass the size check.
    const quint64 end = static_cast<quint64>(address - p::kFlashBase) + length;
    return end <= p::kFlashSize;
}

bool Flash::InBoot(quint32 address) { return address >= p::kBootBase && address < p::kBootBase + kBootSize; }

std::optional<QByteArray> Flash::Read(quint32 address, quint32 length) const
{
    if (!Contains(address, length))
        return std::nullopt;
    return m_bytes.mid(static_cast<qsizetype>(address - p::kFlashBase), static_cast<qsizetype>(length));
}

bool Flash::Program(quint32 address, const QByteArray& data)
{
    const auto length = static_cast<quint32>(data.size());
    if (!Contains(address, length))
        return false;
    // Only the first and last byte of the range are checked against BOOT. An empty write passes
    // and changes nothing.
    if (m_bootLocked && length > 0 && (InBoot(address) || InBoot(address + length - 1)))
        return false;
    const auto offset = static_cast<qsizetype>(address - p::kFlashBase);
    for (qsizetype i = 0; i < data.size(); ++i)
        m_bytes[offset + i] = static_cast<char>(m_bytes[offset + i] & data[i]);
    return true;
}

quint32 Flash::AreaStart(int area)
{
    switch (area) {
    case p::Area_Boot: return 0;
    case p::Area_Par1: return p::kPar1Base - p::kFlashBase;
    case p::Area_Par2: return p::kPar2Base - p::kFlashBase;
    case p::Area_Main: return kMainOffset;
    // An unknown area number gives start 0 and size 0. Erase refuses it and Area returns an empty
    // array.
    default: return 0;
    }
}

quint32 Flash::AreaSize(int area)
{
    switch (area) {
    case p::Area_Boot: return kBootSize;
    case p::Area_Par1:
    case p::Area_Par2: return kParSize;
    case p::Area_Main: return kMainSize;
    default: return 0;
    }
}

bool Flash::Erase(int area)
{
    if (area == p::Area_All) {
        // With the lock on, BOOT is skipped and the other areas are still erased; the result is
        // true either way.
        for (const int each : {p::Area_Boot, p::Area_Par1, p::Area_Par2, p::Area_Main})
            if (each != p::Area_Boot || !m_bootLocked)
                Erase(each);
        return true;
    }
    if (AreaSize(area) == 0 || (area == p::Area_Boot && m_bootLocked))
        return false;
    m_bytes.replace(static_cast<qsizetype>(AreaStart(area)), static_cast<qsizetype>(AreaSize(area)),
                    QByteArray(static_cast<qsizetype>(AreaSize(area)), static_cast<char>(0xFF)));
    return true;
}

void Flash::EraseEverything() { m_bytes.fill(static_cast<char>(0xFF)); }

QByteArray Flash::Area(int area) const
{
    return m_bytes.mid(static_cast<qsizetype>(AreaStart(area)), static_cast<qsizetype>(AreaSize(area)));
}

bool Flash::LoadMem(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr)
            *error = file.errorString();
        return false;
    }
    // Reads one byte more than the flash holds, so a longer file shows up without reading all of
    // it.
    const QByteArray data = file.read(static_cast<qint64>(p::kFlashSize) + 1);
    if (data.size() > static_cast<qsizetype>(p::kFlashSize)) {
        if (error != nullptr)
            *error = QStringLiteral("image file larger than the flash");
        return false;
    }
    // The file overwrites the start of the array and the bytes past its end stay 0xFF; the boot
    // lock is not touched.
    EraseEverything();
    m_bytes.replace(0, data.size(), data);
    return true;
}

QByteArray Flash::MemImage() const
{
    qsizetype end = m_bytes.size();
    // Trailing 0xFF bytes are cut, but never below the MAIN offset, so the record areas are always
    // saved whole.
    while (end > static_cast<qsizetype>(kMainOffset) && static_cast<quint8>(m_bytes[end - 1]) == 0xFF)
        --end;
    const qsizetype pageSize = p::kFlashPageSize;
    // Rounds up to a whole page: a last used byte at offset k*P+1 keeps everything up to (k+1)*P.
    end = (end + pageSize - 1) / pageSize * pageSize;
    return m_bytes.left(end);
}

bool Flash::SaveMem(const QString& path, QString* error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(MemImage()) < 0 || !file.commit()) {
        if (error != nullptr)
            *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace vl::sim
