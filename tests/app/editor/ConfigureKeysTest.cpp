// The WEP key dialog: what it offers by the attached radio card, how the key boxes take typed and
// pasted keys, what OK and Enter store into the profile and what Cancel leaves alone, and how a
// stored key comes back masked. A device, where a case needs one, is simulated in the test's
// process (a socket: each test runs in its own lab).

#include "editor/frmConfigureKeys.h"

#include "program/AppState.h"

#include "common/MasterLoginPassPhrase.h"
#include "platform/Tone.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/SimDevices.h"
#include "tests/support/TypeText.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/FlashImages.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vl::test {
namespace {

using vl::app::clsWirelessProfile;
using vl::app::frmConfigureKeys;

// Exact text that boxes.expect queues wherever a warning is due. The warning comes when 128-bit is
// clicked with the option on, or when a stored 128-bit key opens with it on; the scripted boxes
// then answer that box.
const QString kWarningText = QStringLiteral("Make sure that your entire network is capable of 128-bit encryption\r\n"
                                            "before you continue configuring this key!");
// One constant serves both the simulated device and the controller's Connect call, so the two
// always meet at the same address.
const QString kDeviceIP = QStringLiteral("10.77.0.41");

// Bits64 is the layout an empty key opens in, so OpenFor clicks an option only for Bits128.
enum class Size { Bits64, Bits128 };
// Ascii is the form an empty key opens in, so only Hex needs a click.
enum class Form { Ascii, Hex };

// A key as the profile holds it.
struct StoredKey {
    // Rows store 5 for a 64-bit key, 13 for a 128-bit key and 0 for no key; other values appear
    // only to show how the dialog opens them.
    qint32 length = 0;
    QString key;
    // In every row, 0 goes with an ASCII key and 1 with a key entered in hex.
    qint32 form = 0;
    // The defaulted equality lets one EXPECT_EQ compare length, text and form together;
    // StoredKey{} is the cleared key {0, "", 0}.
    bool operator==(const StoredKey&) const = default;
};

// Reads the three per-index fields. Indexes are zero-based while the dialog's title counts from
// one, so index 2 opens as "Configure Key 3".
StoredKey KeyOf(const clsWirelessProfile& profile, int index)
{
    return {profile.lngWEP_Length(index), profile.strWEP_Key(index), profile.lngWEP_Encryption_Type(index)};
}

// The profile's whole record: every field, the four keys included (WEP is on).
QString Record(const clsWirelessProfile& profile)
{
    QString text;
    // GetProfilesForFile fills the string passed in. Comparing two such records catches a change
    // to any field, not only the key a test looks at.
    profile.GetProfilesForFile(text);
    return text;
}

// Turns each int into one QChar of that code. A hex key the profile holds as one character per
// byte can then be written out, e.g. {0x0A, 0x1B} gives two characters with codes 10 and 27.
QString Bytes(std::initializer_list<int> codes)
{
    QString text;
    for (int code : codes)
        text += QChar(code);
    return text;
}

// Each test gets a fresh profile, owner widget and beep list. A controller and simulated device
// exist only where a test calls AttachDevice, so without it the dialog sees a null controller.
class ConfigureKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Short link timings keep connection waits small; TearDown puts the defaults back.
        vl::link::SetTimings(ShortLinkTimings());
        // Resetting the program state keeps options such as the 128-bit warning from leaking
        // between tests; TearDown resets it again.
        vl::app::ProgramState() = {};
        // Every beep the dialog sounds is recorded as a (frequency, duration) pair in beeps. The
        // recorder that was in place is kept so TearDown can restore it.
        previousRecorder = SetBeepRecorder([this](int hz, int ms) { beeps.emplace_back(hz, ms); });
        // A recognisable icon on the owner lets the first test check by cache key that the dialog
        // shows the owner's icon.
        QPixmap icon(16, 16);
        icon.fill(Qt::darkCyan);
        owner.setWindowIcon(QIcon(icon));
        // Keys 0, 1 and 3 hold keys of every kind; key 2 has none.
        profile.set_strProfile_Name(QStringLiteral("Office"));
        // With WEP on, Record includes all four keys, so a stray write to any key shows up in a
        // comparison.
        profile.set_lngWEP_Status(1);
        // Index 0 opens as a masked 64-bit ASCII key and index 1 as a masked 128-bit hex key;
        // index 3 is the 128-bit ASCII key that later tests replace.
        SetKey(0, {5, QStringLiteral("k0-ab"), 0});
        SetKey(1, {13, Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 255}), 1});
        SetKey(3, {13, QStringLiteral("thirteen-char"), 0});
    }

    void TearDown() override
    {
        // The dialog goes first because it holds the raw controller pointer, then the controller,
        // then the device it was connected to.
        dialog.reset();
        controller.reset();
        device.reset();
        SetBeepRecorder(previousRecorder);
        vl::app::ProgramState() = {};
        // Runs after the program state is cleared and before the link timings are reset, in the
        // reverse of SetUp's order.
        ClearVLImages();
        vl::link::ResetTimings();
    }

    // Writes the same three fields KeyOf reads, so SetKey(i, k) followed by KeyOf(profile, i)
    // gives back k.
    void SetKey(int index, const StoredKey& key)
    {
        profile.set_lngWEP_Length(index, key.length);
        profile.set_strWEP_Key(index, key.key);
        profile.set_lngWEP_Encryption_Type(index, key.form);
    }

    // 1 turns the 128-bit warning on, 0 turns it off.
    static void ShowWarnings(bool show) { vl::app::ProgramState().options.glngShow128bitMessage = show ? 1 : 0; }

    // A controller, connected to a simulated device whose radio card reports `wepKeySize` unless
    // `connect` is false.
    void AttachDevice(qint32 wepKeySize = 128, bool connect = true)
    {
        // The controller is created even when it is not connected, so a test can open the dialog
        // against a controller with no connection.
        controller = std::make_unique<clsEthernetController>();
        if (!connect)
            return;
        // The lambda sets the capability the simulated radio card reports; rows in later tests
        // read it back through GeneralInformation.
        device = StartSimDevice(kDeviceIP, 0, [wepKeySize](vl::sim::DeviceConfig& config) { config.wepKeySize = wepKeySize; });
        // These ASSERTs leave only this helper on failure; the calling test goes on and then fails
        // its own checks.
        ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
        ASSERT_TRUE(controller->Connect(kDeviceIP, QString(), QString()));
        // Waits until the connection state becomes vlConnected or the wait runs out, and reports a
        // device that never connected.
        ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() == vlConnected; }, 15000))
            << "the simulated device did not connect";
    }

    // The dialog as the wireless panel opens it for key `keyIndex`, once its opening has run.
    frmConfigureKeys& Open(qint32 keyIndex = 2)
    {
        // Each loop row reopens the dialog, so the previous one is destroyed first rather than
        // living on beside the new one under the same owner.
        dialog.reset();
        dialog = std::make_unique<frmConfigureKeys>(controller.get(), &owner);
        // The tests show that OK writes the key back into this fixture profile, which is why they
        // read the profile and not the dialog.
        dialog->InitializeForm(keyIndex, profile);
        dialog->show();
        // Delivers the queued calls posted to the dialog, so the work it defers to its opening has
        // run before any check: focus, masking of a stored key and the 128-bit warning.
        QCoreApplication::sendPostedEvents(dialog.get(), QEvent::MetaCall);
        return *dialog;
    }

    // Opens key 2 and chooses the size and form as the operator does.
    frmConfigureKeys& OpenFor(Size size, Form form)
    {
        // Key 2 is empty in the fixture, so it opens in the 64-bit ASCII layout and only the
        // options that differ are clicked.
        frmConfigureKeys& d = Open();
        if (size == Size::Bits128)
            QTest::mouseClick(d.WC_opt128bit, Qt::LeftButton);
        if (form == Form::Hex)
            QTest::mouseClick(d.WC_optHex, Qt::LeftButton);
        // A click on 128-bit does nothing while that option is disabled, so tests that need
        // 128-bit call AttachDevice(128) first or these checks fail.
        EXPECT_EQ(d.WC_opt128bit->isChecked(), size == Size::Bits128);
        EXPECT_EQ(d.WC_optHex->isChecked(), form == Form::Hex);
        return d;
    }

    static QLineEdit* ShownBox(const frmConfigureKeys& d)
    {
        // The ASCII and hex boxes take turns in the same place; one being visible and the other
        // hidden is what every layout keeps.
        EXPECT_NE(d.WC_txtAsciiKey->isVisible(), d.WC_txtHexKey->isVisible()) << "exactly one key box is shown";
        return d.WC_txtHexKey->isVisible() ? d.WC_txtHexKey : d.WC_txtAsciiKey;
    }

    // Accepting and rejecting both hide the dialog; result() tells the two apart.
    bool Closed() const { return !dialog->isVisible(); }

    // Scripted message boxes: expect queues a box's text before the dialog shows it, and shown
    // lists every box shown so far in the test.
    ScriptedMsgBoxes boxes;
    std::vector<std::pair<int, int>> beeps;
    BeepRecorder previousRecorder;
    // Declared before the dialog, so the parent widget outlives it even when TearDown leaves any
    // of the resets to destruction.
    QWidget owner;
    clsWirelessProfile profile;
    std::unique_ptr<vl::sim::Device> device;
    std::unique_ptr<clsEthernetController> controller;
    std::unique_ptr<frmConfigureKeys> dialog;
};

TEST_F(ConfigureKeysTest, KeyThreeWithoutAKeyOpensAsAnEmpty64BitAsciiKeyAndOKClearsIt)
{
    // A snapshot of the whole record, taken before opening, so the final check sees any field the
    // dialog touches.
    const QString before = Record(profile);
    frmConfigureKeys& d = Open(2);
    EXPECT_EQ(d.objectName(), "frmConfigureKeys");
    EXPECT_EQ(d.windowTitle(), "Configure Key 3");
    EXPECT_TRUE(d.isModal());
    // Equal cache keys show that the dialog's icon is the owner's icon, not merely a similar one.
    EXPECT_EQ(d.windowIcon().cacheKey(), owner.windowIcon().cacheKey());
    // Equal minimum and maximum sizes mean a fixed size.
    EXPECT_EQ(d.minimumSize(), d.maximumSize()) << "the dialog can be resized";

    EXPECT_EQ(d.WC_frmEncryptionType->title(), "Encryption Type");
    EXPECT_EQ(d.WC_opt64bit->text(), "64 Bit Encryption");
    EXPECT_EQ(d.WC_opt128bit->text(), "128 Bit Encryption");
    EXPECT_EQ(d.WC_frmFormat->title(), "Format");
    EXPECT_EQ(d.WC_optAscii->text(), "ASCII");
    EXPECT_EQ(d.WC_optHex->text(), "Hex");
    EXPECT_EQ(d.WC_cmdOK->text(), "OK");
    EXPECT_EQ(d.WC_cmdCancel->text(), "Cancel");
    // The size options and the read-only capability box belong to the "Encryption Type" frame; the
    // form options belong to "Format".
    for (const QWidget* control : std::initializer_list<const QWidget*>{d.WC_opt64bit, d.WC_opt128bit, d.WC_txtEncryptionType})
        EXPECT_EQ(control->parentWidget(), d.WC_frmEncryptionType) << control->objectName().toStdString();
    for (const QWidget* control : std::initializer_list<const QWidget*>{d.WC_optAscii, d.WC_optHex})
        EXPECT_EQ(control->parentWidget(), d.WC_frmFormat) << control->objectName().toStdString();

    EXPECT_TRUE(d.WC_opt64bit->isChecked());
    EXPECT_TRUE(d.WC_optAscii->isChecked());
    EXPECT_EQ(ShownBox(d), d.WC_txtAsciiKey);
    EXPECT_EQ(d.WC_lblKeyMessage->text(), "Specify the 5 character alphanumeric\n(any printable character) key.");
    EXPECT_TRUE(d.WC_txtAsciiKey->text().isEmpty());
    EXPECT_EQ(d.WC_txtAsciiKey->echoMode(), QLineEdit::Normal);
    // The key box has the focus on opening, so the operator can type at once.
    EXPECT_EQ(d.focusWidget(), d.WC_txtAsciiKey);
    EXPECT_TRUE(d.WC_cmdOK->isEnabled());
    EXPECT_TRUE(d.WC_txtEncryptionType->isReadOnly());
    // With no controller at all, the capability box reports no card and 128-bit stays disabled.
    EXPECT_EQ(d.WC_txtEncryptionType->text(), "No Attached PC Card");
    EXPECT_FALSE(d.WC_opt128bit->isEnabled());
    EXPECT_TRUE(beeps.empty());

    // The hexadecimal box takes the ASCII box's place.
    const QRect asciiPlace = d.WC_txtAsciiKey->geometry();
    // The position is read before the switch. The layout is activated so the hex box's geometry is
    // settled before it is compared with the ASCII box's.
    QTest::mouseClick(d.WC_optHex, Qt::LeftButton);
    d.layout()->activate();
    EXPECT_EQ(ShownBox(d), d.WC_txtHexKey);
    EXPECT_EQ(d.WC_txtHexKey->geometry(), asciiPlace);

    QTest::mouseClick(d.WC_cmdOK, Qt::LeftButton);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // An empty box stores the cleared key, and the form is 0 even though Hex was chosen before OK.
    EXPECT_EQ(KeyOf(profile, 2), (StoredKey{0, QString(), 0}));
    EXPECT_EQ(Record(profile), before) << "OK changed more than key 3";
}

TEST_F(ConfigureKeysTest, WithoutAConnectedCardOnly64BitIsOffered)
{
    // The row order matters: the first row runs with a null controller, and once the second row
    // has created a controller it stays for the rest of the test.
    const struct {
        const char* name;
        bool controllerExists;
    } rows[] = {
        {"no controller yet", false},
        {"a controller without a connection", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Creates the controller without starting a device or connecting it.
        if (row.controllerExists)
            AttachDevice(128, false);
        frmConfigureKeys& d = Open();
        EXPECT_EQ(d.WC_txtEncryptionType->text(), "No Attached PC Card");
        EXPECT_FALSE(d.WC_opt128bit->isEnabled());
        // A click on the disabled option changes nothing; 64-bit stays checked.
        QTest::mouseClick(d.WC_opt128bit, Qt::LeftButton);
        EXPECT_TRUE(d.WC_opt64bit->isChecked());
        if (controller) {
            // Opening the dialog against an unconnected controller leaves the general information
            // record at its initial 0.
            EXPECT_EQ(controller->GeneralInformation()->lngEncryption_Capability(), 0) << "the fresh record was changed";
        }
    }
}

TEST_F(ConfigureKeysTest, ConnectedCardStateDecidesWhether128BitIsOffered)
{
    // The card reports no capability; the rows then set the record as later downloads would.
    AttachDevice(0);
    // The first row depends on this 0: it sets nothing and opens with the value the card reported.
    ASSERT_EQ(controller->GeneralInformation()->lngEncryption_Capability(), 0);
    const struct {
        const char* name;
        // The capability persists across rows, so a row without a value sees what the previous row
        // or the dialog left there.
        std::optional<qint32> capability;  // none: as the download left it
        const char* shown;
        bool offers128;
        qint32 capabilityAfter;
    } rows[] = {
        {"a card that reported nothing counts as 64-bit from now on", std::nullopt, "Attached PC Card is 64-bit", false, 64},
        {"a 64-bit card", 64, "Attached PC Card is 64-bit", false, 64},
        {"a 128-bit card", 128, "Attached PC Card is 128-bit", true, 128},
        {"a card above 128-bit", 256, "Attached PC Card is 256-bit", true, 256},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.capability)
            controller->GeneralInformation()->set_lngEncryption_Capability(*row.capability);
        frmConfigureKeys& d = Open();
        EXPECT_EQ(d.WC_txtEncryptionType->text(), row.shown);
        EXPECT_EQ(d.WC_opt128bit->isEnabled(), row.offers128);
        // After the dialog opens, a nonzero capability is still what the row set; only 0 is
        // rewritten.
        EXPECT_EQ(controller->GeneralInformation()->lngEncryption_Capability(), row.capabilityAfter);
    }
}

TEST_F(ConfigureKeysTest, Choosing128BitWarnsWhenTheOptionSaysSo)
{
    AttachDevice(128);
    for (const bool show : {true, false}) {
        SCOPED_TRACE(show ? "warnings on" : "warnings off");
        ShowWarnings(show);
        frmConfigureKeys& d = Open();
        // Queued before the click, because the box is shown while the click is being handled.
        if (show)
            boxes.expect(kWarningText);
        // boxes.shown() keeps growing across rows, so the count is compared with its value before
        // the click.
        const std::size_t shownBefore = boxes.shown().size();
        QTest::mouseClick(d.WC_opt128bit, Qt::LeftButton);
        EXPECT_TRUE(d.WC_opt128bit->isChecked());
        // ASSERT so that back() below is read only when a box was actually added.
        ASSERT_EQ(boxes.shown().size(), shownBefore + (show ? 1 : 0));
        if (show) {
            EXPECT_EQ(boxes.shown().back().title, "Encryption Warning!");
            EXPECT_EQ(boxes.shown().back().style, vbExclamation | vbOKOnly);
        }
        // The prompt follows size and form: 13 characters or bytes for 128-bit, 5 for 64-bit, and
        // a printable-character or 00 - ff hint by form.
        EXPECT_EQ(d.WC_lblKeyMessage->text(), "Specify the 13 character alphanumeric\n(any printable character) key.");
        QTest::mouseClick(d.WC_optHex, Qt::LeftButton);
        EXPECT_EQ(d.WC_lblKeyMessage->text(), "Specify the 13 byte hexadecimal\n(00 - ff) key.");
        QTest::mouseClick(d.WC_opt64bit, Qt::LeftButton);
        EXPECT_EQ(d.WC_lblKeyMessage->text(), "Specify the 5 byte hexadecimal\n(00 - ff) key.");
        // Changing form or going back to 64-bit shows no further box.
        EXPECT_EQ(boxes.shown().size(), shownBefore + (show ? 1 : 0)) << "only 128-bit warns";
    }
}

TEST_F(ConfigureKeysTest, TypedKeysShowAsEnteredAndEnableOKOnlyWhenComplete)
{
    AttachDevice(128);
    ShowWarnings(false);
    // 26 digits are the 13 pairs of a 128-bit key in hex.
    const QString digits26 = QStringLiteral("00112233445566778899aabbcc");
    // The box upper-cases the digits and joins the pairs with colons: 13 pairs plus 12 colons make
    // 38 characters, with no colon after the last pair.
    const QString shown26 = QStringLiteral("00:11:22:33:44:55:66:77:88:99:AA:BB:CC");
    const struct {
        const char* name;
        Size size;
        Form form;
        QString typed;
        QString shown;
        bool okEnabled;
        int beeps;
    } rows[] = {
        {"two ASCII characters are not a key", Size::Bits64, Form::Ascii, "ab", "ab", false, 0},
        {"five ASCII characters, the first and last printable ones among them", Size::Bits64, Form::Ascii, "!b#c~",
         "!b#c~", true, 0},
        {"a sixth ASCII character stays in the box, no key", Size::Bits64, Form::Ascii, "abcdef", "abcdef", false, 0},
        {"a space is dropped with a beep", Size::Bits64, Form::Ascii, "a b", "ab", false, 1},
        {"DEL and characters beyond ASCII are dropped with a beep each", Size::Bits64, Form::Ascii,
         QStringLiteral("a\u007F\u00E9\u20AC\U0001F600b"), "ab", false, 4},
        {"twelve characters are not a 128-bit key", Size::Bits128, Form::Ascii, "ABCDEFGHIJKL", "ABCDEFGHIJKL", false, 0},
        {"thirteen characters are", Size::Bits128, Form::Ascii, "ABCDEFGHIJKLM", "ABCDEFGHIJKLM", true, 0},
        {"a fourteenth stays in the box, no key", Size::Bits128, Form::Ascii, "ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN", false, 0},
        {"nine digits show as four pairs and a digit, upper-cased", Size::Bits64, Form::Hex, "0a1B2c3d4",
         "0A:1B:2C:3D:4", false, 0},
        {"the tenth digit completes the key without a separator at its end", Size::Bits64, Form::Hex, "0a1B2c3d4e",
         "0A:1B:2C:3D:4E", true, 0},
        {"an eleventh digit stays in the box, no key", Size::Bits64, Form::Hex, "0123456789a", "01:23:45:67:89:A", false, 0},
        {"a twelfth makes a sixth pair", Size::Bits64, Form::Hex, "0123456789ab", "01:23:45:67:89:AB", false, 0},
        {"G, a separator and a space are dropped with a beep each", Size::Bits64, Form::Hex, "AG: b", "AB:", false, 3},
        {"a letter beyond ASCII is dropped with a beep", Size::Bits64, Form::Hex, QStringLiteral("\u00E9"), "", true, 1},
        {"25 digits are not a 128-bit key", Size::Bits128, Form::Hex, digits26.left(25), shown26.left(37), false, 0},
        {"26 digits are", Size::Bits128, Form::Hex, digits26, shown26, true, 0},
        {"a 27th digit stays in the box, no key", Size::Bits128, Form::Hex, digits26 + "d", shown26 + ":D", false, 0},
    };
    // Rows give the expected box text and beep counts. "0a1B2c3d4" shows "0A:1B:2C:3D:4": four
    // pairs, each with its colon, then the lone digit. "AG: b" drops G, the colon and the space
    // with three beeps and keeps "AB:". 25 digits show as shown26.left(37): 12 pairs with colons
    // (36 characters) plus one digit.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        frmConfigureKeys& d = OpenFor(row.size, row.form);
        // Cleared after opening, so only beeps from typing are counted.
        beeps.clear();
        QLineEdit* box = ShownBox(d);
        // QTest::keyClicks is used only when every character is below 0x7F; rows with DEL or
        // characters beyond ASCII go through TypeText.
        const bool ascii = std::all_of(row.typed.begin(), row.typed.end(), [](QChar ch) { return ch.unicode() < 0x7F; });
        if (ascii)
            QTest::keyClicks(box, row.typed);
        else
            TypeText(box, row.typed);
        EXPECT_EQ(box->text(), row.shown);
        EXPECT_EQ(box->echoMode(), QLineEdit::Normal) << "a typed key is masked";
        // The caret ends after the last character, even when the hex box re-forms its text with
        // colons.
        EXPECT_EQ(box->cursorPosition(), box->text().size());
        // OK is enabled by a complete key or an empty box; the empty box after a dropped letter
        // beyond ASCII enables it.
        EXPECT_EQ(d.WC_cmdOK->isEnabled(), row.okEnabled);
        EXPECT_EQ(beeps.size(), static_cast<std::size_t>(row.beeps));
        for (const auto& beep : beeps)
            EXPECT_EQ(beep, std::make_pair(0, 0)) << "a refused key sounds the plain system beep";
    }
}

TEST_F(ConfigureKeysTest, BackspaceInTheHexBoxRemovesWholePairs)
{
    AttachDevice(128);
    ShowWarnings(false);
    // The 26 hex digits of a complete 128-bit key, already upper-case so the typed text is what
    // the box shows.
    const QString digits26 = QStringLiteral("00112233445566778899AABBCC");
    const struct {
        const char* name;
        Size size;
        QString typed;
        int backspaces;
        QString shown;
    } rows[] = {
        {"on a complete key the fifth pair goes", Size::Bits64, "0123456789", 1, "01:23:45:67:"},
        {"then the fourth pair goes with its separator", Size::Bits64, "0123456789", 2, "01:23:45:"},
        {"a single digit after two pairs goes alone", Size::Bits64, "01234", 1, "01:23:"},
        {"down to nothing", Size::Bits64, "0123", 3, ""},
        {"on a complete 128-bit key the thirteenth pair goes", Size::Bits128, digits26, 1,
         "00:11:22:33:44:55:66:77:88:99:AA:BB:"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        frmConfigureKeys& d = OpenFor(row.size, Form::Hex);
        // "0123456789" shows "01:23:45:67:89". One Backspace removes the whole pair "89" and
        // leaves the colon before it; a second removes "67:".
        QTest::keyClicks(d.WC_txtHexKey, row.typed);
        for (int k = 0; k < row.backspaces; ++k)
            QTest::keyClick(d.WC_txtHexKey, Qt::Key_Backspace);
        EXPECT_EQ(d.WC_txtHexKey->text(), row.shown);
        // Every row ends either empty or with an incomplete key, so OK is enabled only in the
        // empty rows.
        EXPECT_EQ(d.WC_cmdOK->isEnabled(), row.shown.isEmpty());
        EXPECT_TRUE(beeps.empty());
        // What OK would store follows the box: nothing, or a refusal while the key is incomplete.
        bool stored = false;
        // StoreKey reports through its bool whether it stored: true for the empty box, which
        // clears the key, and false for an incomplete one.
        d.StoreKey(stored);
        // Each row's profile is changed only through the empty box, which stores the cleared key.
        EXPECT_EQ(stored, row.shown.isEmpty());
    }
}

TEST_F(ConfigureKeysTest, OKAndEnterStoreExactlyTheKeyAsEntered)
{
    AttachDevice(128);
    ShowWarnings(false);
    enum class Confirm { OKButton, EnterKey };
    const struct {
        const char* name;
        Size size;
        Form form;
        QString typed;
        Confirm confirm;
        StoredKey stored;
        StoredKey before;  // key 3 when the dialog opens
    } rows[] = {
        {"64-bit ASCII", Size::Bits64, Form::Ascii, "ab#~Z", Confirm::OKButton, {5, "ab#~Z", 0}, {}},
        {"64-bit hex, one character per pair", Size::Bits64, Form::Hex, "00ff7F80a5", Confirm::EnterKey,
         {5, Bytes({0x00, 0xFF, 0x7F, 0x80, 0xA5}), 1}, {}},
        {"128-bit ASCII", Size::Bits128, Form::Ascii, "ABCDEFGHIJKLM", Confirm::EnterKey, {13, "ABCDEFGHIJKLM", 0}, {}},
        {"128-bit hex", Size::Bits128, Form::Hex, "0102030405060708090a0b0c0d", Confirm::OKButton,
         {13, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), 1}, {}},
        {"a key typed and erased clears the stored key", Size::Bits128, Form::Hex, "AB\b\b", Confirm::EnterKey,
         {0, "", 0}, {5, "old-k", 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Key 3 is set per row; the last row needs an old key there to show that an erased box
        // clears it.
        SetKey(2, row.before);
        // The expected record is the profile with only key 3's three fields replaced, so the
        // record comparison catches any other change.
        clsWirelessProfile expected = profile;
        expected.set_lngWEP_Length(2, row.stored.length);
        expected.set_strWEP_Key(2, row.stored.key);
        expected.set_lngWEP_Encryption_Type(2, row.stored.form);
        frmConfigureKeys& d = OpenFor(row.size, row.form);
        QLineEdit* box = ShownBox(d);
        // A '\b' in the typed string is sent as a Backspace key, so one row can type and then
        // erase.
        for (const QChar ch : row.typed) {
            if (ch == QLatin1Char('\b'))
                QTest::keyClick(box, Qt::Key_Backspace);
            else
                QTest::keyClicks(box, QString(ch));
        }
        if (row.confirm == Confirm::OKButton)
            QTest::mouseClick(d.WC_cmdOK, Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(Closed());
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // In hex each pair becomes one character of that code: "00ff7F80a5" is stored as the five
        // codes 0x00, 0xFF, 0x7F, 0x80, 0xA5 with form 1.
        EXPECT_EQ(KeyOf(profile, 2), row.stored);
        EXPECT_EQ(Record(profile), Record(expected)) << "more than key 3 changed";
    }
}

TEST_F(ConfigureKeysTest, AnIncompleteKeyIsNeitherStoredNorClosed)
{
    AttachDevice(128);
    ShowWarnings(false);
    const struct {
        const char* name;
        Size size;
        Form form;
        QString typed;
        bool pasted;   // else typed key by key
        // The OK button is disabled, so a mouse click would do nothing; the rows call its click
        // handler directly to show the handler refuses as well.
        bool pressOK;  // the procedure behind the disabled button; else Enter in the box
        QString shown;
    } rows[] = {
        {"Enter after four ASCII characters", Size::Bits64, Form::Ascii, "abcd", false, false, "abcd"},
        {"Enter after twelve of thirteen", Size::Bits128, Form::Ascii, "ABCDEFGHIJKL", false, false, "ABCDEFGHIJKL"},
        {"Enter after nine digits", Size::Bits64, Form::Hex, "012345678", false, false, "01:23:45:67:8"},
        {"OK after 25 digits", Size::Bits128, Form::Hex, "0011223344556677889900112", false, true,
         "00:11:22:33:44:55:66:77:88:99:00:11:2"},
        {"OK after one character", Size::Bits64, Form::Ascii, "a", false, true, "a"},
        // A key longer than its length is kept whole in the box, never cut to a key and stored.
        {"Enter after fourteen typed of thirteen", Size::Bits128, Form::Ascii, "ABCDEFGHIJKLMN", false, false,
         "ABCDEFGHIJKLMN"},
        {"OK after fourteen pasted of thirteen", Size::Bits128, Form::Ascii, "ABCDEFGHIJKLMN", true, true, "ABCDEFGHIJKLMN"},
        {"Enter after fourteen pasted of thirteen", Size::Bits128, Form::Ascii, "ABCDEFGHIJKLMN", true, false,
         "ABCDEFGHIJKLMN"},
        {"Enter after eleven typed digits", Size::Bits64, Form::Hex, "0123456789A", false, false, "01:23:45:67:89:A"},
        {"OK after 28 pasted digits", Size::Bits128, Form::Hex, "00:11:22:33:44:55:66:77:88:99:aa:bb:cc:dd", true, true,
         "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD"},
        {"Enter after 28 pasted digits", Size::Bits128, Form::Hex, "00112233445566778899aabbccdd", true, false,
         "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD"},
    };
    // One snapshot for all rows: no row may change the record, so it stays valid throughout.
    const QString before = Record(profile);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        frmConfigureKeys& d = OpenFor(row.size, row.form);
        QLineEdit* box = ShownBox(d);
        if (row.pasted) {
            // The paste goes through the clipboard and Ctrl+V, as an operator's paste would.
            QApplication::clipboard()->setText(row.typed);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(box, row.typed);
        }
        // Pasted hex is re-formed too: 28 digits, with or without colons, show as 14 colon-joined
        // pairs, one pair more than a 128-bit key holds.
        EXPECT_EQ(box->text(), row.shown);
        EXPECT_FALSE(d.WC_cmdOK->isEnabled());
        // The box text before the refusal, so the check below can show the refusal left it
        // unchanged.
        const QString typed = box->text();
        if (row.pressOK)
            d.WC_cmdOK_Click();
        else
            QTest::keyClick(box, Qt::Key_Return);
        // A refused key leaves the dialog open, the box text as it was, the profile as it was, and
        // makes no beep.
        EXPECT_FALSE(Closed());
        EXPECT_EQ(box->text(), typed) << "the refused key changed the box";
        EXPECT_EQ(Record(profile), before);
        EXPECT_TRUE(beeps.empty()) << "a refused key length beeps";
    }
}

TEST_F(ConfigureKeysTest, CancelEscapeAndTheCloseBoxLeaveTheProfileUntouched)
{
    const struct {
        const char* name;
        std::function<void(frmConfigureKeys&)> leave;
    } rows[] = {
        {"Cancel", [](frmConfigureKeys& d) { QTest::mouseClick(d.WC_cmdCancel, Qt::LeftButton); }},
        {"Escape in the key box", [](frmConfigureKeys& d) { QTest::keyClick(d.WC_txtHexKey, Qt::Key_Escape); }},
        {"the close box", [](frmConfigureKeys& d) { d.close(); }},
    };
    const QString before = Record(profile);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clicking Hex discards the masked key and typing 10 digits makes a complete 64-bit key,
        // so each way out below has to drop a key OK would have stored.
        frmConfigureKeys& d = Open(0);  // the stored key 1 opens masked
        QTest::mouseClick(d.WC_optHex, Qt::LeftButton);
        QTest::keyClicks(d.WC_txtHexKey, "0123456789");
        ASSERT_TRUE(d.WC_cmdOK->isEnabled());
        row.leave(d);
        EXPECT_TRUE(Closed());
        // Escape and the close box end as Rejected, just as Cancel does.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(Record(profile), before);
    }
}

TEST_F(ConfigureKeysTest, AStoredKeyOpensMaskedInItsLayoutAndOKKeepsIt)
{
    // A 13-byte key stored one character per byte; it opens in hex as 26 digits and 12 colons,
    // masked as 38 asterisks.
    const QString hex13 = Bytes({0x00, 0x28, 0x5B, 0x5D, 0x29, 0x7F, 0x80, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF});
    // 31 characters, the first 5 holding the key and the rest zero: the whole key field as a
    // device gives it.
    const QString deviceField = QStringLiteral("k9-Zq") + QString(26, QChar(0));
    const struct {
        const char* name;
        StoredKey key;
        bool warnings;
        Size size;
        Form form;
        // ASCII keys show one asterisk per character. Hex keys show one per digit and colon: 5
        // bytes give 10 digits plus 4 colons, 14 asterisks.
        int asterisks;     // 0: an empty box, unmasked
        StoredKey afterOK;
    } rows[] = {
        {"13 bytes in hex select 128-bit and Hex and warn", {13, hex13, 1}, true, Size::Bits128, Form::Hex, 38,
         {13, hex13, 1}},
        {"13 bytes in hex without the warning", {13, hex13, 1}, false, Size::Bits128, Form::Hex, 38, {13, hex13, 1}},
        {"13 ASCII characters warn too", {13, "thirteen-char", 0}, true, Size::Bits128, Form::Ascii, 13,
         {13, "thirteen-char", 0}},
        {"5 ASCII characters", {5, "k0-ab", 0}, true, Size::Bits64, Form::Ascii, 5, {5, "k0-ab", 0}},
        {"5 bytes in hex", {5, Bytes({1, 2, 3, 4, 5}), 1}, true, Size::Bits64, Form::Hex, 14, {5, Bytes({1, 2, 3, 4, 5}), 1}},
        // OK with nothing changed leaves the key as the profile holds it, also where the dialog
        // shows only part of it or none.
        {"a device's whole key field shows its key", {5, deviceField, 0}, true, Size::Bits64, Form::Ascii, 5,
         {5, deviceField, 0}},
        {"no key in hex form, a device's zeroed field", {0, QString(31, QChar(0)), 1}, true, Size::Bits64, Form::Hex, 0,
         {0, QString(31, QChar(0)), 1}},
        {"a length of neither size shows no key", {7, "seven-c", 0}, true, Size::Bits64, Form::Ascii, 0,
         {7, "seven-c", 0}},
        {"a key shorter than its length shows no key", {13, "short", 0}, false, Size::Bits128, Form::Ascii, 0,
         {13, "short", 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Key 2 is overwritten per row, so each row opens exactly the key it describes.
        SetKey(1, row.key);
        ShowWarnings(row.warnings);
        // Only a key opening in the 128-bit layout warns, and only with the option on.
        const bool warns = row.warnings && row.size == Size::Bits128;
        // Queued before Open, because the warning appears during the dialog's deferred opening.
        if (warns)
            boxes.expect(kWarningText);
        const std::size_t shownBefore = boxes.shown().size();
        frmConfigureKeys& d = Open(1);
        EXPECT_EQ(boxes.shown().size(), shownBefore + (warns ? 1 : 0));
        EXPECT_EQ(d.windowTitle(), "Configure Key 2");
        EXPECT_EQ(d.WC_opt128bit->isChecked(), row.size == Size::Bits128);
        EXPECT_EQ(d.WC_optHex->isChecked(), row.form == Form::Hex);
        QLineEdit* box = ShownBox(d);
        EXPECT_EQ(box, row.form == Form::Hex ? d.WC_txtHexKey : d.WC_txtAsciiKey);
        // The stored length, not the text length, decides what shows: the 31-character device
        // field with length 5 shows 5 asterisks. A length of 7, or 13 over a 5-character key,
        // shows an empty box.
        EXPECT_EQ(box->displayText(), QString(row.asterisks, QLatin1Char('*')));
        // Password echo goes only with a shown key; an empty box stays in normal echo.
        EXPECT_EQ(box->echoMode(), row.asterisks > 0 ? QLineEdit::Password : QLineEdit::Normal);
        // OK is enabled even when the box shows only part of the key or none of it.
        EXPECT_TRUE(d.WC_cmdOK->isEnabled());
        QTest::mouseClick(d.WC_cmdOK, Qt::LeftButton);
        EXPECT_TRUE(Closed());
        // With nothing typed, OK writes back the key exactly as the profile held it, including the
        // zeroed tail of the device field and keys it did not show.
        EXPECT_EQ(KeyOf(profile, 1), row.afterOK);
    }
}

TEST_F(ConfigureKeysTest, AMaskedKeyIsReplacedNeverRevealed)
{
    enum class Action { SelectAllAndType, SelectAllAndErase, EraseAndUndo };
    const struct {
        const char* name;
        int keyIndex;
        Action action;
        QString shown;
    } rows[] = {
        // Undo takes back the typed character in the ASCII box; the hex box re-forms every change,
        // which leaves nothing to undo.
        {"typing over the selected ASCII key starts a new key in clear", 0, Action::SelectAllAndType, ""},
        {"typing over the selected hex key starts a new key in clear", 1, Action::SelectAllAndType, "7"},
        {"a selected ASCII key erased with Backspace", 0, Action::SelectAllAndErase, ""},
        {"a selected hex key erased with Backspace", 1, Action::SelectAllAndErase, ""},
        {"an ASCII key erased to nothing does not come back through undo", 0, Action::EraseAndUndo, ""},
        {"a hex key erased to nothing does not come back through undo", 1, Action::EraseAndUndo, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ShowWarnings(false);
        // Index 0 opens the masked ASCII key "k0-ab" and index 1 the masked 13-byte hex key;
        // warnings are off so no box interrupts.
        frmConfigureKeys& d = Open(row.keyIndex);
        QLineEdit* box = ShownBox(d);
        ASSERT_EQ(box->echoMode(), QLineEdit::Password);
        if (row.action != Action::EraseAndUndo) {
            // Ctrl+A selects the masked text, so the next key replaces all of it.
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            if (row.action == Action::SelectAllAndType)
                QTest::keyClicks(box, "7");
            else
                QTest::keyClick(box, Qt::Key_Backspace);
        } else {
            // Up to 40 Backspaces, enough for the 38-character masked hex key even one character
            // at a time; the loop stops as soon as the box is empty.
            for (int k = 0; k < 40 && !box->text().isEmpty(); ++k)
                QTest::keyClick(box, Qt::Key_Backspace);
            ASSERT_TRUE(box->text().isEmpty());
            QTest::keyClicks(box, "7");
            QTest::keyClick(box, Qt::Key_Backspace);
        }
        if (row.action == Action::SelectAllAndType) {
            EXPECT_EQ(box->text(), "7");
        }
        // Twenty undos are more than these rows ever typed, so any undo step that could bring back
        // the masked key is reached.
        for (int k = 0; k < 20; ++k)
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box->text(), row.shown);
        EXPECT_EQ(box->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(box->displayText(), row.shown);
        EXPECT_TRUE(beeps.empty());
        // OK follows the box: an emptied box clears the key, a started one is not yet a key.
        EXPECT_EQ(d.WC_cmdOK->isEnabled(), row.shown.isEmpty());
        const StoredKey before = KeyOf(profile, row.keyIndex);
        QTest::mouseClick(d.WC_cmdOK, Qt::LeftButton);
        // An emptied box clears the key. A started box is incomplete, OK stays disabled, and the
        // click leaves the key as it was.
        EXPECT_EQ(KeyOf(profile, row.keyIndex), row.shown.isEmpty() ? StoredKey{} : before);
        // The profile is shared by all rows, so the key is put back for the next row that opens
        // it.
        SetKey(row.keyIndex, before);
    }
}

TEST_F(ConfigureKeysTest, ChoosingAnotherSizeOrFormDiscardsWhatWasTyped)
{
    AttachDevice(128);
    ShowWarnings(false);
    const struct {
        const char* name;
        Form form;
        QString typed;
        // A pointer to the radio-button member, so the same code clicks the named option on each
        // row's fresh dialog through d.*row.option.
        QRadioButton* frmConfigureKeys::*option;
        bool discards;
    } rows[] = {
        {"ASCII to Hex", Form::Ascii, "abcde", &frmConfigureKeys::WC_optHex, true},
        {"Hex to ASCII", Form::Hex, "0123456789", &frmConfigureKeys::WC_optAscii, true},
        {"64-bit to 128-bit", Form::Ascii, "abcde", &frmConfigureKeys::WC_opt128bit, true},
        {"the selected form again keeps the key", Form::Ascii, "abcde", &frmConfigureKeys::WC_optAscii, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A previous row's OK may have stored a 5-character key; clearing it makes the stored
        // length show only what this row did.
        SetKey(2, {});
        frmConfigureKeys& d = OpenFor(Size::Bits64, row.form);
        QTest::keyClicks(ShownBox(d), row.typed);
        QTest::mouseClick(d.*row.option, Qt::LeftButton);
        QLineEdit* box = ShownBox(d);
        EXPECT_EQ(box->text().isEmpty(), row.discards);
        if (row.discards) {
            EXPECT_EQ(d.focusWidget(), box) << "the new layout's box did not get the focus";
        }
        // After the change the box is either empty or still holds the complete five characters, so
        // OK is enabled in every row.
        EXPECT_TRUE(d.WC_cmdOK->isEnabled());
        QTest::mouseClick(d.WC_cmdOK, Qt::LeftButton);
        // Only the row that clicks the already selected form keeps its typed key and stores 5
        // characters.
        EXPECT_EQ(KeyOf(profile, 2).length, row.discards ? 0 : 5) << "OK stored a discarded key";
    }
}

TEST_F(ConfigureKeysTest, PastedTextIsFilteredLikeTyping)
{
    const struct {
        const char* name;
        Form form;
        QString pasted;
        QString shown;
        StoredKey afterOK;  // length 0: OK stays disabled
    } rows[] = {
        {"ASCII loses spaces, tabs and letters beyond ASCII", Form::Ascii, QStringLiteral("a b\tc\u00E9d\u20ACe"), "abcde",
         {5, "abcde", 0}},
        {"a longer ASCII paste stays whole, no key", Form::Ascii, "abcdefgh", "abcdefgh", {0, "", 0}},
        {"hex keeps digits and re-forms the pairs", Form::Hex, "0a:1b-2c zz3d 4e", "0A:1B:2C:3D:4E",
         {5, Bytes({0x0A, 0x1B, 0x2C, 0x3D, 0x4E}), 1}},
        {"a longer hex paste stays whole, no key", Form::Hex, "0123456789ABCDEF", "01:23:45:67:89:AB:CD:EF", {0, "", 0}},
        {"hex text without a digit leaves the box empty", Form::Hex, "xyz", "", {0, "", 0}},
        {"an incomplete hex paste", Form::Hex, "abc", "AB:C", {0, "", 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetKey(2, {});
        frmConfigureKeys& d = OpenFor(Size::Bits64, row.form);
        QLineEdit* box = ShownBox(d);
        QApplication::clipboard()->setText(row.pasted);
        // Ctrl+V pastes at the caret of the freshly opened empty key box.
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        // The hex row keeps only digits: "0a:1b-2c zz3d 4e" becomes "0a1b2c3d4e", shown as
        // "0A:1B:2C:3D:4E".
        EXPECT_EQ(box->text(), row.shown);
        // Complete means a key the row expects to store, or an empty box, which stores the cleared
        // key; the remaining rows end incomplete and OK stays disabled.
        const bool complete = row.afterOK.length > 0 || row.shown.isEmpty();
        EXPECT_EQ(d.WC_cmdOK->isEnabled(), complete);
        if (!complete)
            continue;
        QTest::mouseClick(d.WC_cmdOK, Qt::LeftButton);
        EXPECT_EQ(KeyOf(profile, 2), row.afterOK);
    }
}

// A masked key box shows no character, so it drops none: a paste into it that brings a character
// the key cannot hold is refused whole, with the beep a refused key gives, and the stored key
// stays (OK keeps it). A paste of key characters only goes in, without a beep.
TEST_F(ConfigureKeysTest, APasteIntoAMaskedKeyIsRefusedWholeWhenTheKeyCannotHoldIt)
{
    ShowWarnings(false);
    const struct {
        const char* name;
        // The masked hex key at index 1 is a 128-bit one, so five pasted pairs do not complete it.
        int keyIndex;  // 0: "k0-ab" in ASCII; 1: 13 bytes in hex
        bool selectAll;
        QString pasted;
        bool refused;
        QString shownAfter;  // when not refused
    } rows[] = {
        {"a space in an ASCII key", 0, false, QStringLiteral("x y"), true, {}},
        {"a tab in an ASCII key", 0, false, QStringLiteral("\tx"), true, {}},
        {"a line end in an ASCII key", 0, false, QStringLiteral("x\n"), true, {}},
        {"a letter beyond ASCII in an ASCII key", 0, false, QStringLiteral("\u00E9"), true, {}},
        {"a character outside Latin-1 over the whole ASCII key", 0, true, QStringLiteral("ab\u20ACde"), true, {}},
        {"a letter that is no hexadecimal digit", 1, false, QStringLiteral("0G"), true, {}},
        {"a dash between pairs over the whole hex key", 1, true, QStringLiteral("01-02"), true, {}},
        {"key characters go in", 0, false, QStringLiteral("xy"), false, QStringLiteral("k0-abxy")},
        {"hexadecimal digits over the whole hex key go in", 1, true, QStringLiteral("0a1b2c3d4e"),
         false, QStringLiteral("0A:1B:2C:3D:4E:")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const StoredKey stored = KeyOf(profile, row.keyIndex);
        frmConfigureKeys& d = Open(row.keyIndex);
        QLineEdit* box = ShownBox(d);
        ASSERT_EQ(box->echoMode(), QLineEdit::Password);
        // The text behind the mask, which a refused paste must leave exactly as it was.
        const QString before = box->text();
        if (row.selectAll)
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // Opening a masked key makes no beep here, and clearing anyway keeps the count to what the
        // paste sounds.
        beeps.clear();
        QApplication::clipboard()->setText(row.pasted);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        // Accepted pastes go in where the caret is: after "k0-ab" they give "k0-abxy". Pasted over
        // the selected hex key, ten digits give five pairs and a trailing colon, since a 128-bit
        // key needs 13.
        EXPECT_EQ(box->text(), row.refused ? before : row.shownAfter);
        // A refused paste sounds exactly one plain (0, 0) beep; an accepted one sounds none.
        const std::vector<std::pair<int, int>> refusedBeep{{0, 0}};
        EXPECT_EQ(beeps, row.refused ? refusedBeep : decltype(beeps)()) << "a refused paste sounds the plain beep";
        // Only refused rows go on to check that the mask stays and OK keeps the stored key.
        if (!row.refused)
            continue;
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        QTest::mouseClick(d.WC_cmdOK, Qt::LeftButton);
        EXPECT_TRUE(Closed());
        EXPECT_EQ(KeyOf(profile, row.keyIndex), stored);
    }
}

TEST_F(ConfigureKeysTest, AClickInTheHexBoxPutsTheCaretAtTheEnd)
{
    frmConfigureKeys& d = OpenFor(Size::Bits64, Form::Hex);
    QLineEdit* box = d.WC_txtHexKey;
    // Seven digits show as "01:23:45:6".
    QTest::keyClicks(box, "0123456");
    const QPoint start(6, box->height() / 2);
    // A click near the left edge, inside the text, still leaves the caret at the end, so the next
    // digit completes the pair "67" and adds a colon.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_EQ(box->cursorPosition(), box->text().size());
    QTest::keyClicks(box, "7");
    EXPECT_EQ(box->text(), "01:23:45:67:");
    // A double click still selects: the release that ends it is no click.
    QTest::mouseDClick(box, Qt::LeftButton, Qt::NoModifier, start);
    // The double click's own release does not move the caret to the end, so the double-click
    // selection survives.
    QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_GT(box->selectionLength(), 1);
}

TEST_F(ConfigureKeysTest, DeleteInTheHexBoxReformsTheKeyItLeaves)
{
    frmConfigureKeys& d = OpenFor(Size::Bits64, Form::Hex);
    QLineEdit* box = d.WC_txtHexKey;
    QTest::keyClicks(box, "0123456789");
    ASSERT_TRUE(d.WC_cmdOK->isEnabled());
    // Position 1 lies between "0" and "1" in "01:23:45:67:89".
    box->setCursorPosition(1);
    QTest::keyClick(box, Qt::Key_Delete);
    // Delete removes "1", and the nine digits left are paired again from the start:
    // "02:34:56:78:9". That is no longer a complete key, so OK is disabled.
    EXPECT_EQ(box->text(), "02:34:56:78:9");
    EXPECT_FALSE(d.WC_cmdOK->isEnabled());
    QTest::keyClicks(box, "A");
    // One more digit completes five pairs again, with no trailing colon.
    EXPECT_EQ(box->text(), "02:34:56:78:9A");
    QTest::mouseClick(d.WC_cmdOK, Qt::LeftButton);
    EXPECT_EQ(KeyOf(profile, 2), (StoredKey{5, Bytes({0x02, 0x34, 0x56, 0x78, 0x9A}), 1}));
}

TEST_F(ConfigureKeysTest, OpenedAndShownLikeTheWirelessPanelOpensIt)
{
    qint32 index = 3;
    // A dialog on the stack with a null controller, as when no device has been connected.
    frmConfigureKeys d(nullptr, &owner);
    // For the stored 128-bit key at index 3, InitializeForm returns false.
    EXPECT_FALSE(d.InitializeForm(index, profile));
    // The timer fires only once exec's event loop runs; its lambda plays the operator's part
    // inside the modal dialog.
    QTimer::singleShot(0, &d, [&d] {
        // Where the opening has not run yet, it runs now.
        QCoreApplication::sendPostedEvents(&d, QEvent::MetaCall);
        // Select all, then type, so the 13 typed characters replace the masked key instead of
        // adding to it.
        QTest::keyClick(d.WC_txtAsciiKey, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d.WC_txtAsciiKey, "Z-1!xABCDEFGH");
        QTest::mouseClick(d.WC_cmdOK, Qt::LeftButton);
        // If OK was refused the dialog is still visible; rejecting it ends exec, so the test fails
        // on its checks instead of hanging.
        if (d.isVisible())
            d.reject();  // OK refused: end the test's dialog all the same
    });
    boxes.expect(kWarningText);  // the stored key 4 is a 128-bit one
    // exec blocks until the lambda's OK click or reject ends the dialog.
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(d.windowTitle(), "Configure Key 4");
    // The 13 typed characters are stored as a 128-bit ASCII key, though the 128-bit option is
    // disabled with no controller: the stored key chose the layout.
    EXPECT_EQ(KeyOf(profile, 3), (StoredKey{13, "Z-1!xABCDEFGH", 0}));
}

// Every caption and prompt fits its control in every layout. With VL_SCREENSHOT_DIR set, each
// layout is also saved there as a picture (run under Xvfb to see the fonts a user sees).
TEST_F(ConfigureKeysTest, EveryCaptionIsWholeInEveryLayout)
{
    AttachDevice(128);
    ShowWarnings(false);
    // Pictures are saved only when this variable is set; the size checks run either way.
    const QString folder = qEnvironmentVariable("VL_SCREENSHOT_DIR");
    const struct {
        const char* name;
        Size size;
        Form form;
        QString typed;
    } rows[] = {
        {"64-ascii", Size::Bits64, Form::Ascii, "ab#~Z"},
        {"64-hex", Size::Bits64, Form::Hex, "0a1B2c3d4e"},
        {"128-ascii", Size::Bits128, Form::Ascii, "WWWWWWWWWWWWW"},
        {"128-hex", Size::Bits128, Form::Hex, "BBBBBBBBBBBBBBBBBBBBBBBBBB"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        frmConfigureKeys& d = OpenFor(row.size, row.form);
        QLineEdit* box = ShownBox(d);
        QTest::keyClicks(box, row.typed);
        // Lets the layout settle after typing before any width is measured.
        QApplication::processEvents();  // the layout follows the shown box
        for (const QAbstractButton* button : d.findChildren<QAbstractButton*>())
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
        for (const QGroupBox* frame : {d.WC_frmEncryptionType, d.WC_frmFormat})
            EXPECT_GE(frame->width(), frame->fontMetrics().horizontalAdvance(frame->title()));
        // The prompt is measured line by line, because its two lines are split at '\n'.
        for (const QString& line : d.WC_lblKeyMessage->text().split(QLatin1Char('\n')))
            EXPECT_GE(d.WC_lblKeyMessage->contentsRect().width(), d.WC_lblKeyMessage->fontMetrics().horizontalAdvance(line));
        EXPECT_GE(d.WC_lblKeyMessage->height(), d.WC_lblKeyMessage->sizeHint().height());
        // Both ends of the text show at once: with the caret at the end, the first character is
        // still at the box's left edge, and with the caret at the start, the last at its right.
        const auto textFits = [](QLineEdit* edit) {
            // cursorPositionAt(x = 1) is 0 only if the text is not scrolled left; the mirror check
            // at the right edge needs the last position there. Both holding means the whole text
            // fits.
            const int length = static_cast<int>(edit->text().size());
            const int middle = edit->height() / 2;
            edit->setCursorPosition(length);
            const bool startShows = edit->cursorPositionAt(QPoint(1, middle)) == 0;
            edit->setCursorPosition(0);
            const bool endShows = edit->cursorPositionAt(QPoint(edit->width() - 2, middle)) == length;
            // The caret is put back at the end, where typing left it, before a picture is taken.
            edit->setCursorPosition(length);
            return startShows && endShows;
        };
        EXPECT_TRUE(textFits(box)) << box->displayText().toStdString();
        EXPECT_TRUE(textFits(d.WC_txtEncryptionType));
        const auto save = [&](const QString& name) {
            if (folder.isEmpty())
                return;
            // Lets the dialog repaint before grab() captures it, so the picture shows the current
            // state.
            QApplication::processEvents();
            EXPECT_TRUE(d.grab().save(QDir(folder).filePath(QStringLiteral("configure-keys-%1.png").arg(name))));
        };
        save(QString::fromLatin1(row.name));
        // The longest key masked fits as well.
        box->setEchoMode(QLineEdit::Password);
        // Asterisks have a width of their own, so the longest key is also checked under Password
        // echo.
        EXPECT_TRUE(textFits(box));
        save(QString::fromLatin1(row.name) + QStringLiteral("-masked"));
    }
}

}  // namespace
}  // namespace vl::test
