#pragma once

#include <QString>
#include <QAnyStringView>
#include <QVariant>
#include <QtGlobal>

#include <span>

namespace vl {

// The fifteen facts about the connected device and the PC's side of the connection, in interface
// order: X(shape, C++ type, property). Shape Plain copies in and out; ChannelList reads a stored 0
// as 2047 (channels 1 to 11). Storing the 2047 back, as well, would change nothing a reader sees.
#define VL_GENERAL_INFORMATION_PROPERTIES(X)               \
    X(Plain, QString, strPrimaryCardFirmwareVersion)       \
    X(Plain, QString, strNICFirmwareVersion)               \
    X(Plain, QString, strStationCardFirmwareVersion)       \
    X(Plain, qint32, lngAPType)                            \
    X(Plain, QString, strHostIP)                           \
    X(Plain, QString, strHostSubnetMask)                   \
    X(Plain, QString, strHostName)                         \
    X(Plain, qint32, lngEncryption_Capability)             \
    X(Plain, QString, strWhich_Par)                        \
    X(Plain, QString, strFirmware_Version)                 \
    X(Plain, QString, strFirmware_Date)                    \
    X(Plain, QString, strFirmware_Time)                    \
    X(Plain, bool, blnBoot_Block_Protected)                \
    X(Plain, qint32, lngDirection)                         \
    X(ChannelList, qint32, lngChannelList)

#define VL_GENERAL_INFORMATION_ACCESSORS(shape, type, name)                                        \
    type name() const;                                                                             \
    void set_##name(type value);
#define VL_GENERAL_INFORMATION_MEMBER(shape, type, name) type m_##name{};

// A plain holder with no image behind it. A new object holds empty texts, zeros and false.
class clsGeneralInformation {
public:
    static constexpr const char ClassId[] = "{1d6cfb4a-a6a8-4289-b7ff-eabd725d1724}";
    static constexpr const char InterfaceId[] = "{7387463f-919e-4345-82ab-3a0670171eff}";
    static constexpr qint32 kAllChannelsOneToEleven = 2047;

    VL_GENERAL_INFORMATION_PROPERTIES(VL_GENERAL_INFORMATION_ACCESSORS)

    // The property names in interface order.
    static std::span<const char* const> PropertyNames();

    // By-name access: an invalid QVariant / false for an unknown name or a value that does not
    // convert to the property's type.
    QVariant Property(QAnyStringView name) const;
    bool SetProperty(QAnyStringView name, const QVariant& value);

private:
    VL_GENERAL_INFORMATION_PROPERTIES(VL_GENERAL_INFORMATION_MEMBER)
};

}  // namespace vl
