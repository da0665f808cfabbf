#include "program/AppState.h"
#include "program/CommandLine.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"

#include "platform/ButtonEnterKey.h"
#include "platform/MsgBox.h"
#include "platform/TerminationRequest.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    vl::ButtonEnterKey::Install();
    // SIGTERM, SIGINT and SIGHUP end the program in every state (frmMain::RequestTermination). One
    // that comes before the main window exists answers the start-up's boxes and closes the window
    // as soon as it is made.
    std::unique_ptr<vl::app::frmMain> window;
    bool terminationRequested = false;
    vl::OnTerminationRequest([&window, &terminationRequested] {
        terminationRequested = true;
        vl::SetMsgBoxesAnsweredWithoutWriting(true);
        if (window)
            window->RequestTermination();
    });
    if (!vl::app::MainStartUpSteps(vl::app::CommandLineText(QApplication::arguments())))
        return 0;
    const auto loadMain = [&window] { window = std::make_unique<vl::app::frmMain>(); };
    if (vl::app::ProgramState().switches.gblnNoSplash)
        loadMain();
    else
        vl::app::ShowSplashWhile(loadMain);
    // The program's one way to end (ProgramTermination.h) ends the loop; the last window does not.
    vl::app::ProgramTermination& end = window->Termination();
    QObject::connect(&end, &vl::app::ProgramTermination::Ended, &app, &QCoreApplication::quit);
    // A signal during the splash may have met the window before its close could run (the splash
    // ended first, or the close was put off): the end's checks then close it, with its saves, in
    // the event loop.
    if (terminationRequested)
        window->RequestTermination();
    else
        window->show();
    return end.HasEnded() ? 0 : QApplication::exec();
}
