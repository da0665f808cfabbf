/*
 * Lists the radio channels of a channel mask in a combo box and lets a typed number pick one.
 * FillChannelList turns each set bit into an entry whose item data is the channel number.
 * ChannelEntry filters the key presses of every combo passed to Watch and turns each typed
 * character into a selection by item data. A single flag and timer carry the pending second digit,
 * and both are shared across all watched lists.
 */
#include "widgets/ChannelEntry.h"

#include "program/modGeneral.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace vl::app {

namespace {

// Only the starting interval: KeyPress sets kSecondDigitMs before each time it enables the timer.
constexpr int kDesignInterval = 1000;
constexpr int kDigitZero = '0';
constexpr int kDigitOne = '1';
constexpr int kDigitNine = '9';
// A digit typed after the 1 stands for channel 10 + digit, its character code less this.
constexpr int kSecondDigitOffset = kDigitZero - 10;

bool IsDigit(int code) { return code >= kDigitZero && code <= kDigitNine; }

}  // namespace

void FillChannelList(QComboBox* Combo, qint32 ChannelList)
{
    if (Combo == nullptr)
        return;
    // Filling selects the first entry by itself; the list is handed back without a selection.
    const QSignalBlocker quiet(Combo);
    Combo->clear();
    // Unsigned, so testing bit 15 is well defined. Example: a mask of 5 has bits 0 and 2 set and
    // gives "Channel 1" and "Channel 3", with data 1 and 3.
    const auto mask = static_cast<quint32>(ChannelList);
    for (int n = 0; n < kChannelBits; ++n) {
        if ((mask & (1U << n)) != 0)
            Combo->addItem(QStringLiteral("Channel %1").arg(n + 1), n + 1);
    }
    // Made under the signal blocker, so neither the clear, the adds nor this reset emits
    // currentIndexChanged.
    Combo->setCurrentIndex(-1);
}

ChannelEntry::ChannelEntry(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ChannelEntry"));
    m_trmComboBox.setObjectName(QStringLiteral("trmComboBox"));
    m_trmComboBox.set_Enabled(false);
    m_trmComboBox.set_Interval(kDesignInterval);
    connect(&m_trmComboBox, &VBTimer::Timer, this, &ChannelEntry::trmComboBox_Timer);
}

void ChannelEntry::Watch(QComboBox* Combo)
{
    if (Combo)
        Combo->installEventFilter(this);
}

bool ChannelEntry::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* combo = qobject_cast<QComboBox*>(watched);
        // Keys such as arrows or Shift carry no text and are skipped; for any other key only the
        // first character's code is used.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (combo && !text.isEmpty())
            KeyPress(combo, text.front().unicode());
    }
    // The base filter returns false here, so the combo still handles the key itself.
    return QObject::eventFilter(watched, event);
}

void ChannelEntry::KeyPress(QComboBox* Combo, int KeyAscii)
{
    if (m_secondDigit) {
        StopWaiting();
        // Example: '1' then '2' gives 50 - 38 = 12, and '1' then '0' gives channel 10.
        if (IsDigit(KeyAscii)) {
            SelectComboItemByData(Combo, KeyAscii - kSecondDigitOffset, true);
            return;
        }
        // Not a second digit: the key counts as the first of a new number.
    }
    // A first '0' selects nothing, since no channel 0 is listed.
    if (KeyAscii >= kDigitOne && KeyAscii <= kDigitNine)
        SelectComboItemByData(Combo, KeyAscii - kDigitZero, true);
    // Channel 1 is selected at once. A second digit within kSecondDigitMs replaces it; otherwise
    // channel 1 stays.
    if (KeyAscii == kDigitOne) {
        m_secondDigit = true;
        m_trmComboBox.set_Interval(kSecondDigitMs);
        m_trmComboBox.set_Enabled(true);
    }
}

void ChannelEntry::trmComboBox_Timer() { StopWaiting(); }

// Disabling the timer stops a later tick, so the wait ends exactly once, by a key or by the timer.
void ChannelEntry::StopWaiting()
{
    m_trmComboBox.set_Enabled(false);
    m_secondDigit = false;
}

}  // namespace vl::app
