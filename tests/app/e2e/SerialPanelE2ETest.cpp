// The main window in this process and a vexlo-sim device whose serial port 1 is fitted: the
// operator switches the port on, picks a baud rate and a listening port on the Serial panel and
// saves; the device restarts with the new settings in PAR1 and the record it had before in PAR2,
// and once the program is connected again the panel shows them.

#include "tests/app/e2e/EditorE2ETest.h"

#include "editor/SerialPanel.h"
#include "shell/frmMain.h"
#include "shell/modGeneral.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/WaitUntil.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

namespace vl::test {
namespace {

using vl::app::ComboLocked;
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
    const SerialSettings before{0, 9600, 0, 0};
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

}  // namespace
}  // namespace vl::test
