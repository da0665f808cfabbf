/*
 * Implements the wizard's widgetless walk through its twenty frames. WZ_Navigate reads the current
 * frame, runs Next, Back or Cancel on the run, then ChangePage hides that old frame and shows the
 * run's current one after its page's arrival set-up. A page step may replace the shared run, so
 * every stage reads m_run again instead of keeping it. The visited flags record the path that Back
 * retraces. Each change to a frame or button calls the view-changed callback.
 */
#include "wizards/WizardEngine.h"

#include "program/HostCall.h"
#include "wizards/clsSerialSettings.h"
#include "wizards/clsWizard.h"

namespace vl::app {

namespace {

// Indexed by WizardType, 0 to 2; WizardTitle returns none for any other value.
constexpr std::array<const char*, 3> kWizardTitles = {
    "Universal Configuration Wizard - ",
    "Serial Configuration Wizard - ",
    "Wireless Bridge Configuration Wizard - ",
};

// The page titles by group of frames: the title applies from its first frame up to the next
// group's first frame.
struct PageGroup {
    qint32 firstFrame;
    const char* title;
};
// Must stay in ascending firstFrame order: PageTitle keeps the last group whose first frame is not
// above the frame. For example, frame 5 passes groups 0, 1 and 4, so it gets "Wireless
// Configuration ".
constexpr std::array<PageGroup, 6> kPageGroups = {{
    {kWizardChoiceFrame, "Please choose a Wizard "},
    {kAccessPointFrame, "Network Configuration "},
    {kNetworkNameFrame, "Wireless Configuration "},
    {kFirstNameFrame, "Ethernet Configuration "},
    {kSerialChoiceFrame, "Serial Configuration "},
    {kFinishingFrame, "Finishing "},
}};

}  // namespace

WizardEngine::WizardEngine() : m_nextCaption(QString::fromLatin1(kNextCaption))
{
    m_frames[kWizardChoiceFrame].visible = true;
    m_frames[kWizardChoiceFrame].caption = PageTitle(kWizardChoiceFrame);
}

WizardEngine::~WizardEngine() = default;

void WizardEngine::StartNewRun()
{
    if (m_run)
        SetFrameVisible(m_run->lngCurrentFrame(), false);
    // The visited flags are not cleared here; only CancelRun clears them.
    m_run = std::make_shared<clsWizard>();
    m_serialSettings = std::make_shared<clsSerialSettings>();
}

void WizardEngine::WZ_Navigate(qint32 action)
{
    // Without a run there is no current page to act on.
    if (!m_run)
        return;
    // Taken before the action so that ChangePage hides the frame that was showing, even when the
    // step moved the run elsewhere.
    const qint32 oldPage = m_run->lngCurrentFrame();
    switch (action) {
    case WizardNext:
        if (oldPage == kFinishingFrame) {
            // The finisher shows and hides frames itself, so no page change follows it.
            RunFinisher();
            return;
        }
        RunNextStep(oldPage);
        break;
    case WizardBack:
        GoBack(oldPage);
        break;
    case WizardCancel:
        CancelRun();
        break;
    default:
        break;
    }
    ChangePage(oldPage);
}

void WizardEngine::RunNextStep(qint32 oldPage)
{
    WizardPage* page = Page(oldPage);
    if (!page)
        return;
    // Kept to compare identity after the step. It also keeps the former run alive for as long as
    // the step is running.
    const std::shared_ptr<clsWizard> run = m_run;
    page->NextStep();
    // The run was ended while the step waited in a box (its connection lost): whatever the step
    // went on to name, the fresh run stays on frame 0.
    if (m_run && m_run != run)
        m_run->set_lngCurrentFrame(kWizardChoiceFrame);
}

void WizardEngine::GoBack(qint32 oldPage)
{
    if (WizardPage* page = Page(oldPage))
        page->BackStep();
    if (Frame* frame = FrameAt(oldPage))
        frame->visited = false;
    // Back is not a history stack: it goes to the highest-numbered frame still marked visited, or
    // to frame 0 if none is. For example, with frames 0, 1, 4 and 5 visited and the run on 5,
    // clearing 5 leads to 4.
    qint32 previous = 0;
    for (qint32 candidate = kWizardFrameCount - 1; candidate >= 0; --candidate) {
        if (m_frames[static_cast<std::size_t>(candidate)].visited) {
            previous = candidate;
            break;
        }
    }
    // A page's Back step may have replaced the run.
    if (m_run)
        m_run->set_lngCurrentFrame(previous);
    // Leaving frame 19 puts Next's caption back to "Next >".
    if (oldPage == kFinishingFrame)
        SetNextCaption(QString::fromLatin1(kNextCaption));
}

void WizardEngine::CancelRun()
{
    // The old run is set to frame 0 before it is replaced, so anyone still holding it sees frame
    // 0. The serial settings are kept.
    m_run->set_lngCurrentFrame(kWizardChoiceFrame);
    m_run = std::make_shared<clsWizard>();
    for (Frame& frame : m_frames)
        frame.visited = false;
}

void WizardEngine::ChangePage(qint32 oldPage)
{
    // The old frame is hidden first; if the run stays on the same frame, the code below shows that
    // frame again.
    SetFrameVisible(oldPage, false);
    // The run is read again: the step may have replaced it.
    if (!m_run)
        return;
    const qint32 current = m_run->lngCurrentFrame();
    // Only the wizard title is set here. An arrival set-up that calls AppendPageTitle then adds
    // the group's page title after it.
    if (const std::optional<QString> title = WizardTitle(m_run->WizardType()))
        SetFrameCaption(current, *title);
    if (WizardPage* page = Page(current))
        page->ArrivalSetUp();
    SetFrameVisible(current, true);
    // The arrival frame is marked visited only after it is shown, which makes it a target for a
    // later Back.
    if (Frame* frame = FrameAt(current))
        frame->visited = true;
}

void WizardEngine::RunFinisher()
{
    // The previous value is restored rather than cleared, so a nested finish does not end
    // FinishInProgress early for the outer one.
    const bool wasFinishing = m_finishing;
    m_finishing = true;
    Call(m_finisher);
    m_finishing = wasFinishing;
}

bool WizardEngine::ablnFrameVisited(qint32 frame) const
{
    const Frame* entry = FrameAt(frame);
    return entry && entry->visited;
}

void WizardEngine::SetPage(qint32 frame, std::unique_ptr<WizardPage> page)
{
    if (IsFrame(frame) && page)
        m_pages[static_cast<std::size_t>(frame)] = std::move(page);
}

WizardPage* WizardEngine::Page(qint32 frame) const
{
    return IsFrame(frame) ? m_pages[static_cast<std::size_t>(frame)].get() : nullptr;
}

bool WizardEngine::FrameVisible(qint32 frame) const
{
    const Frame* entry = FrameAt(frame);
    return entry && entry->visible;
}

void WizardEngine::SetFrameVisible(qint32 frame, bool visible)
{
    Frame* entry = FrameAt(frame);
    if (!entry)
        return;
    entry->visible = visible;
    NotifyViewChanged();
}

QString WizardEngine::FrameCaption(qint32 frame) const
{
    const Frame* entry = FrameAt(frame);
    return entry ? entry->caption : QString();
}

void WizardEngine::SetFrameCaption(qint32 frame, const QString& caption)
{
    Frame* entry = FrameAt(frame);
    if (!entry)
        return;
    entry->caption = caption;
    NotifyViewChanged();
}

bool WizardEngine::ButtonEnabled(WizardButton button) const
{
    // Indexed by the enum's order (Back, Next, Cancel), which matches m_buttonEnabled.
    return m_buttonEnabled[static_cast<std::size_t>(button)];
}

void WizardEngine::SetButtonEnabled(WizardButton button, bool enabled)
{
    m_buttonEnabled[static_cast<std::size_t>(button)] = enabled;
    NotifyViewChanged();
}

void WizardEngine::SetNextCaption(const QString& caption)
{
    m_nextCaption = caption;
    NotifyViewChanged();
}

std::optional<QString> WizardEngine::WizardTitle(qint32 wizardType)
{
    if (wizardType < 0 || wizardType >= static_cast<qint32>(kWizardTitles.size()))
        return std::nullopt;
    return QString::fromLatin1(kWizardTitles[static_cast<std::size_t>(wizardType)]);
}

QString WizardEngine::PageTitle(qint32 frame)
{
    if (!IsFrame(frame))
        return {};
    const char* title = kPageGroups.front().title;
    for (const PageGroup& group : kPageGroups) {
        if (frame >= group.firstFrame)
            title = group.title;
    }
    return QString::fromLatin1(title);
}

void WizardEngine::AppendPageTitle(qint32 frame)
{
    // Frame 0 has no wizard title before it, so its caption is replaced rather than appended to.
    if (frame == kWizardChoiceFrame)
        SetFrameCaption(frame, PageTitle(frame));
    else
        SetFrameCaption(frame, FrameCaption(frame) + PageTitle(frame));
}

void WizardEngine::SetFirstPageButtons()
{
    SetButtonEnabled(WizardButton::Back, false);
    SetButtonEnabled(WizardButton::Next, true);
    SetNextCaption(QString::fromLatin1(kStartCaption));
    SetButtonEnabled(WizardButton::Cancel, false);
}

void WizardEngine::SetRunningButtons()
{
    SetButtonEnabled(WizardButton::Back, true);
    SetButtonEnabled(WizardButton::Next, true);
    SetNextCaption(QString::fromLatin1(kNextCaption));
    SetButtonEnabled(WizardButton::Cancel, true);
}

WizardEngine::Frame* WizardEngine::FrameAt(qint32 frame)
{
    return IsFrame(frame) ? &m_frames[static_cast<std::size_t>(frame)] : nullptr;
}

const WizardEngine::Frame* WizardEngine::FrameAt(qint32 frame) const
{
    return IsFrame(frame) ? &m_frames[static_cast<std::size_t>(frame)] : nullptr;
}

void WizardEngine::NotifyViewChanged() const
{
    Call(m_viewChanged);
}

}  // namespace vl::app
