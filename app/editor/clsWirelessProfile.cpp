/*
 * Per-key WEP values of a wireless profile: each getter and setter hands its key index and one
 * WepKey member (length, key text or encryption type) to the shared read and write helpers.
 */
#include "editor/clsWirelessProfile.h"

namespace vl::app {

qint32 clsWirelessProfile::lngWEP_Length(int key) const { return read(key, &WepKey::length); }

void clsWirelessProfile::set_lngWEP_Length(int key, qint32 value)
{
    write(key, &WepKey::length, value);
}

QString clsWirelessProfile::strWEP_Key(int key) const { return read(key, &WepKey::key); }

void clsWirelessProfile::set_strWEP_Key(int key, const QString& value)
{
    write(key, &WepKey::key, value);
}

qint32 clsWirelessProfile::lngWEP_Encryption_Type(int key) const
{
    return read(key, &WepKey::encryptionType);
}

void clsWirelessProfile::set_lngWEP_Encryption_Type(int key, qint32 value)
{
    write(key, &WepKey::encryptionType, value);
}

}  // namespace vl::app
