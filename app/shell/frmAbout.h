#pragma once

#include "shell/frmSplash.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QFrame;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// The one system information tool the About box may start, by its fixed absolute path.
inline constexpr const char* kSysInfoToolPath = "/usr/bin/hardinfo";
inline constexpr const char* kSysInfoUnavailableText = "System Information Is Unavailable At This Time";
inline constexpr const char* kBuildDateText = "May 27, 2004";

// How the About box reaches the system information tool. Tests replace it; the default looks
// for kSysInfoToolPath and starts it detached.
struct SysInfoTool {
    QString path = QString::fromLatin1(kSysInfoToolPath);
    std::function<bool(const QString& path)> fileExists;  // empty: QFileInfo's regular-file test
    std::function<bool(const QString& path)> start;       // empty: QProcess::startDetached
};
// Installs `tool` for every About box; returns the one installed before.
SysInfoTool SetSysInfoTool(SysInfoTool tool);

// The component's build text; nullopt when the component cannot answer.
using DllVersionSource = std::function<std::optional<QString>()>;
// The build text of `controller`; nullopt once it is gone (or when it is null).
DllVersionSource DllVersionOf(vl::clsEthernetController* controller);

// The About box: the program's name, version and build date, the firmware release it is made
// for and the component's build text. Modal, centred on its owner, with the owner's icon, no
// minimise or maximise button and no task-bar entry.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner, DllVersionSource dllVersion, ProgramBuild version = {});

    // Starts the system information tool; when it is missing or does not start, shows
    // "System Information Is Unavailable At This Time". The box stays open either way.
    void StartSysInfo();

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblFirmware = nullptr;
    QLabel* lblDllBuildDate = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QFrame* Line1_0 = nullptr;
    QFrame* Line1_1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

private:
    void Form_Load(QWidget* owner, const DllVersionSource& dllVersion, ProgramBuild version);
    void cmdOK_Click();
    void cmdSysInfo_Click();
};

// The label texts of the box.
QString AboutVersionLine(ProgramBuild version);
QString AboutFirmwareLine(ProgramBuild version);

}  // namespace vl::app
