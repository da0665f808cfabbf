#pragma once

namespace vl::app {

// One page frame of the wizard as the engine drives it. A page reaches the run, the engine's
// captions and buttons and its own controls through what it was constructed with.
class WizardPage {
public:
    virtual ~WizardPage() = default;

    // Each time the frame becomes the current page (after Next, Back, Cancel or a refused Next of
    // this page): appends the page title to the caption the engine has just set to the wizard title
    // (frame 0 replaces it) and loads the controls from the run. Never shows or hides a frame and
    // never changes the run's lngCurrentFrame.
    virtual void ArrivalSetUp() = 0;
    // The page's checks and stores. Ends by writing the run's lngCurrentFrame: the next page, or
    // this page's own index after a refusing check has shown its message box.
    virtual void NextStep() = 0;
    // Runs when Back leaves this page, before the engine picks the page to go back to; only a
    // page with something of its own to do on Back overrides it.
    virtual void BackStep() {}
};

}  // namespace vl::app
