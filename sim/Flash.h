#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vl::sim {

// A device's flash: 0x48000 bytes laid out like an image file (BOOT, PAR1, PAR2, MAIN from
// 0x01000000), with NOR semantics: an erase sets bytes to 0xFF and programming can only clear
// bits (new = old AND data). The boot lock lives beside the array: it is not part of an image file
// and it survives reboots.
class Flash {
public:
    Flash();

    static bool Contains(quint32 address, quint32 length = 1);
    static bool InBoot(quint32 address);

    // The bytes at a flash address; nothing when the range is not all flash.
    std::optional<QByteArray> Read(quint32 address, quint32 length) const;
    // Programs data at a flash address (AND). False, and nothing changed, outside flash or when the
    // range touches a locked BOOT area.
    bool Program(quint32 address, const QByteArray& data);
    // Erases area 1-5 (BOOT, PAR1, PAR2, MAIN, all). False for BOOT while locked; all while locked
    // erases every area but BOOT and returns true.
    bool Erase(int area);
    void EraseEverything();

    bool BootLocked() const { return m_bootLocked; }
    void LockBoot() { m_bootLocked = true; }
    // Only for setting up a device (a lock set through the protocol is for good).
    void SetBootLocked(bool locked) { m_bootLocked = locked; }

    // One area as a byte array (for the record readers): area 1-4.
    QByteArray Area(int area) const;

    // A .mem file is the flash from 0x01000000 on; a shorter file leaves the rest erased, a longer
    // one than the flash is refused. Saving writes BOOT, PAR1, PAR2 and MAIN up to its last page that
    // holds anything but 0xFF.
    bool LoadMem(const QString& path, QString* error = nullptr);
    bool SaveMem(const QString& path, QString* error = nullptr) const;
    QByteArray MemImage() const;

    const QByteArray& Bytes() const { return m_bytes; }

private:
    static quint32 AreaStart(int area);
    static quint32 AreaSize(int area);

    QByteArray m_bytes;
    bool m_bootLocked = false;
};

}  // namespace vl::sim
