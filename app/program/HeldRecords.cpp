/*
 * Snapshots and restores the raw image bytes of a unit's three record objects, and remembers what
 * a window's controls showed after loading. HeldRecordsBytes copies each record's bytes out of the
 * images when it is built. It writes them back, together with blnParameterChanged, only while its
 * DeviceBinding still reports the same connection. HeldRecordsFill registers in a shared list of
 * open fills, so that one put-back restores every open fill, innermost first; HeldRecordsLook
 * restores when destroyed. ControlsAsLoaded stores each control's value as a string at Loaded()
 * and compares against it in Changed().
 */
#include "program/HeldRecords.h"

#include <vl_link/FlashImages.h>
#include <vl_link/ImageRecord.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsDefaults.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <memory>

namespace vl::app {

namespace {

// The fills open now, the innermost last.
std::vector<HeldRecordsFill*>& OpenFills()
{
    // One list shared by every fill. Fills are appended as they are built, so the back is the most
    // recently opened.
    static std::vector<HeldRecordsFill*> fills;
    return fills;
}

// The image byte at `offset` from the start of the record at `place`; null outside the images.
quint8* RecordByte(const RecordPlace& place, qint32 offset)
{
    // A record may span pages: with page size P, offset P+3 maps to page firstPage+1, byte 3.
    return ImageByte(place.which, place.firstPage + offset / kImagePageSize, offset % kImagePageSize);
}

QByteArray TakeBytes(const RecordPlace& place)
{
    // Offsets outside the images stay zero in the copy; PutBytes skips the same offsets, so those
    // zeros are never written.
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

namespace detail {

// The binding only watches the controller's connections; the bytes are the images'.
HeldRecordsBytes::HeldRecordsBytes(const clsEthernetController* controller)
    : m_connection(const_cast<clsEthernetController*>(controller)), m_parameterChanged(blnParameterChanged)
{
    // The changed flag is already captured above; with no connection complete, m_records stays
    // empty, so PutBack does nothing.
    if (!m_connection.StillConnected())
        return;
    const std::shared_ptr<ImageRecord> records[] = {controller->Boot_Block(), controller->Parameter_1(),
                                                    controller->Defaults()};
    // Null record objects are skipped, so fewer than three records may be held.
    for (const std::shared_ptr<ImageRecord>& record : records)
        if (record)
            m_records.push_back({record->Place(), TakeBytes(record->Place())});
}

void HeldRecordsBytes::PutBack() const
{
    if (m_records.empty() || !m_connection.StillConnected())
        return;
    for (const RecordBytes& record : m_records)
        PutBytes(record.place, record.bytes);
    // The flag is restored only when bytes were restored too.
    blnParameterChanged = m_parameterChanged;
}

}  // namespace detail

HeldRecordsFill::HeldRecordsFill(clsEthernetController* controller) : m_held(controller)
{
    // Registers after m_held has taken its bytes, so the snapshot comes before any write the flow
    // makes.
    OpenFills().push_back(this);
}

HeldRecordsFill::~HeldRecordsFill()
{
    // An abandoned fill puts back like a failed save; after Saved() or PutBack() this does
    // nothing.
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
    // Loops over a copy, and each fill marks itself ended, so every fill puts back once. The
    // outermost, restored last, leaves its older bytes.
    for (auto fill = open.rbegin(); fill != open.rend(); ++fill)
        (*fill)->PutBackOwn();
    PutBackOwn();
}

void HeldRecordsFill::PutBackOwn()
{
    if (m_ended)
        return;
    // Set before the put-back, so later calls to PutBack or PutBackOwn return at once.
    m_ended = true;
    m_held.PutBack();
}

ControlsAsLoaded::ControlsAsLoaded(std::vector<const QWidget*> controls) : m_controls(std::move(controls)) {}

void ControlsAsLoaded::Loaded()
{
    std::vector<QString> values;
    values.reserve(m_controls.size());
    for (const QWidget* control : m_controls)
        values.push_back(ValueOf(control));
    m_loaded = std::move(values);
}

bool ControlsAsLoaded::Changed(std::initializer_list<const QWidget*> controls) const
{
    // An empty list means every control of the window.
    return Changed(controls.size() == 0 ? m_controls : std::vector<const QWidget*>(controls));
}

bool ControlsAsLoaded::Changed(const std::vector<const QWidget*>& controls) const
{
    if (!m_loaded)
        return true;
    const auto changed = [this](std::size_t k) { return ValueOf(m_controls[k]) != (*m_loaded)[k]; };
    for (const QWidget* control : controls) {
        const auto at = std::find(m_controls.begin(), m_controls.end(), control);
        // A control not given to the constructor counts as changed; its position in m_controls
        // selects its stored value.
        if (at == m_controls.end() || changed(static_cast<std::size_t>(at - m_controls.begin())))
            return true;
    }
    return false;
}

QString ControlsAsLoaded::ValueOf(const QWidget* control)
{
    if (const auto* box = qobject_cast<const QLineEdit*>(control))
        return box->text();
    if (const auto* list = qobject_cast<const QComboBox*>(control))
        return QString::number(list->currentIndex()) + QLatin1Char('\n') + list->currentText();
    if (const auto* check = qobject_cast<const QCheckBox*>(control))
        return QString::number(check->checkState());
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return QString::number(button->isChecked() ? 1 : 0);
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(control))
        return QString::number(slider->value());
    // Any other widget reads as an empty string, so after Loaded() it never counts as changed.
    return {};
}

bool WriteHeldField(ImageRecord& record, const char* name, const QVariant& value, qint32 index)
{
    const QVariant held = record.Property(QLatin1String(name), index);
    // Compared as text; an invalid held value, such as an unknown name, always goes on to
    // SetProperty.
    if (held.isValid() && held.toString() == value.toString())
        return false;
    return record.SetProperty(QLatin1String(name), value, index);
}

}  // namespace vl::app
