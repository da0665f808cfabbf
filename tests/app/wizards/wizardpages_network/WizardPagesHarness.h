#pragma once

#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "widgets/ChannelEntry.h"
#include "wizards/NetworkPages.h"
#include "wizards/WirelessPages.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsWizard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "tests/support/ModalOperator.h"
#include "tests/support/PassThroughPages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vl::test {

using vl::app::clsWizard;
using vl::app::clsWirelessProfile;
using vl::app::WizardPanel;
using vl::app::WizardPanelHost;

// The size the main window gives its panel frame (8070 x 7440 twips less the navigation strip,
// menus and status bar), in which every page must show its texts whole.
inline constexpr QSize kWizardPanelSize{466, 366};

// Clicks a button with the mouse as the operator does: an option on its indicator, since an
// option answers clicks on its indicator and caption only.
inline void Click(QAbstractButton* button)
{
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
    const QPoint at = qobject_cast<QRadioButton*>(button) ? QPoint(6, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

// The key dialog's operator: types `key` as ASCII characters and presses OK.
inline std::function<void(QWidget&)> TypeKeyThenOK(const QString& key)
{
    return [key](QWidget& dialog) {
        auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("WC_txtAsciiKey"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("WC_cmdOK"));
        ASSERT_TRUE(box && ok);
        QTest::keyClicks(box, key);
        ok->click();
    };
}

// The wizard panel with the pages of frames 0 to 6 installed, as the main window holds it; the
// other frames keep their pass-through pages. The host records the view locks; `controller` is gobjVL
// (none by default).
class WizardPagesHarness {
public:
    explicit WizardPagesHarness(std::function<clsEthernetController*()> controller = {})
    {
        vl::app::ProgramConnectionGlobals() = {};
        WizardPanelHost host;
        host.Get_LogInMode = [] { return Master; };
        host.serialJacks = [] { return vl::app::SerialJacks{1, 0}; };
        host.LockAllViews = [this](qint32 panelIndex) { locks.push_back(panelIndex); };
        host.UnlockAllViews = [this] { ++unlocks; };
        host.controller = std::move(controller);
        host.channelEntry = &channelEntry;
        panel = std::make_unique<WizardPanel>(host);
        vl::app::InstallNetworkPages(*panel);
        vl::app::InstallWirelessPages(*panel);
        vl::test::FillMissingPages(panel->Engine());
        panel->setFixedSize(kWizardPanelSize);
        QFont font = panel->font();
        font.setPointSize(8);
        panel->setFont(font);
        panel->show();
        panel->activateWindow();
        panel->WZ_EnterPanel();
    }
    ~WizardPagesHarness() { vl::app::ProgramConnectionGlobals() = {}; }

    clsWizard& Run() const { return *panel->Engine().mobjWizard(); }
    clsWirelessProfile& Profile() const { return *Run().Wireless_Profile(); }
    qint32 Current() const { return Run().lngCurrentFrame(); }
    QGroupBox* Frame(int n) const { return panel->WZ_frmMain(n); }
    QRadioButton* Option(int index) const { return panel->WZ_optWizard[static_cast<std::size_t>(index)]; }

    void Next() const { panel->WZ_cmdNext_Click(); }
    // The widget that has the focus in the panel's window.
    QWidget* Focus() const { return panel->window()->focusWidget(); }
    void Back() const { panel->WZ_cmdBack_Click(); }
    // Chooses an answer as the operator's click does, then Next.
    void Answer(int option) const
    {
        panel->ChooseOption(option);
        Next();
    }

    template <typename Page>
    Page* PageOf(int frame) const
    {
        return dynamic_cast<Page*>(panel->Engine().Page(frame));
    }

    // The frames visited so far, in rising order.
    std::vector<qint32> Path() const
    {
        std::vector<qint32> frames;
        for (qint32 frame = 0; frame < vl::app::kWizardFrameCount; ++frame) {
            if (panel->Engine().ablnFrameVisited(frame))
                frames.push_back(frame);
        }
        return frames;
    }

    vl::app::ChannelEntry channelEntry;
    std::vector<qint32> locks;
    int unlocks = 0;
    std::unique_ptr<WizardPanel> panel;
};

}  // namespace vl::test
