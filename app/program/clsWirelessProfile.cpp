/*
 * Reads and writes a wireless profile as a bracketed record of "(key)value" pairs, and builds a
 * profile from a unit's parameters. Both directions follow the RecordPairs tables. ParseProfile
 * cuts out each pair and hands it to ReadPair. ReadPair sets known keys through SetKnownPair,
 * remembers hexadecimal forms in m_hexForms, and keeps unknown pairs in m_extraPairs.
 * GetProfilesForFile writes the scalars in table order, then the WEP key triples when WEP_Status
 * is above 0, then the extra pairs. A value holding a bracket is written as Latin-1 hex under its
 * key with "_Hex" appended.
 */
#include "program/clsWirelessProfile.h"

#include "program/BracketScan.h"
#include "platform/Latin1.h"

#include <vl_link/clsParameter_1.h>

#include <optional>

namespace vl::app {

namespace {

const QLatin1String kHexSuffix("_Hex");

// A signed 32-bit decimal: an optional sign and ASCII digits, nothing else.
std::optional<qint32> ReadNumber(const QString& value)
{
    // One leading "+" or "-" is allowed, but a sign alone fails. Checking the digits first means
    // toInt only sees a sign and digits; toInt's ok flag then rejects overflow, so "2147483648"
    // fails.
    const qsizetype first = (value.startsWith(QLatin1Char('-')) || value.startsWith(QLatin1Char('+'))) ? 1 : 0;
    if (value.size() == first)
        return std::nullopt;
    for (qsizetype k = first; k < value.size(); ++k) {
        if (value[k] < QLatin1Char('0') || value[k] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint32 number = value.toInt(&ok, 10);
    return ok ? std::optional<qint32>(number) : std::nullopt;
}

// When read back, a value is cut at the next "(" or "]". A value holding either of these, or "[",
// is therefore written in hexadecimal by AppendKnownPair.
bool NeedsEscape(const QString& value)
{
    for (const QChar ch : value) {
        if (ch == QLatin1Char('(') || ch == QLatin1Char('[') || ch == QLatin1Char(']'))
            return true;
    }
    return false;
}

// The value of an escaped pair: two hexadecimal digits per byte, or nothing when it is not that.
std::optional<QString> FromHexDigits(const QString& digits)
{
    // An odd length or any non-hex character gives nothing, so fromHex, which would skip bad
    // characters, only sees whole pairs. For example, "4142" decodes to "AB", and empty digits
    // decode to an empty text.
    if (digits.size() % 2 != 0)
        return std::nullopt;
    for (const QChar ch : digits) {
        const char16_t c = ch.unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return std::nullopt;
    }
    return FromLatin1Bytes(QByteArray::fromHex(digits.toLatin1()));
}

void AppendHexPair(QString& record, const QString& key, const QString& digits)
{
    record += QLatin1Char('(') + key + kHexSuffix + QLatin1Char(')') + digits;
}

void AppendPair(QString& record, const QString& key, const QString& value)
{
    record += QLatin1Char('(') + key + QLatin1Char(')') + value;
}

}  // namespace

// The pairs a record holds, in the order they are written.
struct clsWirelessProfile::RecordPairs {
    enum class Kind {
        Name,    // a name, through the length rule
        Number,  // a signed decimal
        Zero,    // read and written as 0 whatever it holds
    };
    struct Scalar {
        const char* key;
        Kind kind;
        QString clsWirelessProfile::*name;
        qint32 clsWirelessProfile::*number;
    };
    // This table's order is the order GetProfilesForFile writes in. Each row sets only the member
    // its kind reads: name for Name, number for Number and Zero.
    static constexpr std::array<Scalar, 9> kScalars = {{
        {"Profile_Name", Kind::Name, &clsWirelessProfile::m_profileName, nullptr},
        {"Network_Name", Kind::Name, &clsWirelessProfile::m_networkName, nullptr},
        {"Partner_Name", Kind::Name, &clsWirelessProfile::m_partnerName, nullptr},
        {"Network_Type", Kind::Number, nullptr, &clsWirelessProfile::m_networkType},
        {"Channel_ID", Kind::Number, nullptr, &clsWirelessProfile::m_channelId},
        {"Power_Management", Kind::Zero, nullptr, &clsWirelessProfile::m_powerManagement},
        {"WEP_Status", Kind::Number, nullptr, &clsWirelessProfile::m_wepStatus},
        {"WEP_Index", Kind::Number, nullptr, &clsWirelessProfile::m_wepIndex},
        {"ACKTimer", Kind::Number, nullptr, &clsWirelessProfile::m_ackTimer},
    }};

    // The three pairs of one key number: the prefix, then the digit 0 to 3.
    struct KeyField {
        const char* prefix;
        QString WepKey::*text;
        qint32 WepKey::*number;
    };
    static constexpr std::array<KeyField, 3> kKeyFields = {{
        {"WEP_Length_", nullptr, &WepKey::length},
        {"WEP_Key_", &WepKey::key, nullptr},
        {"WEP_Encryption_Type_", nullptr, &WepKey::encryptionType},
    }};
};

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

// Fills the profile pair by pair, so a failure leaves the pairs read before it already set. On
// every return, `text` loses everything up to the end of the last value read, and the caller keeps
// the rest.
bool clsWirelessProfile::ParseProfile(QString& text)
{
    qsizetype position = 0;
    const auto consumed = [&text, &position](bool result) {
        text.remove(0, position);
        return result;
    };
    for (;;) {
        // The key: from the last "(" up to the first ")"; a "]" before any ")" ends the record.
        const BracketSpan key = ScanBrackets(text, position, QLatin1Char('('), QLatin1Char(')'), QLatin1Char(']'));
        if (key.end >= 0)
            return consumed(true);
        // With neither a key nor an end mark found, the text ran out inside the record, and the
        // read fails.
        if (!key.Found())
            return consumed(false);
        // The value runs to the next "(" or "]".
        qsizetype valueEnd = key.close + 1;
        while (valueEnd < text.size() && text[valueEnd] != QLatin1Char('(') && text[valueEnd] != QLatin1Char(']'))
            ++valueEnd;
        const bool read = ReadPair(text.mid(key.open + 1, key.close - key.open - 1),
                                   text.mid(key.close + 1, valueEnd - key.close - 1));
        // The next scan starts at the "(" or "]" that ended this value, so the next call to
        // ScanBrackets still sees it.
        position = valueEnd;
        if (!read)
            return consumed(false);
    }
}

bool clsWirelessProfile::ReadPair(const QString& key, const QString& value)
{
    // A known key with the suffix carries its value as hexadecimal digits; any other key with the
    // suffix, or digits that do not read, make an extra pair like any other.
    if (key.endsWith(kHexSuffix)) {
        // For example, "(Network_Name_Hex)414243" sets Network_Name to "ABC" and remembers the
        // digits. An unchanged value is then written back with those same digits, letter case
        // included.
        const QString knownKey = key.chopped(kHexSuffix.size());
        if (const std::optional<QString> decoded = FromHexDigits(value)) {
            const PairRead read = SetKnownPair(knownKey, *decoded);
            // Only a key the tables know keeps its hex form. A decoded numeric value that does not
            // read as a number fails the record here, instead of becoming an extra pair.
            if (read != PairRead::Unknown) {
                m_hexForms.insert(knownKey, HexForm{value, *decoded});
                return read == PairRead::Stored;
            }
        }
    }
    switch (SetKnownPair(key, value)) {
    case PairRead::Stored:
        // A plain pair drops any hex form read earlier for the same key, so the later value is
        // written plainly unless it needs escaping.
        m_hexForms.remove(key);
        return true;
    case PairRead::NotANumber:
        return false;
    case PairRead::Unknown:
        break;
    }
    // Unknown keys are kept exactly as read, in order and including duplicates, and are written
    // after the known pairs.
    m_extraPairs.append({key, value});
    return true;
}

clsWirelessProfile::PairRead clsWirelessProfile::SetKnownPair(const QString& key, const QString& value)
{
    // Used by both the scalars and the key fields. The member changes only when the text reads as
    // a number.
    const auto number = [&value](qint32& member) {
        const std::optional<qint32> read = ReadNumber(value);
        if (!read)
            return PairRead::NotANumber;
        member = *read;
        return PairRead::Stored;
    };
    for (const RecordPairs::Scalar& pair : RecordPairs::kScalars) {
        if (key != QLatin1String(pair.key))
            continue;
        switch (pair.kind) {
        case RecordPairs::Kind::Name:
            SetName(this->*pair.name, value);
            return PairRead::Stored;
        // Power_Management's text is not checked at all, not even as a number; the member always
        // becomes 0.
        case RecordPairs::Kind::Zero:
            this->*pair.number = 0;
            return PairRead::Stored;
        case RecordPairs::Kind::Number:
            return number(this->*pair.number);
        }
    }
    for (const RecordPairs::KeyField& field : RecordPairs::kKeyFields) {
        const QLatin1String prefix(field.prefix);
        // Only the prefix plus exactly one character matches. "WEP_Key_3" fits this test, but
        // "WEP_Key_10" does not and ends as an extra pair.
        if (key.size() != prefix.size() + 1 || !key.startsWith(prefix))
            continue;
        const int index = key.back().unicode() - '0';
        // If IsValidKey rejects the last character, no field matches, and the pair is kept as an
        // extra pair.
        if (!IsValidKey(index))
            continue;
        WepKey& wep = m_keys[static_cast<std::size_t>(index)];
        // A null text member marks a numeric field: length and encryption type are read as
        // numbers, while the key text is stored as given.
        if (!field.text)
            return number(wep.*field.number);
        wep.*field.text = value;
        return PairRead::Stored;
    }
    return PairRead::Unknown;
}

void clsWirelessProfile::AppendKnownPair(QString& record, const QString& key, const QString& value) const
{
    // The remembered digits are reused only while the value still equals what they decoded to. A
    // changed value is encoded again in upper-case hex, or written plainly.
    const auto form = m_hexForms.constFind(key);
    if (form != m_hexForms.cend() && form->value == value)
        AppendHexPair(record, key, form->digits);
    else if (NeedsEscape(value))
        AppendHexPair(record, key, QString::fromLatin1(ToLatin1Bytes(value).toHex().toUpper()));
    else
        AppendPair(record, key, value);
}

bool clsWirelessProfile::GetProfilesForFile(QString& text) const
{
    QString record(QLatin1Char('['));
    for (const RecordPairs::Scalar& pair : RecordPairs::kScalars) {
        const QString key = QLatin1String(pair.key);
        switch (pair.kind) {
        case RecordPairs::Kind::Name:
            AppendKnownPair(record, key, this->*pair.name);
            break;
        case RecordPairs::Kind::Zero:
            AppendKnownPair(record, key, QStringLiteral("0"));
            break;
        case RecordPairs::Kind::Number:
            AppendKnownPair(record, key, QString::number(this->*pair.number));
            break;
        }
    }
    // Key triples are written only when WEP_Status is above 0, key by key, each as length, key and
    // encryption type. With WEP off, keys read from a record are not written back.
    if (m_wepStatus > 0) {
        for (int index = 0; index < kKeyCount; ++index) {
            const WepKey& wep = m_keys[static_cast<std::size_t>(index)];
            for (const RecordPairs::KeyField& field : RecordPairs::kKeyFields) {
                const QString key = QLatin1String(field.prefix) + QString::number(index);
                AppendKnownPair(record, key, field.text ? wep.*field.text : QString::number(wep.*field.number));
            }
        }
    }
    // As read: a key or value taken from a record never holds a character that would cut it.
    for (const ExtraPair& pair : m_extraPairs)
        AppendPair(record, pair.first, pair.second);
    record += QLatin1Char(']');
    // `text` is replaced, not appended to, and the result is always true.
    text = record;
    return true;
}

clsWirelessProfile clsWirelessProfile::OfUnit(const clsParameter_1& par)
{
    clsWirelessProfile profile;
    profile.set_lngWEP_Status(par.lngWEP_Status());
    profile.set_lngWEP_Index(par.lngWEP_Index());
    // Copies all three fields of every key number whatever the WEP status; GetProfilesForFile
    // still writes them only when the status is above 0.
    for (int key = 0; key < kKeyCount; ++key) {
        profile.set_lngWEP_Length(key, par.lngWEP_Length(key));
        profile.set_strWEP_Key(key, par.strWEP_Key(key));
        profile.set_lngWEP_Encryption_Type(key, par.lngWEP_Encryption_Type(key));
    }
    profile.set_lngChannel_ID(par.lngChannel_ID());
    profile.set_lngNetwork_Type(par.lngNetwork_Type());
    // A unit's profile never carries its power-management value.
    profile.set_lngPower_Management(0);
    profile.set_strNetwork_Name(par.strNetwork_Name());
    profile.set_strPartner_Name(par.strPartner_Name());
    profile.set_strProfile_Name(par.strProfile_Name());
    profile.set_lngACKTimer(par.lngACKTimer());
    return profile;
}

}  // namespace vl::app
