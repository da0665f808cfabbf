#pragma once

#include "program/HeldRecords.h"
#include "program/clsWirelessProfile.h"

#include <QDialog>
#include <QString>
#include <QtGlobal>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// "Configure Key n": the WEP key dialog for one key of a wireless profile, shown modally by the
// wireless panel and the wizard. The operator picks the key's size (64-bit, 5 bytes; 128-bit, 13
// bytes), types it as ASCII characters or as hexadecimal bytes, and OK writes its length, bytes
// and entry form into the profile; nothing reaches the device here. 128-bit is offered only when
// the connected device's radio card handles it.
//
// Each opening is a fresh dialog: construct it, call InitializeForm with the key number (0-3) and
// the profile, exec() it, then read the profile's key properties. OK (or Enter in a key box) has
// written a valid key; Cancel, Escape and the close box leave the profile untouched, and so does
// OK with the size, the form and the key as the dialog loaded them (HeldRecords.h): a key the
// profile took from a unit keeps its whole key field, and a key the dialog cannot show (not of
// either size) stays as it is. A stored key
// is shown masked, never in clear; a masked box drops no character unseen: a paste or drop that
// brings one the key cannot hold is refused whole, with the beep of a refused key.
class frmConfigureKeys : public QDialog {
    Q_OBJECT
public:
    // `controller` is gobjVL, whose connection state and radio card the dialog shows; null
    // stands for no attached card (64-bit only). `owner` gives the dialog its icon.
    frmConfigureKeys(clsEthernetController* controller, QWidget* owner);
    // As without an attached card.
    explicit frmConfigureKeys(QWidget* owner);

    // Keeps the key number and the profile for the dialog; always False, which callers ignore.
    bool InitializeForm(qint32& keyIndex, clsWirelessProfile& profile);

    // Writes the key as entered into the profile; False (and nothing written) when it is neither
    // empty nor of the exact length for the chosen size and form. True with nothing written when
    // the operator changed nothing since the dialog loaded the key.
    void StoreKey(bool& KeyStored);
    // mstrKey becomes `Text` without its separators.
    void StripKeySeparators(const QString& Text);
    // mstrKey in the hexadecimal display form: upper-case pairs, each complete one followed by
    // ":" (the hexadecimal box drops the one after a key's last pair).
    QString InsertKeySeparators() const;

    void WC_cmdOK_Click();
    void WC_cmdCancel_Click();

    // `KeyAscii` is the character code of the key; set to 0 the key is dropped, changed it
    // types the new character.
    void WC_txtAsciiKey_KeyPress(int& KeyAscii);
    void WC_txtAsciiKey_Change();
    void WC_txtHexKey_KeyPress(int& KeyAscii);
    void WC_txtHexKey_Change();
    void WC_txtHexKey_Click();

    QGroupBox* WC_frmEncryptionType = nullptr;
    QRadioButton* WC_opt64bit = nullptr;
    QRadioButton* WC_opt128bit = nullptr;
    QLineEdit* WC_txtEncryptionType = nullptr;
    QGroupBox* WC_frmFormat = nullptr;
    QRadioButton* WC_optAscii = nullptr;
    QRadioButton* WC_optHex = nullptr;
    QLabel* WC_lblKeyMessage = nullptr;
    QLineEdit* WC_txtAsciiKey = nullptr;
    QLineEdit* WC_txtHexKey = nullptr;
    QPushButton* WC_cmdOK = nullptr;
    QPushButton* WC_cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetTabOrder();
    // The opening steps, once, when the dialog is first on the screen.
    void Form_Activate();
    void ShowCardState();
    void LoadKey();
    void ArrangeKeyEntry();
    // An option that became selected, by the operator or by LoadKey.
    void KeyOption_Click(QRadioButton* option);
    // Selects `option` from code; its click runs even when it is selected already.
    void SelectOption(QRadioButton* option);
    // A key press in one of the key boxes, handed to its KeyPress procedure; False lets the box
    // handle a key that types nothing.
    bool KeyBoxKeyPress(QLineEdit* box, const QKeyEvent* key);
    void StoreAndCloseOnEnter(const QLineEdit* box);
    // The key's length as the box shows it for the chosen size and form, the box's field
    // capacity: a longer key is kept in the box and refused.
    int KeyMaxLength(const QLineEdit* box) const;
    bool Is128Bit() const;
    bool IsHex() const;

    clsEthernetController* m_controller = nullptr;
    bool m_activated = false;
    bool m_afterDoubleClick = false;

    qint32 mlngKeyIndex = 0;
    clsWirelessProfile* mobjProfile = nullptr;
    ControlsAsLoaded m_shown;
    QString mstrKey;
    bool mblnFormatHex = false;
};

}  // namespace vl::app
