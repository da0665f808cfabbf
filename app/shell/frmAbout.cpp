/*
 * Builds the About box and its text lines from a ProgramBuild, and starts the system information
 * tool on request. The tool is a process-wide SysInfoTool held in a function-local static;
 * SetSysInfoTool swaps it, and StartSysInfo falls back to a file test and a detached start for any
 * empty member. The component's build text comes through a DllVersionSource, which DllVersionOf
 * makes from a QPointer-guarded controller. The constructor builds the widgets and layouts, then
 * Form_Load fills the texts before the box is sized and centred.
 */
#include "shell/frmAbout.h"

#include "platform/MsgBox.h"
#include "vl_link/clsEthernetController.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::app {

namespace {

SysInfoTool& installedSysInfoTool()
{
    // Built on first use, so the default tool exists before any SetSysInfoTool call and every
    // About box shares it.
    static SysInfoTool tool;
    return tool;
}

bool defaultFileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

bool defaultStart(const QString& path)
{
    return QProcess::startDetached(path, {});
}

// The box's picture: a small appliance with its link lights, drawn in code.
QPixmap aboutPicture()
{
    // Drawn at 48 by 48 to match picIcon's fixed size; the transparent fill lets the dialog
    // background show around the body.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 50, 90), 2));
    p.setBrush(QColor(40, 110, 170));
    p.drawRoundedRect(QRectF(4, 14, 40, 22), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 230, 120));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(12 + 8 * i, 25), 2.5, 2.5);
    p.setPen(QPen(QColor(20, 50, 90), 2));
    p.drawLine(QPointF(36, 14), QPointF(40, 4));
    return pixmap;
}

QLabel* wrappedLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

QFrame* separator(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

SysInfoTool SetSysInfoTool(SysInfoTool tool)
{
    // The old tool is moved out before the new one is moved in, so the caller gets it back and can
    // reinstall it later.
    SysInfoTool previous = std::move(installedSysInfoTool());
    installedSysInfoTool() = std::move(tool);
    return previous;
}

DllVersionSource DllVersionOf(vl::clsEthernetController* controller)
{
    // The QPointer turns null when the controller is destroyed, so a source called after that
    // returns nullopt instead of calling into a deleted object.
    QPointer<vl::clsEthernetController> guarded(controller);
    return [guarded]() -> std::optional<QString> {
        if (!guarded)
            return std::nullopt;
        return guarded->Get_DllVersion();
    };
}

QString AboutVersionLine(ProgramBuild version)
{
    // The version text is followed by a literal "A", five spaces and the build-date text.
    return QStringLiteral("Version: ") + ProgramVersionText(version) + QStringLiteral("A     ")
         + QString::fromLatin1(kBuildDateText);
}

QString AboutFirmwareLine(ProgramBuild version)
{
    // Only the first digit of the minor number is kept and an "x" appended: major 3, minor 12
    // gives "3.1x".
    return QStringLiteral("For Use With Firmware Release ") + QString::number(version.major)
         + QLatin1Char('.') + QString::number(version.minor).left(1) + QLatin1Char('x');
}

frmAbout::frmAbout(QWidget* owner, DllVersionSource dllVersion, ProgramBuild version)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setModal(true);

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setFixedSize(48, 48);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    // Scaling the label's own font keeps the title in step with the system font size.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblVersion = wrappedLabel(this, "lblVersion");
    lblVersion->setText(QStringLiteral("Build: "));
    lblFirmware = wrappedLabel(this, "lblFirmware");
    lblDllBuildDate = wrappedLabel(this, "lblDllBuildDate");
    lblDescription = wrappedLabel(this, "lblDescription");
    lblDescription->setText(QStringLiteral(
        "Vantelo finds Vexlo network appliances on the local network, reads and edits their "
        "configuration and writes it back into their flash."));
    lblDisclaimer = wrappedLabel(this, "lblDisclaimer");
    lblDisclaimer->setText(QStringLiteral(
        "Warning: this program is protected by copyright law. Reproducing or distributing it, "
        "or any part of it, without authorisation is prohibited and may be prosecuted."));
    Line1_0 = separator(this, "Line1_0");
    Line1_1 = separator(this, "Line1_1");
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));

    auto* text = new QVBoxLayout;
    text->addWidget(lblTitle);
    text->addWidget(lblVersion);
    text->addWidget(lblFirmware);
    text->addWidget(lblDllBuildDate);
    text->addSpacing(6);
    text->addWidget(lblDescription);
    auto* top = new QHBoxLayout;
    top->addWidget(picIcon, 0, Qt::AlignTop);
    top->addSpacing(10);
    top->addLayout(text, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    buttons->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblDisclaimer, 1);
    bottom->addSpacing(10);
    bottom->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Line1_0);
    layout->addLayout(bottom);
    layout->addWidget(Line1_1);
    // SetFixedSize holds the dialog at its layout's size hint and stops resizing; the minimum
    // widths below give the two wrapped labels their line width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    lblDescription->setMinimumWidth(380);
    lblDisclaimer->setMinimumWidth(340);

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    // Form_Load runs before adjustSize, so the final size counts the real texts.
    Form_Load(owner, dllVersion, version);

    adjustSize();
    // Centred on the owner's top-level window frame rather than on the owner widget itself.
    if (owner)
        move(owner->window()->frameGeometry().center() - rect().center());
}

void frmAbout::Form_Load(QWidget* owner, const DllVersionSource& dllVersion, ProgramBuild version)
{
    picIcon->setPixmap(aboutPicture());
    if (owner)
        setWindowIcon(owner->window()->windowIcon());
    setWindowTitle(QStringLiteral("About Vantelo"));
    lblTitle->setText(QStringLiteral("Vexlo Vantelo"));
    lblVersion->setText(AboutVersionLine(version));
    lblFirmware->setText(AboutFirmwareLine(version));
    // A component that cannot answer leaves the label as it was (blank).
    if (dllVersion) {
        if (const std::optional<QString> build = dllVersion())
            lblDllBuildDate->setText(QStringLiteral("Dll Build: ") + *build);
    }
}

void frmAbout::cmdOK_Click()
{
    // QDialog's close goes through its close event, which rejects the dialog, so OK ends exec with
    // the same result as the close box.
    close();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    const SysInfoTool& tool = installedSysInfoTool();
    // An empty member falls back to its default, so a test may replace just one of the two.
    const auto exists = tool.fileExists ? tool.fileExists : defaultFileExists;
    const auto start = tool.start ? tool.start : defaultStart;
    // Only the fixed absolute path is ever started; a relative one would resolve through PATH.
    if (QFileInfo(tool.path).isAbsolute() && exists(tool.path) && start(tool.path))
        return;
    // Reached when the path is relative, is not a regular file, or the start fails; the message is
    // modal and the About box stays open.
    vl::MsgBox(QString::fromLatin1(kSysInfoUnavailableText), vl::vbOKOnly);
}

}  // namespace vl::app
