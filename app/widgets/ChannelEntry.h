#pragma once

#include "platform/VBTimer.h"

#include <QObject>
#include <QtGlobal>

class QComboBox;

namespace vl::app {

// A channel list is a mask in which bit n stands for channel n + 1, bits 0 to 15.
inline constexpr int kChannelBits = 16;

// Empties `Combo` and lists the radio channels of `ChannelList`, a mask in which bit n stands for
// channel n + 1 (bits 0 to 15; the higher ones are not looked at), in ascending order as
// "Channel <n>" with the channel number as item data. No entry is left selected: the caller
// chooses one.
void FillChannelList(QComboBox* Combo, qint32 ChannelList);

// Typing a channel number into a channel list: a digit 1 to 9 selects its channel; a 1 then waits
// up to 500 ms for a second digit, which selects channel 10 to 19 where the list has it (1 then 1
// is channel 11). Any other key after the 1 starts afresh, as if the 1 had not been typed. The
// list's own key handling runs after this one.
//
// One object serves every channel list of the main window (the wireless panel's and the
// wizard's), with one waiting flag and one timer between them.
class ChannelEntry : public QObject {
    Q_OBJECT
public:
    static constexpr int kSecondDigitMs = 500;

    explicit ChannelEntry(QObject* parent = nullptr);

    // Routes the typed characters of `Combo` through KeyPress.
    void Watch(QComboBox* Combo);

    // `KeyAscii` is the character code of the key typed into `Combo`.
    void KeyPress(QComboBox* Combo, int KeyAscii);
    void trmComboBox_Timer();

    // True from a first digit 1 until the next key or the timer's tick.
    bool mblnChannelSecondDigit() const { return m_secondDigit; }
    VBTimer& trmComboBox() { return m_trmComboBox; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StopWaiting();

    VBTimer m_trmComboBox;
    bool m_secondDigit = false;
};

}  // namespace vl::app
