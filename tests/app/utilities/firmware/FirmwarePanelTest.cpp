/*
 * Tests the firmware panel. The first part checks pure rules: which image base names are listed,
 * which are marked newer than the program, and when a DHCP configuration is offered. The fixture
 * then builds a panel over a temporary data folder named by VANTELO_HOME, with no controller.
 * FU_EnterPanel fills the image list from the ImageData folder and FU_LeavePanel empties it again.
 * Message boxes go through ScriptedMsgBoxes, which expects each text and records every box shown.
 * The last test places the panel in a fixed-size main window and checks that every control and
 * text fits.
 */
#include "utilities/FirmwarePanel.h"

#include "program/modGeneral.h"
#include "shell/MainWindowBody.h"
#include "widgets/MainWindowBackground.h"
#include "tests/support/ScriptedMsgBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

namespace vl::test {
namespace {

using vl::app::FirmwarePanel;
using vl::app::FirmwarePanelHost;

// The expected result for one base name: whether the panel lists it, and whether it counts as
// later than the program.
struct ImageCheckCase {
    const char* baseName;
    bool listed;
    bool newer;
};

// Program version 3.01: a release 3.10 to 3.19 belongs to it.
TEST(FirmwareImageRules, PanelListsReadableVersionsAndMarksLaterPrograms)
{
    // The base name reads as VL_, a major digit, minor digits and a letter. VL_320A is major 3,
    // minor 20; the same major with first minor digit 2 is later, as is major 4, while major 2 is
    // listed without reading its minor.
    const ImageCheckCase cases[] = {
        {"VL_309A", true, false},
        {"VL_319Z", true, false},   // first minor digit 1: this program's own
        {"VL_320A", true, true},    // same major, later minor
        {"VL_420A", true, true},    // later major
        {"VL_209A", true, false},
        {"VL_2X9A", true, false},   // an older major reads no minor digit
        {"VL_X09A", false, false},  // major unreadable
        {"VL_3X9A", false, false},  // same major, minor unreadable
        {"VL_3", false, false},     // same major, no minor at all
    };
    // Base names carry no extension here; the folder scan strips it before this check.
    for (const ImageCheckCase& c : cases) {
        const vl::app::PanelImageCheck check = vl::app::CheckPanelFirmwareImage(QString::fromLatin1(c.baseName));
        EXPECT_EQ(check.listed, c.listed) << c.baseName;
        EXPECT_EQ(check.newer, c.newer) << c.baseName;
    }
}

struct DhcpCase {
    const char* image;
    const char* deviceFirmware;
    const char* deviceIP;
    bool offered;
};

TEST(FirmwareImageRules, DhcpIsOfferedOnlyForALaterImageOnAnOldDeviceAtTheFactoryAddress)
{
    const DhcpCase cases[] = {
        {"VL 3.12A", "3.09", "10.1.10.180", true},
        {"VL 3.10A", "3.09", "10.1.10.180", true},
        {"VL 3.12A", "3.09b", "10.1.10.180", true},   // the version's leading number counts
        {"VL 3.09A", "3.09", "10.1.10.180", false},   // 3.09 itself is not later
        {"VL 3.12A", "3.09", "10.1.10.181", false},
        {"VL 3.12A", "3.09", "10.1.10.18", false},
        {"VL 4.00A", "3.1", "10.1.10.180", false},    // the device is not older than 3.1
        {"VL 4.00A", "3.10", "10.1.10.180", false},
        {"VL X.12A", "3.09", "10.1.10.180", false},   // no number: not later
    };
    for (const DhcpCase& c : cases) {
        EXPECT_EQ(vl::app::OffersDhcpConfiguration(QString::fromLatin1(c.image), QString::fromLatin1(c.deviceFirmware),
                                                   QString::fromLatin1(c.deviceIP)),
                  c.offered)
            << c.image << " on " << c.deviceFirmware << " at " << c.deviceIP;
    }
}

// A panel over a private data folder and no controller (not connected).
class FirmwarePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Points the panel's data folder at the temporary directory; TearDown unsets it after the
        // panel is gone.
        qputenv("VANTELO_HOME", QFile::encodeName(home.path()));
        FirmwarePanelHost host;
        // The host holds a pointer to the fixture's flag, so tests can set it and read back what
        // the panel's tick handler did with it.
        host.mblnSuppressRestoreWarning = &suppressRestoreWarning;
        // The list is read at FU_EnterPanel, not here, so tests may add images after SetUp.
        panel = std::make_unique<FirmwarePanel>(host);
    }

    void TearDown() override
    {
        panel.reset();
        qunsetenv("VANTELO_HOME");
    }

    void AddImages(std::initializer_list<const char*> names)
    {
        // mkpath also succeeds when the folder exists, so AddImages may be called more than once
        // in a test.
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("ImageData")));
        for (const char* name : names) {
            QFile file(home.filePath(QStringLiteral("ImageData/") + QString::fromLatin1(name)));
            // Opening write-only creates an empty file: only the file's name matters to the list.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    QStringList Entries() const
    {
        QStringList entries;
        for (int i = 0; i < panel->FU_cboFirmwareImage->count(); ++i)
            entries << panel->FU_cboFirmwareImage->itemText(i);
        return entries;
    }

    QTemporaryDir home;
    bool suppressRestoreWarning = false;
    std::unique_ptr<FirmwarePanel> panel;
    ScriptedMsgBoxes boxes;
};

TEST_F(FirmwarePanelTest, EnteringWhileNotConnectedFillsTheListButLeavesItLocked)
{
    AddImages({"VL_309A.mem", "VL_312A.mem", "VL_312B.mem", "notes.txt", "VL_310.bin"});
    panel->FU_EnterPanel();

    // Only .mem files named VL_ with readable digits are listed, shown as "VL 3.12B" and newest
    // first. notes.txt and VL_310.bin are left out, and the first entry is selected.
    EXPECT_EQ(Entries(), QStringList({"VL 3.12B", "VL 3.12A", "VL 3.09A"}));
    EXPECT_EQ(panel->FU_cboFirmwareImage->currentText(), "VL 3.12B");
    EXPECT_EQ(panel->FU_txtFlashUtility->toPlainText(), FirmwarePanel::UtilityInstructions().join(u'\n') + u'\n');
    // Without a connection the list is locked with the locked back colour. The update button and
    // restore box are disabled, but the box stays visible.
    EXPECT_TRUE(vl::app::ComboLocked(panel->FU_cboFirmwareImage));
    EXPECT_EQ(panel->FU_cboFirmwareImage->palette().color(QPalette::Base), vl::app::kLockedBackColor);
    EXPECT_FALSE(panel->FU_cmdUpdateFlash->isEnabled());
    EXPECT_FALSE(panel->FU_chkRestoreFactoryDefaults->isEnabled());
    EXPECT_FALSE(panel->FU_chkRestoreFactoryDefaults->isHidden());
    EXPECT_TRUE(boxes.shown().empty());

    panel->FU_LeavePanel();
    EXPECT_EQ(panel->FU_cboFirmwareImage->count(), 0);
    EXPECT_TRUE(panel->FU_cboFirmwareImage->currentText().isEmpty());
}

TEST_F(FirmwarePanelTest, NewerImagesRaiseOneNoticeAtEachEntry)
{
    // The upper-case .MEM file is listed too, and VL_X09A is dropped. VL_319Z is listed without
    // counting as newer.
    AddImages({"VL_309A.mem", "VL_320A.mem", "VL_420A.mem", "VL_500A.MEM", "VL_X09A.mem", "VL_319Z.mem"});
    const QStringList expected{"VL 5.00A", "VL 4.20A", "VL 3.20A", "VL 3.19Z", "VL 3.09A"};
    // Entering twice shows that the notice comes at each entry, not once for the panel's lifetime.
    for (int entry = 0; entry < 2; ++entry) {
        boxes.expect(QString::fromLatin1(vl::app::kNewerFirmwareImageText));
        panel->FU_EnterPanel();
        // Three images are newer, yet each entry adds exactly one box.
        ASSERT_EQ(boxes.shown().size(), static_cast<std::size_t>(entry + 1));
        EXPECT_EQ(boxes.shown().back().style, vbOKOnly + vbInformation);
        EXPECT_EQ(boxes.shown().back().title, "Vantelo");
        EXPECT_EQ(Entries(), expected);
        EXPECT_EQ(panel->FU_cboFirmwareImage->currentIndex(), 0);
        panel->FU_LeavePanel();
    }
}

TEST_F(FirmwarePanelTest, EmptyOrMissingImageFolderGivesAnEmptyList)
{
    panel->FU_EnterPanel();
    EXPECT_EQ(panel->FU_cboFirmwareImage->count(), 0);
    panel->FU_LeavePanel();

    // Neither file has the VL_ form with a version, so the list stays empty with no selection
    // (-1).
    AddImages({"readme.mem", "V_309A.mem"});
    panel->FU_EnterPanel();
    EXPECT_EQ(panel->FU_cboFirmwareImage->count(), 0);
    EXPECT_EQ(panel->FU_cboFirmwareImage->currentIndex(), -1);
}

TEST_F(FirmwarePanelTest, ImageTextFromCodeSelectsOnlyAListedEntry)
{
    AddImages({"VL_309A.mem", "VL_312A.mem"});
    panel->FU_EnterPanel();
    panel->SetFirmwareImageText(QStringLiteral("VL 3.09A"));
    EXPECT_EQ(panel->FU_cboFirmwareImage->currentText(), "VL 3.09A");
    // An unlisted version, a different letter case and empty text all leave the selection as it
    // was: the match is exact.
    for (const char* unlisted : {"VL 4.00A", "vl 3.12a", ""}) {
        panel->SetFirmwareImageText(QString::fromLatin1(unlisted));
        EXPECT_EQ(panel->FU_cboFirmwareImage->currentText(), "VL 3.09A") << unlisted;
    }
}

// A bulk run's image set while the panel is not shown (the views were locked) is not kept: the
// next entry would list it first, selected for the operator's own update.
TEST_F(FirmwarePanelTest, ABulkRunsImageIsNotKeptByAHiddenPanel)
{
    AddImages({"VL_309A.mem"});
    // Set while the panel is not entered; the entry refills from the folder only, so the selected
    // path is the folder's own file.
    panel->SetFirmwareImage(QStringLiteral("VL 3.20A"), home.filePath(QStringLiteral("run/VL_320A.mem")));
    panel->FU_EnterPanel();
    EXPECT_EQ(Entries(), QStringList({"VL 3.09A"}));
    EXPECT_EQ(panel->SelectedImagePath(), home.filePath(QStringLiteral("ImageData/VL_309A.mem")));
}

// The warning comes with every tick by hand; a tick with the suppress flag set skips it once and
// consumes the flag. The program's own tick on a panel not shown, with no connection, ticks
// nothing and leaves nothing waiting.
TEST_F(FirmwarePanelTest, RestoreBoxWarnsUnlessTheProgramSuppressedItOnce)
{
    // setChecked fires the panel's tick handler just as a tick by hand does.
    QCheckBox* box = panel->FU_chkRestoreFactoryDefaults;
    boxes.expect(QString::fromLatin1(vl::app::kRestoreFactoryDefaultsText));
    box->setChecked(true);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Restore Factory Defaults");
    EXPECT_EQ(boxes.shown()[0].style, vbOKOnly + vbInformation);
    box->setChecked(false);
    EXPECT_EQ(boxes.shown().size(), 1u);

    // Not connected: the program's tick returns false, ticks nothing, leaves the flag clear and
    // leaves no tick waiting for the next entry.
    EXPECT_FALSE(panel->TickRestoreFactoryDefaults());
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(suppressRestoreWarning);
    EXPECT_FALSE(panel->RestoreTickWaiting());

    suppressRestoreWarning = true;
    box->setChecked(true);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_FALSE(suppressRestoreWarning);

    box->setChecked(false);
    // The expectation must be registered before the tick that shows the box.
    boxes.expect(QString::fromLatin1(vl::app::kRestoreFactoryDefaultsText));
    box->setChecked(true);
    EXPECT_EQ(boxes.shown().size(), 2u);

    // An untick clears a flag that was set meanwhile.
    suppressRestoreWarning = true;
    box->setChecked(false);
    EXPECT_FALSE(suppressRestoreWarning);
}

TEST_F(FirmwarePanelTest, ImagePathMapsTheDisplayTextBackIntoTheImageFolder)
{
    const QString folder = QDir(home.path()).absolutePath() + QStringLiteral("/ImageData/");
    // The space becomes an underscore, the dot goes, and .mem is added; letters after the digits
    // are kept whole, as with AB.
    EXPECT_EQ(vl::app::FirmwareImagePath(QStringLiteral("VL 3.09A")), folder + "VL_309A.mem");
    EXPECT_EQ(vl::app::FirmwareImagePath(QStringLiteral("VL 3.09AB")), folder + "VL_309AB.mem");
}

TEST_F(FirmwarePanelTest, UpdateFlashesTheListedFileItself)
{
    AddImages({"VL_309A.mem", "VL_312B.MEM"});
    panel->FU_EnterPanel();
    const QString folder = QDir(home.path()).absolutePath() + QStringLiteral("/ImageData/");
    EXPECT_EQ(panel->FU_cboFirmwareImage->currentText(), "VL 3.12B");
    // The selected path is the listed file itself, keeping its upper-case .MEM, where a path
    // rebuilt from the display text would end in .mem.
    EXPECT_EQ(QFileInfo(panel->SelectedImagePath()).absoluteFilePath(), folder + "VL_312B.MEM");
    panel->SetFirmwareImageText(QStringLiteral("VL 3.09A"));
    EXPECT_EQ(QFileInfo(panel->SelectedImagePath()).absoluteFilePath(), folder + "VL_309A.mem");
}

QRect RectIn(const QWidget* widget, const QWidget* ancestor)
{
    // The widget's rectangle in the ancestor's coordinates, taken from its top-left corner.
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// The panel in frame 5 of a main window of the program's fixed size, with the 8-point panel font:
// every control inside the frame and every text whole.
TEST_F(FirmwarePanelTest, PanelFitsItsFrameInTheMainWindow)
{
    // VL_309AB gives the longest entry text, and it is selected below so the combo box must fit
    // it.
    AddImages({"VL_309AB.mem", "VL_312A.mem"});
    QMainWindow window;
    // The window has a fixed size; menus and status labels take their share of the height, as in
    // the program's window.
    window.setFixedSize(538, 496);
    for (const char* name : {"&File", "&Edit", "&View", "&Commands", "&Tools", "&Help"})
        window.menuBar()->addMenu(QString::fromLatin1(name));
    for (const char* text : {"Downloading new firmware...", "Not Connected", "Not Initialized"})
        window.statusBar()->addWidget(new QLabel(QString::fromLatin1(text)), 1);
    auto* body = new vl::app::MainWindowBody(vl::app::NavigationHost{});
    window.setCentralWidget(body);
    // Frame 0 is hidden and frame 5 shown, as when the firmware panel is chosen.
    body->frmConfigure(0)->hide();
    body->frmConfigure(5)->show();
    body->frmConfigure(5)->setEnabled(true);
    // The body takes the panel as a child, so the fixture lets go of it to avoid deleting it
    // twice.
    auto* framed = panel.release();
    body->SetPanelWidget(5, framed);
    framed->FU_EnterPanel();
    framed->SetFirmwareImageText(QStringLiteral("VL 3.09AB"));
    vl::app::ApplyMainWindowBackground(window);
    window.show();
    // Lets layouts and the first paint settle before anything is measured.
    QCoreApplication::processEvents();

    const QString shot = QDir::temp().filePath(QStringLiteral("vantelo-firmware-panel.png"));
    // The picture is saved to the temporary folder for inspection, and a failed save fails the
    // test.
    ASSERT_TRUE(window.grab().save(shot));

    const QFrame* frame = body->frmConfigure(5);
    EXPECT_LE(frame->layout()->minimumSize().height(), frame->height());
    EXPECT_LE(frame->layout()->minimumSize().width(), frame->width());
    for (QWidget* control : framed->findChildren<QWidget*>()) {
        // Only visible, direct children of the panel are checked, not the inner parts of composite
        // widgets.
        if (!control->isVisible() || control->parentWidget() != framed)
            continue;
        const std::string name = control->objectName().toStdString();
        EXPECT_TRUE(frame->contentsRect().contains(RectIn(control, frame))) << name;
        EXPECT_GE(control->width(), control->minimumSizeHint().width()) << name;
        EXPECT_GE(control->height(), control->minimumSizeHint().height()) << name;
    }
    EXPECT_LE(framed->FU_lblFileName->sizeHint().width(), framed->FU_lblFileName->width());
    EXPECT_LE(framed->FU_chkRestoreFactoryDefaults->sizeHint().width(), framed->FU_chkRestoreFactoryDefaults->width());
    EXPECT_LE(framed->FU_cmdUpdateFlash->sizeHint().width(), framed->FU_cmdUpdateFlash->width());
    // The instructions need no scrolling either way.
    QPlainTextEdit* text = framed->FU_txtFlashUtility;
    EXPECT_FALSE(text->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(text->verticalScrollBar()->isVisible());
    const QFontMetrics metrics(text->font());
    // Each instruction line must fit the viewport's width, so no line wraps.
    for (const QString& line : FirmwarePanel::UtilityInstructions())
        EXPECT_LE(metrics.horizontalAdvance(line), text->viewport()->width()) << line.toStdString();
    // The frame's bottom, mapped into window coordinates, must not reach below the top of the
    // status bar.
    EXPECT_LE(body->mapTo(&window, frame->geometry().bottomLeft()).y(), window.statusBar()->geometry().top());
}

}  // namespace
}  // namespace vl::test
