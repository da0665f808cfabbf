// A bulk run over an address range, started from the device list through the main window over
// simulated units in this process, at once after the operator changed the list. Unit 2 has
// firmware older than 3.0x and answers discovery as reached over its radio; unit 3 is wired. Each
// row is something done to the list just before the run, with no scan of the list's own timer in
// between: whatever it was, unit 2 is not flashed and its line says why, and unit 3 is flashed.

#include "tests/app/shell/connection/BulkRunOnSimulator.h"

#include "program/AppState.h"
#include "program/RegistrySettings.h"
#include "utilities/FirmwarePanel.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <functional>

namespace vl::test {
namespace {

const QString kCompletedText = QStringLiteral("The Bulk Firmware Update Utility has completed!");

struct RangeRunRow {
    const char* name;
    bool localSelectionSaved;  // the list opens in Local VL Selection
    const char* unit2Direction;  // what unit 2's discovery replies say until the list is changed
    // What the operator does to the list once unit 3 is listed, before entering the bulk mode; or,
    // with `inBulkMode`, once in the bulk mode. False stops the row.
    std::function<bool(vl::app::frmSelectVL&, vl::sim::Device& unit2)> change;
    bool inBulkMode = false;
};

void PrintTo(const RangeRunRow& row, std::ostream* os) { *os << row.name; }

class RangeRunDirectionTest : public BulkRunOnSimulator, public ::testing::WithParamInterface<RangeRunRow> {};

QStringList Attempted(int n) { return {QStringLiteral("Attempting connection -  ") + DeviceIP(n)}; }

QStringList Connected(int n) { return {QStringLiteral("Connect to Address - ") + DeviceIP(n) + QStringLiteral(" - Successful")}; }

QStringList AttemptingDownload() { return {QStringLiteral("Attempting to download firmware - ") + kImageName}; }

TEST_P(RangeRunDirectionTest, AUnitFoundOverItsRadioKeepsItsOldFirmware)
{
    const RangeRunRow& row = GetParam();
    for (int n = 1; n <= 3; ++n)
        AddUnit(n, [&](vl::sim::DeviceConfig& config) {
            if (n == 2) {
                config.firmwareVersion = QStringLiteral("2.20");
                config.direction = QString::fromLatin1(row.unit2Direction);
            }
        });
    ASSERT_NO_FATAL_FAILURE(StartUnits());
    vl::app::ProgramState().options.glngLocalVLsOnly = row.localSelectionSaved ? 1 : 0;
    ASSERT_TRUE(vl::app::SaveRegistrySettings());
    vl::app::ProgramState() = {};

    ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss"), [this, &row](vl::app::frmSelectVL& list) {
        if (!EveryDeviceList::WaitUntilListed(list, 3))
            return;
        // The scan that listed unit 3 found unit 2 as well, shown or not.
        if (!row.localSelectionSaved && !EveryDeviceList::WaitUntilListed(list, 2))
            return;
        if (!row.inBulkMode && !row.change(list, Unit(2)))
            return;
        list.optSelectionMode[3]->click();
        if (row.inBulkMode && !row.change(list, Unit(2)))
            return;
        list.optBFU[1]->click();
        list.txtIPAddress[0]->setText(DeviceIP(2));
        list.txtIPAddress[1]->setText(DeviceIP(3));
        list.cboFirmwareImage->setCurrentIndex(list.cboFirmwareImage->findText(QStringLiteral("VL 3.16A")));
        ASSERT_GE(list.cboFirmwareImage->currentIndex(), 0);
        NoteFlashes();
        list.cmdUpdate->click();
    }));
    boxes.expect(kCompletedText);
    ASSERT_TRUE(WaitUntil([] { return vl::app::BFUState().gblnBFURunning; }, 20000)) << "the run did not start";
    // Later openings of the list (after the run) only close it.
    AnswerTheListWith([](vl::app::frmSelectVL&) {});
    ASSERT_TRUE(WaitUntil([] { return !vl::app::BFUState().gblnBFURunning; }, 60000))
        << LogLines().join(QLatin1Char('\n')).toStdString();

    ExpectLog(Attempted(2) + Connected(2) + AttemptingDownload()
              + QStringList{QString::fromLatin1(vl::app::kOldFirmwareNotFlashedLine) + QStringLiteral(" - ") + kImageName}
              + Attempted(3) + Connected(3) + AttemptingDownload()
              + QStringList{QStringLiteral("Download successful - ") + kImageName, QStringLiteral("BFU Complete")});
    ExpectUntouched(1);
    ExpectUntouched(2);
    ExpectFlashed(3);
}

// The operator's click: false, with a failure, when the button is not enabled.
bool Click(QAbstractButton* button)
{
    if (!button->isEnabled()) {
        ADD_FAILURE() << button->objectName().toStdString() << " is not enabled";
        return false;
    }
    button->click();
    return true;
}

const RangeRunRow kRows[] = {
    // The list left as its scans made it.
    {"NoListChange", false, "wireless", [](vl::app::frmSelectVL&, vl::sim::Device&) { return true; }},
    // Local VL Selection clears the grid and lists no unit found over the radio.
    {"LocalVLSelection", false, "wireless",
     [](vl::app::frmSelectVL& list, vl::sim::Device&) { return Click(list.optSelectionMode[1]); }},
    // All VL Selection, from a list opened in Local VL Selection, which never showed unit 2.
    {"AllVLSelection", true, "wireless",
     [](vl::app::frmSelectVL& list, vl::sim::Device&) {
         EXPECT_EQ(RowOfMAC(*list.flxVL, DeviceMAC(2)), 0) << "Local VL Selection listed unit 2";
         return Click(list.optSelectionMode[0]);
     }},
    {"ClearList", false, "wireless", [](vl::app::frmSelectVL& list, vl::sim::Device&) { return Click(list.cmdRefresh); }},
    // The slowest scan level: its scans are a single request each, half a minute apart.
    {"LocalVLSelectionAtTheSlowestScanLevel", false, "wireless",
     [](vl::app::frmSelectVL& list, vl::sim::Device&) {
         list.sldScanTime->setValue(1);
         return Click(list.optSelectionMode[1]);
     }},
    // Unit 2 was listed as wired; it answers over its radio from the time the list stopped
    // scanning for the bulk mode.
    {"TurnedToItsRadioSideAfterTheLastScan", false, "local",
     [](vl::app::frmSelectVL&, vl::sim::Device& unit2) {
         unit2.SetDirection(QStringLiteral("wireless"));
         return true;
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(ListChanges, RangeRunDirectionTest, ::testing::ValuesIn(kRows),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vl::test
