#pragma once

#include <vl_link/FieldDescriptor.h>

#include <QString>
#include <QAnyStringView>
#include <QVariant>

#include <optional>
#include <span>

namespace vl {

// A record class over an image. It holds no data: every property reads or writes its field of
// the image at the moment of the call, following the row of the record's descriptor table.
class ImageRecord {
public:
    static constexpr QChar kNetworkNameMarker{0xDC};
    static constexpr qint32 kBroadcastSerialTransport = 2;
    static constexpr qint32 kAckTimerMinimum = 324;
    static constexpr qint32 kWepKeyLength = 31;
    // A bridge's network name shares its 32-byte field with the marker in front of it.
    static constexpr qint32 kBridgeNetworkNameCapacity = TextCapacity(Field_Text32) - 1;

    virtual ~ImageRecord() = default;

    RecordPlace Place() const { return m_rules.place; }
    std::span<const FieldDescriptor> Descriptors() const { return m_fields; }
    const FieldDescriptor* FindField(QAnyStringView name) const;

    // Where a field lies; nothing for an indexed field whose index is outside 0-3.
    std::optional<FieldAddress> AddressOf(const FieldDescriptor& field, qint32 vIndex = 0) const;

    // By-name access, with every rule of the typed accessors. Property returns an invalid
    // QVariant for an unknown name; SetProperty returns false for an unknown name, a read-only
    // property or a value that does not convert to the property's type (whole number or text).
    // A WEP table index outside 0-3 is accepted and, as in the typed setters, writes nothing.
    QVariant Property(QAnyStringView name, qint32 vIndex = 0) const;
    bool SetProperty(QAnyStringView name, const QVariant& value, qint32 vIndex = 0);

protected:
    struct Rules {
        RecordPlace place;
        qint32 ackTimerMaximum;
        bool fixedLengthWepKey;  // 31 raw characters, zero-padded on write
    };

    ImageRecord(const Rules& rules, std::span<const FieldDescriptor> fields);

    QVariant Read(int field, qint32 vIndex) const;
    void Write(int field, qint32 vIndex, const QVariant& value);

private:
    QVariant ReadAt(const FieldDescriptor& field, const FieldAddress& at) const;
    void WriteAt(const FieldDescriptor& field, const FieldAddress& at, QVariant value);
    void PutMarkerBeforeNetworkName();
    bool SerialBroadcastDestination(const FieldDescriptor& field) const;
    void WriteFixedLengthWepKey(const FieldAddress& at, const QString& key);
    const FieldDescriptor* FindRule(FieldRule rule) const;

    Rules m_rules;
    std::span<const FieldDescriptor> m_fields;
};

}  // namespace vl
