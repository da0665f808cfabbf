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
    // A termination signal ends the program in every state (frmMain::RequestTermination). One that
    // comes before the main window exists answers the start-up's boxes and closes the window as
    // soon as it is made.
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
    if (terminationRequested) {
        window->RequestTermination();
        return 0;
    }
    window->show();
    return QApplication::exec();
}
