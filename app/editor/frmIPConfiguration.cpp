/*
 * Edits the connected unit's IP address, subnet mask, gateway and DHCP choice in its Parameter_1
 * record, in a modal dialog opened by ShowIPConfiguration. The constructor builds the controls and
 * Form_Load fills them from the record. m_shown then remembers each control as loaded, so OK
 * checks and writes only what the operator changed. OK runs ValidateAndApply: it clears old red
 * marks, closes as Cancel if the connection is gone, and checks the changed entries, marking
 * refused ones and asking questions the operator may decline. It then writes those entries and
 * tells the host, through its flag, whether the address or mask now differs from what it loaded.
 */
#include "editor/frmIPConfiguration.h"

#include "editor/EthernetAddressing.h"
#include "widgets/EditorControls.h"

#include "common/IsValidIPAddress.h"
#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "program/modGeneral.h"

#include "platform/MsgBox.h"
#include "platform/Twips.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vl::app {

namespace {

// The window's client width as designed; the explanations wrap within it.
constexpr int kDesignWidthTwips = 4155;

// One row of kChoiceFields: the two record values written for one DHCP choice, at the same index
// as that choice's caption and option.
struct DhcpFields {
    qint32 enabled;
    qint32 direction;
};

// lngDHCP_Enabled and lngDHCP_Direction of each choice of optDHCP.
constexpr std::array<DhcpFields, 3> kChoiceFields{{{1, kDhcpWireless}, {1, kDhcpEthernet}, {0, kDhcpNone}}};

// Enabled must be exactly 1 for a DHCP choice; then only kDhcpWireless picks wireless and any
// other direction picks Ethernet, e.g. (1, kDhcpEthernet) gives kEthernetDhcp and (0, anything)
// gives static. Static written back by WriteEntries becomes (0, kDhcpNone), so the old direction
// is not kept.
frmIPConfiguration::Choice ChoiceOfRecord(qint32 dhcpEnabled, qint32 dhcpDirection)
{
    if (dhcpEnabled != 1)
        return frmIPConfiguration::kStaticAddress;
    return dhcpDirection == kDhcpWireless ? frmIPConfiguration::kWirelessDhcp : frmIPConfiguration::kEthernetDhcp;
}

// The gateway value for none: CheckGateway accepts it, and WriteEntries stores it for a gateway
// entry that has no dotted form, such as an empty box.
const QString kNoGateway = QStringLiteral("0.0.0.0");

}  // namespace

frmIPConfiguration::frmIPConfiguration(IPConfigurationHost host, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_host(std::move(host)),
      m_device(Controller())
{
    setObjectName(QStringLiteral("frmIPConfiguration"));
    setModal(true);
    setWindowTitle(QStringLiteral("IP Configuration"));
    if (owner)
        setWindowIcon(owner->window()->windowIcon());
    BuildControls();
    SetTabOrder();
    // Made only after BuildControls, because it needs the controls' pointers; the values become
    // the loaded state only at m_shown.Loaded() in Form_Load.
    m_shown = ControlsAsLoaded({optDHCP[0], optDHCP[1], optDHCP[2], txtIPAddress, txtSubnetMask, txtGateway});
    Form_Load();
    // Fixed only now, once the layout holds every control and the wrap widths are set.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // From here the end of the connection closes the dialog as Cancel; m_device was taken from the
    // host's controller when the dialog was built.
    m_device.CancelOnConnectionEnd(*this);
}

void frmIPConfiguration::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    Label1 = Named(new QLabel(QStringLiteral("If your network supports dynamic host control protocol (DHCP), you may want "
                                             "to have the VL obtain an IP address automatically. "),
                              this),
                   QStringLiteral("Label1"));
    Label2 = Named(new QLabel(QStringLiteral("You will still need to give the VL static IP information in case of failed "
                                             "communication to a DHCP server."),
                              this),
                   QStringLiteral("Label2"));

    const std::array<QString, 3> captions{QStringLiteral("Obtain an IP address from the wireless interface"),
                                          QStringLiteral("Obtain an IP address from the Ethernet interface"),
                                          QStringLiteral("Use static IP address")};
    auto* choices = new QButtonGroup(this);
    // The wrap width starts at the designed client width in pixels less the layout's side margins,
    // and the loop below raises it to any radio caption that is wider.
    int widest = TwipsToPixels(kDesignWidthTwips) - layout->contentsMargins().left() - layout->contentsMargins().right();
    for (std::size_t k = 0; k < optDHCP.size(); ++k) {
        optDHCP[k] = Named(new QRadioButton(captions[k], this), QStringLiteral("optDHCP_%1").arg(k));
        choices->addButton(optDHCP[k], static_cast<int>(k));
        widest = std::max(widest, optDHCP[k]->sizeHint().width());
    }

    // The explanations wrap at the width of the widest choice, or of the designed window.
    for (QLabel* label : {Label1, Label2}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFixedWidth(widest);
        layout->addWidget(label);
    }
    for (QRadioButton* option : optDHCP)
        layout->addWidget(option);

    const auto row = [this](const char* caption, const char* labelName, const char* boxName, const char* tip,
                            QLabel*& label, QLineEdit*& box) {
        label = Named(new QLabel(QString::fromLatin1(caption), this), QString::fromLatin1(labelName));
        box = Named(new QLineEdit(this), QString::fromLatin1(boxName));
        box->setToolTip(QString::fromLatin1(tip));
        AcceptLatin1Only(box, 32767);
        label->setBuddy(box);
    };
    row("IP Address:", "lblIPAddress", "txtIPAddress", "Sets the IP address.", lblIPAddress, txtIPAddress);
    row("Subnet Mask:", "lblSubnetMask", "txtSubnetMask", "Sets the subnet mask.", lblSubnetMask, txtSubnetMask);
    row("Gateway:", "lblGateway", "txtGateway", "Sets the gateway address.", lblGateway, txtGateway);
    auto* grid = new QGridLayout;
    const std::array<std::pair<QLabel*, QLineEdit*>, 3> rows{
        {{lblIPAddress, txtIPAddress}, {lblSubnetMask, txtSubnetMask}, {lblGateway, txtGateway}}};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(rows[static_cast<std::size_t>(r)].first, r, 0);
        grid->addWidget(rows[static_cast<std::size_t>(r)].second, r, 1);
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    WC_cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("WC_cmdOK"));
    WC_cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("WC_cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(WC_cmdOK);
    buttons->addWidget(WC_cmdCancel);
    layout->addLayout(buttons);

    connect(WC_cmdOK, &QPushButton::clicked, this, [this] { WC_cmdOK_Click(); });
    connect(WC_cmdCancel, &QPushButton::clicked, this, [this] { WC_cmdCancel_Click(); });
}

void frmIPConfiguration::SetTabOrder()
{
    const std::array<QWidget*, 8> order{optDHCP[0], optDHCP[1], optDHCP[2], txtIPAddress,
                                        txtSubnetMask, txtGateway, WC_cmdOK, WC_cmdCancel};
    // Links the pairs (0,1), (1,2) … (6,7), so Tab runs through the three choices, the three boxes
    // and then the buttons.
    for (std::size_t k = 1; k < order.size(); ++k)
        setTabOrder(order[k - 1], order[k]);
}

void frmIPConfiguration::Form_Load()
{
    clsEthernetController* vl = Controller();
    // Without a controller or a record the boxes stay empty and static is selected.
    const auto par = vl ? vl->Parameter_1() : nullptr;
    const HeldRecordsLook look(vl);
    if (par) {
        txtIPAddress->setText(par->strIP_Address());
        txtSubnetMask->setText(par->strSubnet_Mask());
        txtGateway->setText(par->strGateway());
    }
    // Firmware below kDhcpBuildLevel gets no DHCP choice: both DHCP options are disabled and
    // static is shown, whatever the record holds, so the selection cannot change and WriteEntries
    // leaves the DHCP fields alone.
    const bool dhcpKnown = ProgramConnectionGlobals().glngFirmwareBuildLevel >= kDhcpBuildLevel;
    optDHCP[kWirelessDhcp]->setEnabled(dhcpKnown);
    optDHCP[kEthernetDhcp]->setEnabled(dhcpKnown);
    Choice choice = kStaticAddress;
    if (dhcpKnown && par)
        choice = ChoiceOfRecord(par->lngDHCP_Enabled(), par->lngDHCP_Direction());
    optDHCP[static_cast<std::size_t>(choice)]->setChecked(true);
    // Taken after the texts and the option are set, so Changed compares against exactly these
    // values.
    m_shown.Loaded();
}

void frmIPConfiguration::WC_cmdOK_Click()
{
    // False keeps the window open after a refused entry or a declined question, or follows a
    // Cancel already done by CancelIfNotConnected.
    if (ValidateAndApply())
        accept();
}

void frmIPConfiguration::WC_cmdCancel_Click() { reject(); }

void frmIPConfiguration::keyPressEvent(QKeyEvent* event)
{
    // There is no cancel button: Escape leaves the window open.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Every other key keeps QDialog's own handling.
    QDialog::keyPressEvent(event);
}

bool frmIPConfiguration::ValidateAndApply()
{
    // Clears marks left by an earlier refused OK, so only this attempt's refusals show red.
    for (QLabel* label : {lblIPAddress, lblSubnetMask, lblGateway})
        MarkFieldRefused(label, false);
    // The entries were loaded in another connection, or in none: the window closes as Cancel.
    if (m_device.CancelIfNotConnected(*this))
        return false;

    // When the unit's Ethernet settings are not editable, nothing is checked or written, yet OK
    // still succeeds and the host is still told of a changed address.
    if (EthernetSettingsEditable(Controller())) {
        // The address with its mask, and the gateway: each checked (and asked about) only once the
        // operator changed it; as loaded, the unit's own passes.
        bool refused = false;
        // CheckAddress returns True with `refused` set for a malformed pair, so the gateway is
        // still checked and one message covers both; False means the operator declined a question,
        // and the window stays open with no message.
        if (m_shown.Changed({txtIPAddress, txtSubnetMask}) && !CheckAddress(refused))
            return false;
        if (m_shown.Changed({txtGateway}) && !CheckGateway()) {
            MarkFieldRefused(lblGateway, true);
            refused = true;
        }
        if (refused) {
            ShowDataEntryError(QString::fromLatin1(kFieldsInRedSetImproperlyText));
            return false;
        }
        // The questions ran the event loop: the connection may have ended, or another one begun,
        // before the answer came; the window then closes as Cancel.
        if (m_device.CancelIfNotConnected(*this))
            return false;
        for (QLabel* label : {lblIPAddress, lblSubnetMask, lblGateway})
            MarkFieldRefused(label, false);
        WriteEntries();
    }
    NoteChangedAddress();
    return true;
}

bool frmIPConfiguration::CheckAddress(bool& refused) const
{
    // Both entries are reduced to their dotted form first, and the comparison with the host's
    // address below uses that form.
    const auto address = CanonicalDottedQuad(txtIPAddress->text());
    const auto mask = CanonicalDottedQuad(txtSubnetMask->text());
    if (!address || !mask || !IsValidHostAddress(*address, *mask)) {
        // A bad mask makes the address unusable, so the address is what is marked.
        MarkFieldRefused(lblIPAddress, true);
        refused = true;
        return true;
    }
    const auto info = Controller()->GeneralInformation();
    const QString hostIP = info ? info->strHostIP() : QString();
    const QString hostMask = info ? info->strHostSubnetMask() : QString();
    // The subnet question is asked only while the glngShowIPAddressMessage option is nonzero;
    // without GeneralInformation, empty host values are passed on.
    if (!IsSameSubnet(*address, *mask, hostIP, hostMask) && ProgramState().options.glngShowIPAddressMessage != 0 &&
        MsgBox(QString::fromLatin1(kSubnetMismatchText), vbYesNo) != vbYes)
        return false;
    // Choosing the host's own address is always asked about; any answer but Yes keeps the window
    // open.
    if (*address == hostIP && MsgBox(QString::fromLatin1(kHostAddressChosenText), vbYesNo) != vbYes)
        return false;
    return true;
}

bool frmIPConfiguration::CheckGateway() const
{
    const QString text = txtGateway->text();
    if (text.isEmpty())
        return true;
    const auto gateway = CanonicalDottedQuad(text);
    if (!gateway)
        return false;
    return *gateway == kNoGateway || IsValidHostAddress(*gateway, QString());
}

void frmIPConfiguration::WriteEntries() const
{
    const auto par = Controller()->Parameter_1();
    // With no record nothing is written, yet ValidateAndApply still reports success.
    if (!par)
        return;
    // Only checked entries get here; the record keeps each in its plain form, and no gateway
    // as 0.0.0.0, which is what an empty one is stored as.
    if (m_shown.Changed({txtIPAddress}))
        par->set_strIP_Address(CanonicalDottedQuad(txtIPAddress->text()).value_or(QString()));
    if (m_shown.Changed({txtSubnetMask}))
        par->set_strSubnet_Mask(CanonicalDottedQuad(txtSubnetMask->text()).value_or(QString()));
    if (m_shown.Changed({txtGateway}))
        par->set_strGateway(CanonicalDottedQuad(txtGateway->text()).value_or(kNoGateway));
    // The DHCP fields are rewritten only when the selection differs from the loaded one; the loop
    // writes the pair of the checked option, e.g. the Ethernet choice writes (1, kDhcpEthernet).
    if (!m_shown.Changed({optDHCP[0], optDHCP[1], optDHCP[2]}))
        return;
    for (std::size_t k = 0; k < optDHCP.size(); ++k) {
        if (!optDHCP[k]->isChecked())
            continue;
        par->set_lngDHCP_Enabled(kChoiceFields[k].enabled);
        par->set_lngDHCP_Direction(kChoiceFields[k].direction);
    }
}

void frmIPConfiguration::NoteChangedAddress() const
{
    const clsEthernetController* vl = Controller();
    // Acts only while connected and only when the host passed a flag; here the flag is only ever
    // set, never cleared.
    if (!vl || vl->ConnectionState() != vlConnected || !m_host.blnIPSettingsChanged)
        return;
    const auto par = vl->Parameter_1();
    if (!par)
        return;
    // Compares the record, possibly just written, with the address and mask the host loaded; a
    // changed gateway or DHCP choice alone does not set the flag.
    if (par->strIP_Address() != m_host.strLoadedIPAddress || par->strSubnet_Mask() != m_host.strLoadedSubnetMask)
        *m_host.blnIPSettingsChanged = true;
}

clsEthernetController* frmIPConfiguration::Controller() const
{
    // Calls the host's callback on each use, so each step sees the controller current at that
    // moment; null when the host gave no callback.
    return m_host.controller ? m_host.controller() : nullptr;
}

void ShowIPConfiguration(IPConfigurationHost host, QWidget* owner)
{
    // Modal and on the stack; the result of exec() is dropped, so the caller learns of changes
    // only through the record and the host's flag.
    frmIPConfiguration dialog(std::move(host), owner);
    dialog.exec();
}

}  // namespace vl::app
