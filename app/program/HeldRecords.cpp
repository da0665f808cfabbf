#include "program/HeldRecords.h"

#include <vl_link/FlashImages.h>
#include <vl_link/ImageRecord.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsDefaults.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <algorithm>
#include <memory>

namespace vl::app {

namespace {

// The fills open now, the innermost last.
std::vector<HeldRecordsFill*>& OpenFills()
{
    static std::vector<HeldRecordsFill*> fills;
    return fills;
}

// The image byte at `offset` from the start of the record at `place`; null outside the images.
quint8* RecordByte(const RecordPlace& place, qint32 offset)
{
    return ImageByte(place.which, place.firstPage + offset / kImagePageSize, offset % kImagePageSize);
}

QByteArray TakeBytes(const RecordPlace& place)
{
    QByteArray bytes(place.size, '\0');
    for (qint32 offset = 0; offset < place.size; ++offset)
        if (const quint8* byte = RecordByte(place, offset))
            bytes[offset] = static_cast<char>(*byte);
    return bytes;
}

void PutBytes(const RecordPlace& place, const QByteArray& bytes)
{
    for (qint32 offset = 0; offset < place.size; ++offset)
        if (quint8* byte = RecordByte(place, offset))
            *byte = static_cast<quint8>(bytes[offset]);
}

}  // namespace

HeldRecordsFill::HeldRecordsFill(clsEthernetController* controller)
    : m_connection(controller), m_parameterChanged(blnParameterChanged)
{
    OpenFills().push_back(this);
    if (!m_connection.StillConnected())
        return;
    const std::shared_ptr<ImageRecord> records[] = {controller->Boot_Block(), controller->Parameter_1(),
                                                    controller->Defaults()};
    for (const std::shared_ptr<ImageRecord>& record : records)
        if (record)
            m_records.push_back({record->Place(), TakeBytes(record->Place())});
}

HeldRecordsFill::~HeldRecordsFill()
{
    PutBack();
    std::vector<HeldRecordsFill*>& open = OpenFills();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

void HeldRecordsFill::Saved() { m_ended = true; }

void HeldRecordsFill::PutBack()
{
    if (m_ended)
        return;
    // Innermost first: the outermost fill's contents are the ones left.
    const std::vector<HeldRecordsFill*> open = OpenFills();
    for (auto fill = open.rbegin(); fill != open.rend(); ++fill)
        (*fill)->PutBackOwn();
    PutBackOwn();
}

void HeldRecordsFill::PutBackOwn()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_records.empty() || !m_connection.StillConnected())
        return;
    for (const RecordBytes& record : m_records)
        PutBytes(record.place, record.bytes);
    blnParameterChanged = m_parameterChanged;
}

}  // namespace vl::app
