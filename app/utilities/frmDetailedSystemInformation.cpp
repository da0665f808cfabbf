/*
 * Builds and fills the modal "System Details" window. BuildControls lays out two frames of
 * read-only labelled boxes, driven by the Field tables, plus a summary frame of five feature
 * labels and an OK button. Form_Load then fills everything once through ShowSystemDetails.
 * Building has to come first, because loading writes into the widgets it creates. Only the up-time
 * request runs under the busy pointer. The window is checked for survival after that request
 * before anything else is written.
 */
#include "utilities/frmDetailedSystemInformation.h"

#include "program/DeviceBinding.h"

#include "utilities/SystemDetailsTexts.h"
#include "widgets/EditorControls.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace vl::app {

namespace {

using Form = frmDetailedSystemInformation;

// One labelled box of a frame: the label's index in lbl, its caption, the box and its tool tip.
struct Field {
    int label;
    const char* caption;
    // A pointer to a form member, so that one table can fill whichever of the form's boxes a row
    // names, through this->*field.box.
    QLineEdit* Form::*box;
    const char* name;
    const char* toolTip;
};

// The label indices here (0 and 6) and in kCardFields (1 to 5) use each of lbl's seven slots
// exactly once. A new row needs a free index below 7, because lbl is indexed without a check.
const Field kControllerFields[] = {
    {0, "Firmware Version:", &Form::txtFirmwareVersion, "txtFirmwareVersion",
     "Displays the firmware version of the VL you are connected to."},
    {6, "System Up Time:", &Form::txtSystemUpTime, "txtSystemUpTime",
     "Displays the amount of time that has elapsed since the last time the VL was rebooted."},
};

const Field kCardFields[] = {
    {1, "Primary Version:", &Form::txtPrimaryVersion, "txtPrimaryVersion",
     "Displays the primary firmware version of the VL's PC card."},
    {2, "NIC Version:", &Form::txtNICVersion, "txtNICVersion", "Displays the NIC firmware version of the VL's PC card."},
    {3, "Station Version:", &Form::txtStationVersion, "txtStationVersion",
     "Displays the station firmware version of the VL's PC card."},
    {4, "WEP Support:", &Form::txtWEPSupport, "txtWEPSupport", "Displays the encryption capabilities of the VL's PC card."},
    {5, "Channel Support:", &Form::txtChannelSupport, "txtChannelSupport",
     "Displays the channels that are supported by the VL's PC card."},
};

// The hourglass while the device is asked, put back however the wait ends.
class BusyPointer {
public:
    // The override cursor is pushed here and popped in the destructor, so it is restored whether
    // the query returns or throws.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// Only the up-time request is made under the busy pointer; the other fields are read from the
// controller's records.
QString AskSystemTimer(clsEthernetController& vl)
{
    const BusyPointer busy;
    return vl.Get_SystemTimer();
}

}  // namespace

frmDetailedSystemInformation::frmDetailedSystemInformation(clsEthernetController* gobjVL, qint32 glngFirmwareBuildLevel,
                                                           QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_gobjVL(gobjVL), m_glngFirmwareBuildLevel(glngFirmwareBuildLevel)
{
    setObjectName(QStringLiteral("frmDetailedSystemInformation"));
    setModal(true);
    setWindowTitle(QStringLiteral("System Details"));
    BuildControls();
    Form_Load(owner);
    // Fixes the window at its layout's size hint, so the user cannot resize it. layout() is the
    // vertical layout that BuildControls installs on the dialog.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void frmDetailedSystemInformation::BuildControls()
{
    // Stores each group box in Frame1 at its index and names it "Frame1_<index>", so frames 0, 1
    // and 2 must each be made once.
    const auto frame = [this](int index, const char* caption) {
        Frame1[static_cast<std::size_t>(index)] =
            Named(new QGroupBox(QString::fromLatin1(caption), this), QStringLiteral("Frame1_%1").arg(index));
        return Frame1[static_cast<std::size_t>(index)];
    };
    // A frame's labelled boxes, one row each: read-only, so their text can still be selected.
    const auto fields = [this](QGroupBox* group, const auto& rows) {
        auto* grid = new QGridLayout(group);
        int row = 0;
        for (const Field& field : rows) {
            // A reference into lbl, so the new label lands in the form's array at the row's index.
            QLabel*& label = lbl[static_cast<std::size_t>(field.label)];
            label = Named(new QLabel(QString::fromLatin1(field.caption), group), QStringLiteral("lbl_%1").arg(field.label));
            QLineEdit* box = this->*field.box = Named(new QLineEdit(group), QString::fromLatin1(field.name));
            box->setReadOnly(true);
            box->setToolTip(QString::fromLatin1(field.toolTip));
            label->setBuddy(box);
            grid->addWidget(label, row, 0);
            grid->addWidget(box, row, 1);
            ++row;
        }
        grid->setColumnStretch(1, 1);
        return grid;
    };

    QGridLayout* controllerGrid = fields(frame(0, "Ethernet Controller"), kControllerFields);
    QGridLayout* cardGrid = fields(frame(1, "PC Card "), kCardFields);
    QGroupBox* summary = frame(2, "Summary of new 'Static' values");

    // The up-time box's format, under the box.
    Label1 = Named(new QLabel(QStringLiteral("DDD:HH:MM:SS"), Frame1[0]), QStringLiteral("Label1"));
    // rowCount() is read after the field rows. The controller grid has 2 rows, so Label1 goes into
    // row 2, column 1, under the up-time box. The stretch then goes on the empty row 3 and keeps
    // the rows at the top. For the card grid's 5 rows the stretch row is 5.
    controllerGrid->addWidget(Label1, controllerGrid->rowCount(), 1);
    controllerGrid->setRowStretch(controllerGrid->rowCount(), 1);
    cardGrid->setRowStretch(cardGrid->rowCount(), 1);

    auto* featureColumn = new QVBoxLayout(summary);
    std::array<QLabel*, 5> features{};
    for (std::size_t k = 0; k < features.size(); ++k) {
        // Object names come from SystemFeatures() in index order; FeatureLabels and
        // ShowSystemDetails pair the labels with the same entries.
        features[k] = Named(new QLabel(summary), QString::fromLatin1(SystemFeatures()[k].control));
        // Two blanks after "Enabled" keep the dashes under each other: the text is shown as it is.
        features[k]->setTextFormat(Qt::PlainText);
        featureColumn->addWidget(features[k]);
    }
    // This order must match SystemFeatures(), because ShowSystemDetails writes
    // SystemFeatures()[k]'s text into FeatureLabels()[k].
    txtDisableFlowThru = features[0];
    txtBarGraph = features[1];
    txtFilterDHCPBCAST = features[2];
    txtFile_ZN_Broadcast = features[3];
    lblAuto_LT_Reporting = features[4];
    // The window keeps one width whatever the lines say: room for the longest with some to spare.
    const QMargins margins = featureColumn->contentsMargins();
    // The minimum width is the column's left and right margins plus the sample line's pixel width
    // in the summary's own font.
    summary->setMinimumWidth(margins.left() + margins.right() +
                             summary->fontMetrics().horizontalAdvance(
                                 QStringLiteral("Disabled - Auto Link Test Reporting (i.e., via the ENET interface) [99]")));

    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("cmdOK"));
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    // Both frames share the top row side by side, the summary spans below, and the stretch pushes
    // OK to the right edge.
    auto* top = new QHBoxLayout;
    top->addWidget(Frame1[0]);
    top->addWidget(Frame1[1]);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(summary);
    layout->addLayout(buttons);
}

// The icon is borrowed from the owner's top-level window. A null owner leaves the default icon.
void frmDetailedSystemInformation::Form_Load(QWidget* owner)
{
    if (owner)
        setWindowIcon(owner->window()->windowIcon());
    cmdOK->setFocus();
    ShowSystemDetails();
}

void frmDetailedSystemInformation::ShowSystemDetails()
{
    // Without a controller the method stops before any field is written, so every box and label
    // keeps its empty text.
    if (!m_gobjVL)
        return;
    // The shared_ptr keeps this records object alive for the five reads, even if the controller
    // swaps in another one.
    if (const std::shared_ptr<clsGeneralInformation> info = m_gobjVL->GeneralInformation()) {
        txtFirmwareVersion->setText(info->strFirmware_Version());
        txtPrimaryVersion->setText(info->strPrimaryCardFirmwareVersion());
        txtNICVersion->setText(info->strNICFirmwareVersion());
        txtStationVersion->setText(info->strStationCardFirmwareVersion());
        txtWEPSupport->setText(WEPSupportText(info->lngEncryption_Capability()));
    }
    // The QPointer turns null if the dialog is deleted during the query, and is checked before any
    // member is touched again.
    const QPointer<frmDetailedSystemInformation> self(this);
    const DeviceBinding asked(m_gobjVL);
    const QString counter = AskSystemTimer(*m_gobjVL);
    // The window or the controller may have gone while the device was asked, or the connection
    // ended or was replaced: nothing of another connection is shown beside what was read.
    if (!self || !m_gobjVL || asked.Changed())
        return;
    txtSystemUpTime->setText(FormatSystemUpTime(counter));
    // A fresh object may have replaced the general information during the query.
    if (const std::shared_ptr<clsGeneralInformation> info = m_gobjVL->GeneralInformation())
        txtChannelSupport->setText(DescribeChannelSupport(info->lngChannelList()));

    // With no parameter record the five feature labels keep their empty text; the fields above are
    // already filled.
    const std::shared_ptr<clsParameter_1> parameters = m_gobjVL->Parameter_1();
    if (!parameters)
        return;
    const std::array<QLabel*, 5> labels = FeatureLabels();
    for (std::size_t k = 0; k < labels.size(); ++k)
        labels[k]->setText(FeatureText(SystemFeatures()[k], parameters->lngPower_Management(), m_glngFirmwareBuildLevel,
                                       parameters->strPartner_Mac_Address()));
}

// accept() closes the modal dialog with the Accepted result.
void frmDetailedSystemInformation::cmdOK_Click() { accept(); }

std::array<QLabel*, 5> frmDetailedSystemInformation::FeatureLabels() const
{
    return {txtDisableFlowThru, txtBarGraph, txtFilterDHCPBCAST, txtFile_ZN_Broadcast, lblAuto_LT_Reporting};
}

}  // namespace vl::app
