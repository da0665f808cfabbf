/*
 * Builds the wizard panel's widgets and ties them to the WizardEngine and the finishing steps.
 * BuildControls stacks twenty group-box frames in one grid cell, puts the wizard choice options on
 * frame 0 and adds the Back, Next and Cancel buttons, whose clicks become engine navigation
 * actions. Whenever the engine reports a view change, ShowEngineState copies each frame's caption
 * and visibility and the button states onto the widgets. Entering the panel reads the host's login
 * mode and serial jacks, and the finish, partner and connection events are handed on to
 * WizardFinish.
 */
#include "wizards/WizardPanel.h"

#include "program/ConnectionFlow.h"
#include "program/HostCall.h"
#include "wizards/FinishPage.h"
#include "wizards/WizardFinish.h"
#include "wizards/clsWizard.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vl::app {

namespace {

// The positions match the option indices: 0 is kUniversalWizardOption, 1 is kSerialWizardOption
// and 2 is the wireless bridge.
constexpr std::array<const char*, 3> kWizardChoices = {
    "Universal Configuration Wizard",
    "Serial Configuration Wizard",
    "Wireless Bridge Wizard",
};

// The answer options after whose click Next takes the focus: those of frames 1 to 3 and of frames
// 11 to 14 but the broadcast option.
bool AnswerTakesFocusToNext(int index)
{
    // For example, index 5 (frame 2) and 20 (frames 11 to 14) give true, while 1 (a wizard
    // choice), 10 and 27 (the broadcast option) give false.
    return (index >= 3 && index <= 8) || (index >= 19 && index <= 26);
}

QPushButton* NewButton(const char* caption, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

WizardPanel::WizardPanel(WizardPanelHost host, QWidget* parent) : QWidget(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("WizardPanel"));
    BuildControls();
    // The callback is set only after BuildControls, because ShowEngineState dereferences every
    // frame and button without checking for null.
    m_engine.SetViewChanged([this] { ShowEngineState(); });
    m_finish = InstallFinishPage(*this);
    ShowEngineState();
}

WizardPanel::~WizardPanel()
{
    // Cleared so that nothing the engine does while the members are torn down calls back into a
    // panel being destroyed.
    m_engine.SetViewChanged({});
}

void WizardPanel::BuildControls()
{
    auto* pageArea = new QWidget(this);
    auto* pages = new QGridLayout(pageArea);
    pages->setContentsMargins(0, 0, 0, 0);
    for (int frame = 0; frame < kWizardFrameCount; ++frame) {
        auto* page = new QGroupBox(pageArea);
        page->setObjectName(QStringLiteral("WZ_frmMain_%1").arg(frame));
        // Every frame lies in the same cell: the engine keeps one of them visible.
        pages->addWidget(page, 0, 0);
        // The frame is stored before BuildWizardChoice runs, because WZ_frmMain looks the frames
        // up in m_frames.
        m_frames[static_cast<std::size_t>(frame)] = page;
    }
    BuildWizardChoice();

    WZ_cmdBack = NewButton(kBackCaption, QStringLiteral("WZ_cmdBack"), this);
    WZ_cmdNext = NewButton(kNextCaption, QStringLiteral("WZ_cmdNext"), this);
    WZ_cmdCancel = NewButton(kCancelCaption, QStringLiteral("WZ_cmdCancel"), this);
    connect(WZ_cmdBack, &QPushButton::clicked, this, [this] { WZ_cmdBack_Click(); });
    connect(WZ_cmdNext, &QPushButton::clicked, this, [this] { WZ_cmdNext_Click(); });
    connect(WZ_cmdCancel, &QPushButton::clicked, this, [this] { WZ_cmdCancel_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(WZ_cmdBack);
    buttons->addWidget(WZ_cmdNext);
    buttons->addWidget(WZ_cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageArea, 1);
    layout->addLayout(buttons);
}

void WizardPanel::BuildWizardChoice()
{
    // The layout must exist first: AddOption adds an option to the frame's layout only when it is
    // a QBoxLayout.
    auto* layout = new QVBoxLayout(WZ_frmMain(kWizardChoiceFrame));
    for (std::size_t k = 0; k < kWizardChoices.size(); ++k)
        AddOption(static_cast<int>(k), kWizardChoiceFrame, QString::fromLatin1(kWizardChoices[k]));
    layout->addStretch(1);
}

QRadioButton* WizardPanel::AddOption(int index, int frame, const QString& caption)
{
    QGroupBox* page = WZ_frmMain(frame);
    // An index outside 0..27 or an unknown frame creates nothing and returns null.
    if (index < 0 || index >= kOptionCount || !page)
        return nullptr;
    auto* option = new QRadioButton(caption, page);
    option->setObjectName(QStringLiteral("WZ_optWizard_%1").arg(index));
    connect(option, &QRadioButton::clicked, this, [this, index] { WZ_optWizard_Click(index); });
    if (auto* layout = qobject_cast<QBoxLayout*>(page->layout()))
        layout->addWidget(option);
    // A second AddOption for the same index deletes the earlier button; on first use the slot is
    // null and the delete does nothing.
    delete WZ_optWizard[static_cast<std::size_t>(index)];
    WZ_optWizard[static_cast<std::size_t>(index)] = option;
    return option;
}

void WizardPanel::ChooseOption(int index)
{
    if (index < 0 || index >= kOptionCount)
        return;
    QRadioButton* option = WZ_optWizard[static_cast<std::size_t>(index)];
    if (!option)
        return;
    // setChecked does not emit clicked, so the click handler is called directly to give the same
    // focus behaviour.
    option->setChecked(true);
    WZ_optWizard_Click(index);
}

void WizardPanel::WZ_EnterPanel()
{
    if (WizardUsable()) {
        EnableSerialWizard();
        // A run waiting for its second device, or one whose finish is writing the device (the
        // save shows the panel again), keeps its answers, its page and its buttons.
        if (!ProgramConnectionGlobals().gblnWizardSecondVLPending && !m_engine.FinishInProgress()) {
            // The new run is noted as belonging to the current connection before Cancel's
            // navigation shows frame 0.
            m_engine.StartNewRun();
            NoteRunConnection();
            WZ_Navigate(WizardCancel);
            m_engine.SetButtonEnabled(WizardButton::Next, true);
        }
    } else {
        m_engine.SetButtonEnabled(WizardButton::Back, false);
        m_engine.SetButtonEnabled(WizardButton::Next, false);
        m_engine.SetButtonEnabled(WizardButton::Cancel, false);
        // With an unusable login the Next button shows the start caption while staying disabled.
        m_engine.SetNextCaption(QString::fromLatin1(kStartCaption));
    }
    if (m_host.focusButton)
        m_host.focusButton->setEnabled(false);
    // Choosing option 0 runs its click handler, which leaves the focus in place since 0 is outside
    // both answer ranges.
    ChooseOption(kUniversalWizardOption);
}

void WizardPanel::WZ_LeavePanel() {}

void WizardPanel::WZ_ConfigureSecondVL()
{
    m_finish->WZ_ConfigureSecondVL();
}

void WizardPanel::EndRun()
{
    m_finish->EndRun();
}

void WizardPanel::NoteRunConnection()
{
    m_finish->NoteRunConnection();
}

void WizardPanel::ConnectionLost()
{
    m_finish->ConnectionLost();
}

void WizardPanel::WZ_optWizard_Click(int Index)
{
    if (AnswerTakesFocusToNext(Index))
        WZ_cmdNext->setFocus();
}

QGroupBox* WizardPanel::WZ_frmMain(int index) const
{
    return index >= 0 && index < kWizardFrameCount ? m_frames[static_cast<std::size_t>(index)] : nullptr;
}

bool WizardPanel::WizardUsable() const
{
    // A missing callback is treated as No_Login, so the wizard is unusable.
    const LoginMode mode = m_host.Get_LogInMode ? m_host.Get_LogInMode() : No_Login;
    return mode != No_Login && mode != Read_Only;
}

void WizardPanel::EnableSerialWizard()
{
    if (!m_host.serialJacks)
        return;
    const std::optional<SerialJacks> jacks = m_host.serialJacks();
    if (jacks)
        WZ_optWizard[kSerialWizardOption]->setEnabled(jacks->jack1 >= 1 || jacks->jack2 >= 1);
}

void WizardPanel::ShowEngineState()
{
    for (int frame = 0; frame < kWizardFrameCount; ++frame) {
        QGroupBox* page = m_frames[static_cast<std::size_t>(frame)];
        page->setTitle(m_engine.FrameCaption(frame));
        page->setVisible(m_engine.FrameVisible(frame));
    }
    WZ_cmdBack->setEnabled(m_engine.ButtonEnabled(WizardButton::Back));
    WZ_cmdNext->setEnabled(m_engine.ButtonEnabled(WizardButton::Next));
    WZ_cmdNext->setText(m_engine.NextCaption());
    WZ_cmdCancel->setEnabled(m_engine.ButtonEnabled(WizardButton::Cancel));
}

}  // namespace vl::app
