#pragma once

#include "program/ProgramBuild.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;

namespace vl::app {

// The version as the program shows it: major, ".", minor and the revision right after the
// minor, each in plain decimal ("3.15" for 3.1 revision 5).
QString ProgramVersionText(ProgramBuild version = {});

// The start-up window: a picture drawn in code and the version label. Frameless, on top,
// centred on the screen.
class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(ProgramBuild version = {}, QWidget* parent = nullptr);

    QLabel* picSplash = nullptr;
    QLabel* lblVersion = nullptr;

private:
    void Form_Load(ProgramBuild version);
};

// The pause the splash window stays up after the main window has loaded.
inline constexpr int kSplashPauseMs = 3000;

// Start-up with the splash window: show it modeless and repaint it at once, run `loadMain`
// (the main window's loading), wait `pauseMs` with the event loop running, unload the splash.
void ShowSplashWhile(const std::function<void()>& loadMain, int pauseMs = kSplashPauseMs,
                     ProgramBuild version = {});

}  // namespace vl::app
