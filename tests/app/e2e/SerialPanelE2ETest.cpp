// The main window in this process and a vexlo-sim device whose serial port 1 is fitted: the
// operator switches the port on, picks a baud rate and a listening port on the Serial panel and
// saves; the device restarts with the new settings in PAR1 and the record it had before in PAR2,
// and once the program is connected again the panel shows them. A broadcast port's destination
// then survives a read and a save of the whole record through the Parameter List.

#include "tests/app/e2e/EditorE2ETest.h"

#include "editor/SerialPanel.h"
#include "program/modGeneral.h"
#include "reports/frmParameterList.h"
#include "shell/frmMain.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/WaitUntil.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

namespace vl::test {
namespace {

using vl::app::ComboLocked;
using vl::app::frmParameterList;
using vl::app::SerialPanel;

// The serial settings of one parameter area (2 PAR1, 3 PAR2) of the device's flash.
struct SerialSettings {
    qint32 enabled;
    qint32 baud;
    qint32 sourcePort;
    qint32 destinationPort;
    friend bool operator==(const SerialSettings&, const SerialSettings&) = default;
};

void PrintTo(const SerialSettings& s, std::ostream* out)
{
    *out << "{enabled " << s.enabled << ", baud " << s.baud << ", ports " << s.sourcePort << "/" << s.destinationPort
         << "}";
}

class SerialPanelE2ETest : public EditorE2ETest {
protected:
    // Starts vexlo-sim with one device whose serial port 1 is fitted (serial type 1, jack 1
    // populated) and switched off in both parameter areas: the simulator's image of device 1,
    // those fields changed where the records place them.
    void StartSimWithSerialPortOff()
    {
        const QString path = home.FilePath(QStringLiteral("serial-device.mem"));
        QProcess writer;
        writer.start(QStringLiteral(VL_E2E_SIM), {QStringLiteral("--write-image"), path});
        ASSERT_TRUE(writer.waitForFinished(10000) && writer.exitCode() == 0) << writer.readAllStandardError().toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray image = file.readAll();
        file.close();
        const auto put = [&image](qint64 at, qint32 value) { qToLittleEndian(value, image.data() + at); };
        const qint64 bootBlock = clsBoot_Block::kPlace.firstPage * kImagePageSize;
        put(bootBlock + clsBoot_Block().FindField("lngSerial_Type_1")->offset, 1);
        put(bootBlock + clsBoot_Block().FindField("lngPop_Serial_Jack_1")->offset, 1);
        for (const qint64 area : {kFilePar1Offset, kFilePar2Offset})
            put(area + clsParameter_1().FindField("lngPort_Enabled_1")->offset, 0);
        ASSERT_TRUE(WriteFile(path, image));
        StartSim({QStringLiteral("--image"), path, QStringLiteral("--reboot-ms"), QStringLiteral("500")});
    }

    SerialSettings InFlash(int area)
    {
        return {FlashParameter(1, area, "lngPort_Enabled_1").toInt(), FlashParameter(1, area, "lngBaud_Rate_1").toInt(),
                FlashParameter(1, area, "lngSerial_Source_Port_1").toInt(),
                FlashParameter(1, area, "lngSerial_Destination_Port_1").toInt()};
    }

    SerialPanel& Panel() { return *window->Serial(); }
};

TEST_F(SerialPanelE2ETest, TheOperatorsSerialSettingsReachTheDeviceAndComeBackAfterItsRestart)
{
    StartSimWithSerialPortOff();
    ASSERT_FALSE(HasFatalFailure());
    const SerialSettings before{0, 9600, 4001, 4001};
    ASSERT_EQ(InFlash(2), before);
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());

    ChooseMenuItem("mnuViewSerialConfiguration");
    ASSERT_EQ(window->mlngCurrentPanel(), 2);
    SerialPanel& panel = Panel();
    ASSERT_TRUE(panel.SC_chkPortEnabled->isEnabled());
    ASSERT_FALSE(panel.SC_chkPortEnabled->isChecked());
    EXPECT_EQ(panel.SC_cboBaudRate->currentText(), QStringLiteral("9600"));

    // The operator's edits: the port on, 19200 baud, listening on port 5000 as a TCP server.
    panel.SC_chkPortEnabled->setFocus();
    QTest::keyClick(panel.SC_chkPortEnabled, Qt::Key_Space);
    ASSERT_FALSE(ComboLocked(panel.SC_cboBaudRate));
    panel.SC_cboBaudRate->setCurrentIndex(panel.SC_cboBaudRate->findText(QStringLiteral("19200")));
    ASSERT_EQ(panel.SC_cboTransportRole->currentText(), QStringLiteral("Server"));
    ASSERT_FALSE(panel.SC_txtSourcePortNumber->isReadOnly());
    panel.SC_txtSourcePortNumber->selectAll();
    QTest::keyClicks(panel.SC_txtSourcePortNumber, QStringLiteral("5000"));

    ChooseMenuItem("mnuCommandsSaveSettings");
    ASSERT_TRUE(WaitUntil([&] { return sim->Boots(1) == 2; }, 10000)) << "the device did not restart";
    ASSERT_TRUE(WaitForInitialized());
    EXPECT_EQ(InFlash(2), (SerialSettings{1, 19200, 5000, 5000}));
    EXPECT_EQ(InFlash(3), before);

    // The restart showed the General Information panel; the Serial panel shows what the device
    // came back with, and nothing counts as changed.
    EXPECT_EQ(window->mlngCurrentPanel(), 0);
    ChooseMenuItem("mnuViewSerialConfiguration");
    EXPECT_TRUE(panel.SC_chkPortEnabled->isChecked());
    EXPECT_EQ(panel.SC_cboBaudRate->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(panel.SC_txtSourcePortNumber->text(), QStringLiteral("5000"));
    EXPECT_EQ(panel.SC_txtSourceIPAddress->text(), QStringLiteral("10.77.0.11"));
    ChooseMenuItem("mnuViewGeneralInformation");
    EXPECT_EQ(window->mlngCurrentPanel(), 0);
    EXPECT_FALSE(window->gobjVL()->ParameterChanged());
    // Neither the save nor the restart asked or reported anything.
    EXPECT_TRUE(boxes.shown().empty());
}

// 255.255.255.255, the destination of a broadcast port, has the bytes of erased flash: a read of
// the record after the restart must not take it for that and turn it into 0.0.0.0, or the next
// save of the whole record would overwrite the port's destination.
TEST_F(SerialPanelE2ETest, ABroadcastDestinationSurvivesTheParameterListsSaveAll)
{
    WriteFirmwareImage(QStringLiteral("VL_316A.mem"));
    StartSimWithSerialPortOff();
    ASSERT_FALSE(HasFatalFailure());
    StartProgram(QStringLiteral("nss sip10.77.0.11 kwo"));
    ASSERT_TRUE(WaitForInitialized());
    const QByteArray broadcast(4, '\xFF');

    // The Serial panel: the port on, broadcasting to port 6000.
    ChooseMenuItem("mnuViewSerialConfiguration");
    SerialPanel& panel = Panel();
    panel.SC_chkPortEnabled->setFocus();
    QTest::keyClick(panel.SC_chkPortEnabled, Qt::Key_Space);
    ASSERT_FALSE(ComboLocked(panel.SC_cboTransportType));
    panel.SC_cboTransportType->setCurrentIndex(panel.SC_cboTransportType->findText(QStringLiteral("Broadcast")));
    ASSERT_EQ(panel.SC_txtDestinationIPAddress->text(), QStringLiteral("255.255.255.255"));
    ASSERT_FALSE(panel.SC_txtDestinationPortNumber->isReadOnly());
    panel.SC_txtDestinationPortNumber->selectAll();
    QTest::keyClicks(panel.SC_txtDestinationPortNumber, QStringLiteral("6000"));
    int boots = sim->Boots(1);
    ChooseMenuItem("mnuCommandsSaveSettings");
    ASSERT_TRUE(WaitUntil([&] { return sim->Boots(1) > boots; }, 10000)) << "the device did not restart";
    ASSERT_TRUE(WaitForInitialized());
    ASSERT_EQ(FlashParameterBytes(1, 2, "strSerial_IP_1"), broadcast);
    ASSERT_EQ(FlashParameter(1, 2, "lngSerial_Transport_Type_1"), 2);

    // The Parameter List reads the whole record back and Save All writes it into the device.
    const QPointer<frmParameterList> list = OpenParameterList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ParameterBox("txtSerialIP", 0)->text(), QStringLiteral("255.255.255.255"));
    boots = sim->Boots(1);
    list->cmdSaveAllSettings->click();
    EXPECT_TRUE(!list || !list->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return sim->Boots(1) > boots; }, 10000)) << "the device did not restart";
    ASSERT_TRUE(WaitForInitialized());

    EXPECT_EQ(FlashParameterBytes(1, 2, "strSerial_IP_1"), broadcast);
    EXPECT_EQ(FlashParameter(1, 2, "lngSerial_Transport_Type_1"), 2);
    EXPECT_EQ(FlashParameter(1, 2, "lngSerial_Destination_Port_1"), 6000);
    // The program's fresh read of the device gives the broadcast address, and changes nothing.
    EXPECT_EQ(window->gobjVL()->Parameter_1()->strSerial_IP_1(), QStringLiteral("255.255.255.255"));
    EXPECT_FALSE(window->gobjVL()->ParameterChanged());
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace vl::test
