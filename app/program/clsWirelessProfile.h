#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <utility>

namespace vl {
class clsParameter_1;
}

namespace vl::app {

// One wireless profile: the network a device joins and how. The WEP key fields are indexed by
// key number 0 to 3; an index outside that range reads as 0 or "" and is ignored on write.
//
// Its text form, one record of the profile store, is "[" then pairs "(" key ")" value, then "]":
// [(Profile_Name)Office(Network_Name)(Partner_Name)(Network_Type)4(Channel_ID)3...]. A value
// holding "(", "[" or "]" would cut the record there; such a value of a known key is written as
// "(" key "_Hex)" followed by the upper-case hexadecimal digits of its bytes. A known key read in
// that form is written back in it, digits as read, while its value is still the one read. Pairs
// whose keys this program does not know ("_Hex" or not) are kept as they were read and written
// back unchanged after the known ones.
class clsWirelessProfile {
public:
    static constexpr int kKeyCount = 4;
    // The names longer than this are refused: the old value stays.
    static constexpr qsizetype kMaxNameLength = 32;

    QString strVL_Name() const { return m_vlName; }
    void set_strVL_Name(const QString& value) { SetName(m_vlName, value); }
    QString strProfile_Name() const { return m_profileName; }
    void set_strProfile_Name(const QString& value) { SetName(m_profileName, value); }
    QString strNetwork_Name() const { return m_networkName; }
    void set_strNetwork_Name(const QString& value) { SetName(m_networkName, value); }
    QString strPartner_Name() const { return m_partnerName; }
    void set_strPartner_Name(const QString& value) { SetName(m_partnerName, value); }

    qint32 lngNetwork_Type() const { return m_networkType; }
    void set_lngNetwork_Type(qint32 value) { m_networkType = value; }
    qint32 lngChannel_ID() const { return m_channelId; }
    void set_lngChannel_ID(qint32 value) { m_channelId = value; }
    qint32 lngWEP_Status() const { return m_wepStatus; }
    void set_lngWEP_Status(qint32 value) { m_wepStatus = value; }
    qint32 lngWEP_Index() const { return m_wepIndex; }
    void set_lngWEP_Index(qint32 value) { m_wepIndex = value; }
    qint32 lngPower_Management() const { return m_powerManagement; }
    void set_lngPower_Management(qint32 value) { m_powerManagement = value; }
    qint32 lngACKTimer() const { return m_ackTimer; }
    void set_lngACKTimer(qint32 value) { m_ackTimer = value; }

    qint32 lngWEP_Length(int key) const;
    void set_lngWEP_Length(int key, qint32 value);
    // The key's bytes, one character each (never hexadecimal text); no length limit.
    QString strWEP_Key(int key) const;
    void set_strWEP_Key(int key, const QString& value);
    qint32 lngWEP_Encryption_Type(int key) const;
    void set_lngWEP_Encryption_Type(int key, qint32 value);

    static constexpr bool IsValidKey(int key) { return key >= 0 && key < kKeyCount; }

    // The wireless settings a unit's parameter record holds, as a profile: the WEP state, key in
    // use and keys (each key the record's whole key field), channel, network type, network,
    // partner and profile names and acknowledgement timer; power management is always 0.
    static clsWirelessProfile OfUnit(const clsParameter_1& par);

    // The pairs of a record whose keys this program does not know, in the order they were read,
    // key and value exactly as they stand in the record.
    using ExtraPair = std::pair<QString, QString>;
    const QList<ExtraPair>& ExtraPairs() const { return m_extraPairs; }

    // Reads the record at the start of `text` into this profile and leaves in `text` what follows
    // the last pair read. True when the record's "]" is reached; False when a pair has no key or
    // a number does not read as a signed 32-bit decimal.
    bool ParseProfile(QString& text);
    // Sets `text` to this profile's record. The WEP pairs are written only while WEP is on.
    bool GetProfilesForFile(QString& text) const;

private:
    struct WepKey {
        qint32 length = 0;
        QString key;
        qint32 encryptionType = 0;
    };
    // The record's pairs, each a key and the member it reads and writes.
    struct RecordPairs;

    static void SetName(QString& name, const QString& value)
    {
        if (value.size() <= kMaxNameLength)
            name = value;
    }
    // One field of key `key`, or its empty value when the key number is out of range.
    template <typename T>
    T read(int key, T WepKey::*field) const
    {
        return IsValidKey(key) ? m_keys[static_cast<std::size_t>(key)].*field : T{};
    }
    template <typename T>
    void write(int key, T WepKey::*field, const T& value)
    {
        if (IsValidKey(key))
            m_keys[static_cast<std::size_t>(key)].*field = value;
    }
    enum class PairRead {
        Stored,
        NotANumber,  // a known key whose value must be a number and is not
        Unknown,     // not a key of this program: nothing was stored
    };
    // Stores one pair of a known key into its member.
    PairRead SetKnownPair(const QString& key, const QString& value);
    // Stores one pair read from a record: a known key, plain or in its hexadecimal form, or an
    // extra pair. False when its value must be a number and is not.
    bool ReadPair(const QString& key, const QString& value);
    // Appends the pair of a known key with its value as this profile writes it.
    void AppendKnownPair(QString& record, const QString& key, const QString& value) const;

    QString m_vlName;
    QString m_profileName;
    QString m_networkName;
    QString m_partnerName;
    qint32 m_networkType = 0;
    qint32 m_channelId = 0;
    qint32 m_wepStatus = 0;
    qint32 m_wepIndex = 0;
    qint32 m_powerManagement = 0;
    qint32 m_ackTimer = 0;
    std::array<WepKey, kKeyCount> m_keys{};
    QList<ExtraPair> m_extraPairs;
    // The known pairs last read in hexadecimal form, by key: the digits as read and the value
    // they gave.
    struct HexForm {
        QString digits;
        QString value;
    };
    QHash<QString, HexForm> m_hexForms;
};

}  // namespace vl::app
