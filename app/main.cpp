#include "shell/AppState.h"
#include "shell/CommandLine.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"

#include "platform/TerminationRequest.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!vl::app::MainStartUpSteps(vl::app::CommandLineText(QApplication::arguments())))
        return 0;
    std::unique_ptr<vl::app::frmMain> window;
    const auto loadMain = [&window] { window = std::make_unique<vl::app::frmMain>(); };
    if (vl::app::ProgramState().switches.gblnNoSplash)
        loadMain();
    else
        vl::app::ShowSplashWhile(loadMain);
    // A termination signal closes the window as the operator would, with its question and saves.
    vl::OnTerminationRequest([&window] {
        if (window)
            window->close();
    });
    window->show();
    return QApplication::exec();
}
