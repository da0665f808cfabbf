/*
 * Checks how a flash result code, the operation it came from and any write refusal choose the
 * title and text of the box shown after a write. FlashResultMessages returns the box as data, or
 * nullopt when no box is due. ShowFlashResultMessage shows that box and returns whether it did.
 * The scripted boxes confirm prompt, title, critical icon and OK-only button. The refusal and
 * interrupted-firmware texts are also held to lines of at most 60 characters.
 */
#include "program/FlashResultMessages.h"

#include "program/ConnectionFlow.h"

#include "tests/support/ScriptedMsgBoxes.h"

#include <gtest/gtest.h>

namespace vl::app {
namespace {

// First line of the Flash_Error box; the expected texts below build on it.
const QString kFlashError = QStringLiteral("An error has occured during the flash up process!");

TEST(FlashResultMessages, EachFailureHasItsTitledCriticalBox)
{
    struct Case {
        qint32 result;
        const char* title;
        const char* text;
    };
    // With FlashErrorTail::None each failure's text stands alone, without an operation tail.
    const Case cases[] = {
        {Flash_Error, "Flash Error", "An error has occured during the flash up process!"},
        {Cannot_Open_File, "File Error", "An error has occured opening the flash file!\r\nPlease try again."},
        {VL_Not_Present, "Initialization Error", "The Ethernet Controller has not been initialized!"},
        {Incorrect_Permissions, "Permissions Error", "You are not logged in with write access!"},
        {DLL_Not_Logged_In, "DLL Error", "Dll Error!"},
    };
    for (const Case& c : cases) {
        test::ScriptedMsgBoxes boxes;
        boxes.expect(QString::fromLatin1(c.text));
        // Returns true because a box was shown.
        EXPECT_TRUE(ShowFlashResultMessage(c.result, FlashErrorTail::None));
        ASSERT_EQ(boxes.shown().size(), 1u) << c.title;
        const MsgBoxCall& call = boxes.shown().front();
        EXPECT_EQ(call.prompt, QString::fromLatin1(c.text));
        EXPECT_EQ(call.title, QString::fromLatin1(c.title));
        EXPECT_EQ(call.icon(), int(vbCritical));
        EXPECT_EQ(call.buttons(), int(vbOKOnly));
    }
}

TEST(FlashResultMessages, SuccessStopAndUnknownValuesShowNothing)
{
    test::ScriptedMsgBoxes boxes;
    // Success, a user stop and values outside the known codes give no box, whatever the tail.
    for (qint32 result : {qint32(No_Errors), qint32(User_Stopped), -1, 7, 1000}) {
        EXPECT_FALSE(ShowFlashResultMessage(result, FlashErrorTail::FirmwareWrite)) << result;
        EXPECT_EQ(FlashResultMessages(result, FlashErrorTail::SettingsWrite), std::nullopt) << result;
    }
}

TEST(FlashResultMessages, OnlyTheFlashErrorCarriesTheOperationsTail)
{
    const QString settings = QStringLiteral(
        "\r\nPlease try saving the settings again before unplugging or restarting the VL!"
        "\r\nFailing to do so will cause the VL to go back to factory defaults.");
    const QString firmware = QStringLiteral(
        "\r\nPlease try reflashing the VL again before unplugging or restarting the VL!"
        "\r\nFailing to do so will require the return of the VL to the factory for repair!");
    // Each tail is appended right after the Flash_Error line and begins with its own CRLF.
    EXPECT_EQ(FlashResultMessages(Flash_Error, FlashErrorTail::None)->text, kFlashError);
    EXPECT_EQ(FlashResultMessages(Flash_Error, FlashErrorTail::SettingsWrite)->text, kFlashError + settings);
    EXPECT_EQ(FlashResultMessages(Flash_Error, FlashErrorTail::FirmwareWrite)->text, kFlashError + firmware);
    // Failures other than Flash_Error ignore the tail.
    for (FlashErrorTail tail : {FlashErrorTail::SettingsWrite, FlashErrorTail::FirmwareWrite})
        EXPECT_EQ(FlashResultMessages(Incorrect_Permissions, tail)->text,
                  QStringLiteral("You are not logged in with write access!"));
}

// A Flash_Error the controller refused before sending anything says why, for the write it was.
TEST(FlashResultMessages, AFlashErrorRefusedBeforeAnythingWasSentIsTheRefusalsBox)
{
    const QString memoryFaultText =
        QStringLiteral("A memory fault error has occured! You need to reflash the VL\r\nwith the Factory Defaults!");
    const QString saveText = QStringLiteral(
        "The settings were not saved: the last firmware update\r\n"
        "of this VL was interrupted and its firmware is\r\n"
        "incomplete. Repeat the firmware update first; it\r\n"
        "writes the settings too. Do not restart the VL before.");
    const QString resetText = QStringLiteral(
        "The VL was not restarted: the last firmware update of this\r\n"
        "VL was interrupted and its firmware is incomplete, so it\r\n"
        "would not start again. Repeat the firmware update first\r\n"
        "(Firmware Utility); it restarts the VL when it is complete.");
    // Shared advice appended after each not-identified lead, as the constants below do with
    // kUnitNotIdentifiedAdviceText.
    const QString notIdentifiedAdvice = QStringLiteral(
        "First repeat the interrupted firmware update of each\r\n"
        "other VL listed when this VL was connected, while that\r\n"
        "VL shows its MAC address: this VL may then be\r\n"
        "identified and restored whole, with its MAC address,\r\n"
        "serial number and its own settings. A firmware update\r\n"
        "with the Factory Defaults is the last resort: it\r\n"
        "replaces the settings kept for this VL.");
    const QString notIdentifiedReset = QStringLiteral(
        "The VL was not restarted: it cannot be identified,\r\n"
        "so its last firmware update may have been interrupted\r\n"
        "and its firmware may be incomplete; it might not\r\n"
        "start again.\r\n") + notIdentifiedAdvice;
    const QString notIdentifiedSave = QStringLiteral(
        "The settings were not saved: this VL cannot be\r\n"
        "identified, so its last firmware update may have been\r\n"
        "interrupted and its firmware may be incomplete; the\r\n"
        "save would restart it, and it might not start again.\r\n") + notIdentifiedAdvice;
    const QString notIdentifiedFirmware = QStringLiteral(
        "The firmware was not updated: this VL has no valid\r\n"
        "settings or runs from its backup settings, and the\r\n"
        "settings that may be kept for it from an interrupted\r\n"
        "write cannot be used while it cannot be identified.\r\n") + notIdentifiedAdvice;
    // A firmware update writes the unit's own erased boot block back: the boxes promise no step
    // that lifts the refusal.
    const QString erasedBootReset = QStringLiteral(
        "The VL was not restarted: its boot block is erased,\r\n"
        "so the program cannot tell whether its firmware is\r\n"
        "complete, and a restart might leave it unable to\r\n"
        "start again. A firmware update (Firmware Utility)\r\n"
        "restarts it at the end of the update.");
    const QString erasedBootSave = QStringLiteral(
        "The settings were not saved: this VL's boot block is\r\n"
        "erased, so the program cannot tell whether its\r\n"
        "firmware is complete, and the save would restart it.\r\n"
        "Settings reach this VL through a firmware update\r\n"
        "(Firmware Utility), which writes the settings shown\r\n"
        "and restarts it.");
    // A refusal replaces both the Flash_Error text and its tail. Lost records give the
    // memory-fault box for both writes, and an interrupted firmware gives the save text for
    // settings and firmware writes alike, with its own text only for a reset.
    const struct {
        const char* name;
        WriteRefusal refusal;
        FlashErrorTail tail;
        const char* title;
        QString text;
    } cases[] = {
        {"lost records, settings", WriteRefusal::LostRecords, FlashErrorTail::SettingsWrite, "Memory Fault Error",
         memoryFaultText},
        {"lost records, firmware", WriteRefusal::LostRecords, FlashErrorTail::FirmwareWrite, "Memory Fault Error",
         memoryFaultText},
        {"cut firmware, settings", WriteRefusal::InterruptedFirmware, FlashErrorTail::SettingsWrite, "Firmware Error",
         saveText},
        {"cut firmware, firmware", WriteRefusal::InterruptedFirmware, FlashErrorTail::FirmwareWrite, "Firmware Error",
         saveText},
        {"cut firmware, reset", WriteRefusal::InterruptedFirmware, FlashErrorTail::None, "Firmware Error", resetText},
        // A copy kept could be the unit's own: never the memory fault's factory defaults, which
        // would replace its settings, MAC and serial number.
        {"not identified, reset", WriteRefusal::UnitNotIdentified, FlashErrorTail::None, "Identification Error",
         notIdentifiedReset},
        {"not identified, settings", WriteRefusal::UnitNotIdentified, FlashErrorTail::SettingsWrite,
         "Identification Error", notIdentifiedSave},
        {"not identified, firmware", WriteRefusal::UnitNotIdentified, FlashErrorTail::FirmwareWrite,
         "Identification Error", notIdentifiedFirmware},
        {"boot block erased, reset", WriteRefusal::ErasedBootBlock, FlashErrorTail::None, "Firmware Error",
         erasedBootReset},
        {"boot block erased, settings", WriteRefusal::ErasedBootBlock, FlashErrorTail::SettingsWrite, "Firmware Error",
         erasedBootSave},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FlashResultMessage> box = FlashResultMessages(Flash_Error, c.tail, c.refusal);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->title, QString::fromLatin1(c.title));
        EXPECT_EQ(box->text, c.text);
        // Only a Flash_Error can be such a refusal.
        EXPECT_EQ(FlashResultMessages(Incorrect_Permissions, c.tail, c.refusal)->title,
                  QStringLiteral("Permissions Error"));
        // No_Errors still gives no box when a refusal is passed.
        EXPECT_EQ(FlashResultMessages(No_Errors, c.tail, c.refusal), std::nullopt);
    }
}

// A Flash_Error whose write left the unit as it was (nothing that may change it reached the unit)
// keeps the box's first line and says so, for the operation it was, in place of the advice that
// fits a unit half written; a reset in that state was not done. Every other value, and a
// Flash_Error that reached the unit, is the box it was.
TEST(FlashResultMessages, AFlashErrorThatLeftTheUnitAsItWasSaysTheWriteDidNotStart)
{
    const struct {
        const char* name;
        FlashErrorTail tail;
        QString text;
    } cases[] = {
        {"reset", FlashErrorTail::None, kFlashError + QStringLiteral("\r\nThe VL was not restarted.")},
        {"settings", FlashErrorTail::SettingsWrite,
         kFlashError + QStringLiteral("\r\nThe save could not start: nothing was erased or written."
                                      "\r\nThe VL is unchanged and keeps its settings.")},
        {"firmware", FlashErrorTail::FirmwareWrite,
         kFlashError + QStringLiteral("\r\nThe update could not start: nothing was erased or written."
                                      "\r\nThe VL is unchanged and keeps its firmware and settings.")},
        {"save all", FlashErrorTail::ParameterListSave,
         kFlashError + QStringLiteral("\r\nSave All could not start: nothing was erased or written."
                                      "\r\nThe VL is unchanged and keeps its firmware and settings.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // NotStarted keeps the first line and replaces the tail with a note that the unit is
        // unchanged; for a reset the note only says it was not done.
        const std::optional<FlashResultMessage> box = FlashResultMessages(Flash_Error, c.tail, WriteRefusal::NotStarted);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->title, QStringLiteral("Flash Error"));
        EXPECT_EQ(box->text, c.text);
        // Every CRLF-separated line fits in 60 characters.
        for (const QString& line : box->text.split(QStringLiteral("\r\n")))
            EXPECT_LE(line.size(), 60) << line.toStdString();
        EXPECT_FALSE(box->text.contains(QStringLiteral("factory"))) << "a warning for a unit half written";
        // Failures other than Flash_Error ignore NotStarted and give their usual text.
        for (qint32 result : {qint32(Cannot_Open_File), qint32(VL_Not_Present), qint32(Incorrect_Permissions),
                              qint32(DLL_Not_Logged_In)})
            EXPECT_EQ(FlashResultMessages(result, c.tail, WriteRefusal::NotStarted)->text,
                      FlashResultMessages(result, c.tail)->text)
                << result;
        EXPECT_EQ(FlashResultMessages(No_Errors, c.tail, WriteRefusal::NotStarted), std::nullopt);
    }
    // Save All is a firmware write: the same advice when it reached the unit.
    EXPECT_EQ(FlashResultMessages(Flash_Error, FlashErrorTail::ParameterListSave)->text,
              FlashResultMessages(Flash_Error, FlashErrorTail::FirmwareWrite)->text);
    // Without a controller there is no write to read.
    EXPECT_EQ(RefusalOf(nullptr), WriteRefusal::None);
}

// The boxes that say why a write was refused, or that the last firmware update was cut, break
// their own lines short enough that the box does not wrap them again and leave a word alone on a
// line of its own.
TEST(FlashResultMessages, RefusalAndInterruptedFirmwareBoxesBreakTheirOwnLines)
{
    // Widest line allowed between CRLF breaks.
    constexpr qsizetype kWidestLine = 60;
    const struct {
        const char* name;
        QString text;
    } boxes[] = {
        {"interrupted firmware, at the connection", QString::fromLatin1(kInterruptedFirmwareText)},
        {"interrupted firmware, save", QString::fromLatin1(kInterruptedFirmwareSaveText)},
        {"interrupted firmware, reset", QString::fromLatin1(kInterruptedFirmwareResetText)},
        {"not identified, reset", QString::fromLatin1(kUnitNotIdentifiedResetLead) + kUnitNotIdentifiedAdviceText},
        {"not identified, save", QString::fromLatin1(kUnitNotIdentifiedSaveLead) + kUnitNotIdentifiedAdviceText},
        {"not identified, firmware", QString::fromLatin1(kUnitNotIdentifiedFirmwareLead) + kUnitNotIdentifiedAdviceText},
        {"boot block erased, reset", QString::fromLatin1(kErasedBootBlockResetText)},
        {"boot block erased, save", QString::fromLatin1(kErasedBootBlockSaveText)},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.name);
        // Splitting on CRLF, the break these texts use, gives each line as the box shows it.
        for (const QString& line : box.text.split(QStringLiteral("\r\n")))
            EXPECT_LE(line.size(), kWidestLine) << line.toStdString();
    }
    // The interrupted-firmware text is also fixed word for word, breaks included.
    EXPECT_EQ(QString::fromLatin1(kInterruptedFirmwareText),
              QStringLiteral("The last firmware update of this VL was interrupted\r\n"
                             "before it was finished. Its firmware is incomplete:\r\n"
                             "do not restart it. Repeat the firmware update now;\r\n"
                             "it writes the settings shown back into the VL.\r\n"
                             "Save Settings is refused until then."));
}

}  // namespace
}  // namespace vl::app
