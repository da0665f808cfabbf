#pragma once

#include "wizards/WizardCodes.h"
#include "wizards/WizardPage.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace vl::app {

class clsSerialSettings;
class clsWizard;

// The action codes of WZ_Navigate; any other value only runs the page change.
enum WizardAction : qint32 {
    WizardNext = 0,
    WizardBack = 1,
    WizardCancel = 2,
};

enum class WizardButton { Back, Next, Cancel };

inline constexpr const char* kBackCaption = "< Back";
inline constexpr const char* kNextCaption = "Next >";
inline constexpr const char* kStartCaption = "Start >";
inline constexpr const char* kFinishCaption = "Finish";
inline constexpr const char* kCancelCaption = "Cancel";

// The wizard's walk through its twenty page frames, without widgets: the current run, the visited
// flags, what each frame and button shows, and the order of work on Next, Back and Cancel. Each
// frame has a page (its arrival set-up, Next step and optional Back), set by the panel; a frame
// without a page does nothing on arrival or Next. A view follows the frames and buttons through
// the change callback.
//
// At construction frame 0 is the only visible frame, captioned "Please choose a Wizard "; the
// other frames are hidden with empty captions; no run exists, so WZ_Navigate does nothing until
// one is set.
class WizardEngine {
public:
    WizardEngine();
    ~WizardEngine();
    WizardEngine(const WizardEngine&) = delete;
    WizardEngine& operator=(const WizardEngine&) = delete;

    // The current run and the serial timing rules; null until set. A page that keeps the run
    // across a step that can replace it still holds a valid (former) run.
    std::shared_ptr<clsWizard> mobjWizard() const { return m_run; }
    void set_mobjWizard(std::shared_ptr<clsWizard> run) { m_run = std::move(run); }
    std::shared_ptr<clsSerialSettings> mobjSerialSettings() const { return m_serialSettings; }
    void set_mobjSerialSettings(std::shared_ptr<clsSerialSettings> settings)
    {
        m_serialSettings = std::move(settings);
    }
    // A new run and new serial timing rules, as the panel entry makes them. The page that the
    // previous run left shown is hidden, so that only the new run's page will show.
    void StartNewRun();

    // One action on the current run, then the page change to the run's current page; Next on
    // frame 19 runs the finishing step instead and changes no page.
    void WZ_Navigate(qint32 action);

    // Whether frame `frame` lies on the path walked so far; False outside 0..19.
    bool ablnFrameVisited(qint32 frame) const;
    // The operator accepted the PC-subnet warning of the first IP page.
    bool blnSubnetWarningAccepted() const { return m_subnetWarningAccepted; }
    void set_blnSubnetWarningAccepted(bool value) { m_subnetWarningAccepted = value; }

    // The page of `frame`, replacing what was there (at first none); a frame outside 0..19 or a
    // null page is ignored.
    void SetPage(qint32 frame, std::unique_ptr<WizardPage> page);
    WizardPage* Page(qint32 frame) const;

    // The finishing step (WZ_ConfigureFirstVL) that Next on frame 19 runs. While it runs,
    // FinishInProgress() is True: the panel entry then keeps the run as it does for a pending
    // second device.
    void SetFinisher(std::function<void()> finisher) { m_finisher = std::move(finisher); }
    bool FinishInProgress() const { return m_finishing; }

    // The page frames; an index outside 0..19 is ignored (False and empty on reading).
    bool FrameVisible(qint32 frame) const;
    void SetFrameVisible(qint32 frame, bool visible);
    QString FrameCaption(qint32 frame) const;
    void SetFrameCaption(qint32 frame, const QString& caption);

    // The three buttons; only Next's caption ever changes.
    bool ButtonEnabled(WizardButton button) const;
    void SetButtonEnabled(WizardButton button, bool enabled);
    QString NextCaption() const { return m_nextCaption; }
    void SetNextCaption(const QString& caption);

    // The wizard title of a WizardType ("Universal Configuration Wizard - " ...); none for
    // another value.
    static std::optional<QString> WizardTitle(qint32 wizardType);
    // The page title of a frame's group ("Please choose a Wizard ", "Network Configuration "
    // ...); empty outside 0..19.
    static QString PageTitle(qint32 frame);
    // The caption step of an arrival set-up: the page title follows the wizard title already in
    // the caption; on frame 0 it replaces the caption.
    void AppendPageTitle(qint32 frame);

    // The buttons on arrival at frame 0: Back and Cancel disabled, Next enabled as "Start >".
    void SetFirstPageButtons();
    // The buttons once a run is under way (Next step of frame 0): all enabled, Next as "Next >".
    void SetRunningButtons();

    // Called after every change of a frame or a button.
    void SetViewChanged(std::function<void()> changed) { m_viewChanged = std::move(changed); }

private:
    struct Frame {
        bool visible = false;
        QString caption;
        bool visited = false;
    };

    static bool IsFrame(qint32 frame) { return frame >= 0 && frame < kWizardFrameCount; }
    Frame* FrameAt(qint32 frame);
    const Frame* FrameAt(qint32 frame) const;

    void RunNextStep(qint32 oldPage);
    void GoBack(qint32 oldPage);
    void CancelRun();
    void ChangePage(qint32 oldPage);
    void RunFinisher();
    void NotifyViewChanged() const;

    std::shared_ptr<clsWizard> m_run;
    std::shared_ptr<clsSerialSettings> m_serialSettings;
    std::array<Frame, kWizardFrameCount> m_frames{};
    std::array<std::unique_ptr<WizardPage>, kWizardFrameCount> m_pages;
    std::array<bool, 3> m_buttonEnabled{true, true, true};  // by WizardButton
    QString m_nextCaption;
    bool m_subnetWarningAccepted = false;
    bool m_finishing = false;
    std::function<void()> m_finisher;
    std::function<void()> m_viewChanged;
};

}  // namespace vl::app
