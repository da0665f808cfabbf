/*
 * Builds and runs the Ethernet panel: one group shows the device's name, MAC, address type, IP
 * address, mask and gateway with a button to the IP configuration window, and the other chooses
 * between an ARP search and a typed default route MAC. VL_LoadSettings fills the boxes from the
 * controller's Parameter_1 and boot block only while EthernetSettingsEditable allows,
 * VL_LeavePanel locks and empties them, and VL_ApplySettings checks and writes back only the
 * groups m_shown reports changed, and only while m_loaded still matches the controller. Typing in
 * the default MAC box goes from eventFilter to DefaultMacKeyPress, through
 * VL_txtDefaultMACAddress_KeyPress, into the box and then to the change handler, which re-places
 * the colons. mblnMacKeyTyped carries word of a typed key between them, so text set by code is not
 * reformatted.
 */
#include "editor/EthernetPanel.h"

#include "editor/EthernetAddressing.h"
#include "editor/frmIPConfiguration.h"
#include "program/ConnectionFlow.h"
#include "program/modGeneral.h"
#include "widgets/EditorControls.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace vl::app {

namespace {

// Key codes the key-press procedure works in: the ASCII backspace and carriage return.
constexpr int kBackspace = 8;
constexpr int kEnter = 13;

// The checkbox caption swaps between these two as it is ticked (ARP search) or unticked (default
// address typed in).
const char* const kSearchWithArpCaption = "Automatically search for unknown Ethernet Addresses (ARP)";
const char* const kEnterDefaultRouteCaption = "Enter a default Ethernet MAC Address for unknown routes";

// A complete address less its last pair: five pairs and the separator after them.
constexpr int kMacWithoutLastPair = 15;

// A default route must name one station: a well-formed address that is neither all zeros nor the
// broadcast address, whatever the case of its digits.
bool AcceptableDefaultRoute(const QString& mac)
{
    // Uppercased only for the two comparisons, so "ff:ff:ff:ff:ff:ff" is refused like
    // "FF:FF:FF:FF:FF:FF"; the validity check sees the text as typed.
    const QString upper = mac.toUpper();
    return IsValidMACAddress(mac) && upper != QLatin1String("00:00:00:00:00:00") &&
           upper != QLatin1String("FF:FF:FF:FF:FF:FF");
}

QLabel* PlainLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = Named(new QLabel(parent), name);
    // Plain text format, so a caption is shown as written and never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// A box the operator reads but never types into: locked, and reached by clicking only.
QLineEdit* DisplayBox(const QString& name, const QString& tip, QWidget* parent)
{
    auto* box = Named(new QLineEdit(parent), name);
    box->setToolTip(tip);
    box->setFocusPolicy(Qt::ClickFocus);
    SetTextBoxLocked(box, true);
    return box;
}

}  // namespace

EthernetPanel::EthernetPanel(EthernetPanelHost host, QWidget* parent) : QWidget(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("EthernetPanel"));
    BuildControls();
    SetTabOrder();
    // Records the state of the three boxes the operator can change; VL_ApplySettings asks it which
    // of them differ, and VL_LoadSettings calls Loaded on it after each load.
    m_shown = ControlsAsLoaded({VL_txtVLName, VL_chkUseDefaultRouteMac, VL_txtDefaultMACAddress});
}

void EthernetPanel::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* addressing = Named(new QGroupBox(QStringLiteral("Ethernet Configuration"), this), QStringLiteral("VL_frmAddressing"));
    auto* grid = new QGridLayout(addressing);
    // Column 1, the boxes, takes any extra width.
    grid->setColumnStretch(1, 1);

    VL_lblVLName = PlainLabel(QStringLiteral("Controller Name:"), QStringLiteral("VL_lblVLName"), addressing);
    VL_txtVLName = Named(new QLineEdit(addressing), QStringLiteral("VL_txtVLName"));
    VL_txtVLName->setToolTip(QStringLiteral("Displays/sets the name of the VL."));
    // The name box takes record text up to kNameLength and stays locked until a device is loaded.
    AcceptRecordText(VL_txtVLName, kNameLength);
    SetTextBoxLocked(VL_txtVLName, true);
    VL_lblVLName->setBuddy(VL_txtVLName);

    VL_lblMACAddress = PlainLabel(QStringLiteral("MAC Address:"), QStringLiteral("VL_lblMACAddress"), addressing);
    VL_txtMACAddress = DisplayBox(QStringLiteral("VL_txtMACAddress"), QStringLiteral("Displays the MAC Address of the VL."), addressing);

    const std::array<const char*, 4> captions{"IP Configuration:", "Static IP Address:", "Subnet Mask:", "Gateway:"};
    // Captions go by index with VL_lbl: caption 0 heads the address type row, 1 to 3 the address,
    // mask and gateway rows, as paired in rows below.
    for (std::size_t k = 0; k < VL_lbl.size(); ++k)
        VL_lbl[k] = PlainLabel(QString::fromLatin1(captions[k]), QStringLiteral("VL_lbl_%1").arg(k), addressing);
    VL_txtIPAddressType = DisplayBox(QStringLiteral("VL_txtIPAddressType"), QStringLiteral("Displays the IP address type."), addressing);
    VL_txtIPAddress = DisplayBox(QStringLiteral("VL_txtIPAddress"), QStringLiteral("Displays the IP address of the VL."), addressing);
    VL_txtSubnetMask = DisplayBox(QStringLiteral("VL_txtSubnetMask"), QStringLiteral("Displays the subnet mask of the VL."), addressing);
    VL_txtGateway = DisplayBox(QStringLiteral("VL_txtGateway"), QStringLiteral("Displays the gateway of the VL."), addressing);

    VL_cmdChangeIPInformation = Named(new QPushButton(QStringLiteral("Change IP Information"), addressing),
                                      QStringLiteral("VL_cmdChangeIPInformation"));
    VL_cmdChangeIPInformation->setToolTip(QStringLiteral("Shows the dialog box used to change the IP information."));
    // Enabled only by a successful load, and disabled again on leave.
    VL_cmdChangeIPInformation->setEnabled(false);

    const std::array<std::pair<QLabel*, QLineEdit*>, 6> rows{{{VL_lblVLName, VL_txtVLName},
                                                              {VL_lblMACAddress, VL_txtMACAddress},
                                                              {VL_lbl[0], VL_txtIPAddressType},
                                                              {VL_lbl[1], VL_txtIPAddress},
                                                              {VL_lbl[2], VL_txtSubnetMask},
                                                              {VL_lbl[3], VL_txtGateway}}};
    // Each pair takes one grid row, label in column 0 and box in column 1; the button row comes
    // after the six, at row 6.
    int row = 0;
    for (const auto& [label, box] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    auto* button = new QHBoxLayout;
    button->addStretch();
    button->addWidget(VL_cmdChangeIPInformation);
    grid->addLayout(button, row, 0, 1, 2);
    layout->addWidget(addressing);

    auto* route = Named(new QGroupBox(this), QStringLiteral("VL_frmDefaultRoute"));
    auto* routeGrid = new QGridLayout(route);
    routeGrid->setColumnStretch(1, 1);
    VL_chkUseDefaultRouteMac = Named(new QCheckBox(QString::fromLatin1(kSearchWithArpCaption), route),
                                     QStringLiteral("VL_chkUseDefaultRouteMac"));
    VL_chkUseDefaultRouteMac->setToolTip(
        QStringLiteral("Allows you to choose whether the VL will use a default MAC address for all unknown packets on the "
                       "wireless network or will automatically search (ARP)."));
    // Starts ticked (ARP search) and disabled; VL_LoadSettings sets the stored choice and enables
    // it by build level.
    VL_chkUseDefaultRouteMac->setChecked(true);
    VL_chkUseDefaultRouteMac->setEnabled(false);
    VL_lblDefaultAddress = PlainLabel(QStringLiteral("Default Address:"), QStringLiteral("VL_lblDefaultAddress"), route);
    VL_txtDefaultMACAddress = Named(new QLineEdit(route), QStringLiteral("VL_txtDefaultMACAddress"));
    VL_txtDefaultMACAddress->setToolTip(QStringLiteral(
        "Displays/sets the MAC address of the router you would like all unknown wireless packets to be forwarded to."));
    AcceptLatin1Only(VL_txtDefaultMACAddress, kMacAddressLength);
    SetTextBoxLocked(VL_txtDefaultMACAddress, true);
    // Click focus while locked; the checkbox handler gives the box strong focus when it is
    // unticked.
    VL_txtDefaultMACAddress->setFocusPolicy(Qt::ClickFocus);
    VL_lblDefaultAddress->setBuddy(VL_txtDefaultMACAddress);
    routeGrid->addWidget(VL_chkUseDefaultRouteMac, 0, 0, 1, 2);
    routeGrid->addWidget(VL_lblDefaultAddress, 1, 0);
    routeGrid->addWidget(VL_txtDefaultMACAddress, 1, 1);
    layout->addWidget(route);
    layout->addStretch(1);

    // The filter catches double-clicks on both boxes and key presses on the default MAC box
    // (eventFilter).
    for (QLineEdit* box : {VL_txtVLName, VL_txtDefaultMACAddress})
        box->installEventFilter(this);
    // After the Latin-1 filter, which keeps track of the accepted text on the same signal.
    connect(VL_txtDefaultMACAddress, &QLineEdit::textChanged, this, [this] { VL_txtDefaultMACAddress_Change(); });
    // toggled fires only on a real change of state; SetUseArp covers the case where the state
    // stays the same.
    connect(VL_chkUseDefaultRouteMac, &QCheckBox::toggled, this, [this] { VL_chkUseDefaultRouteMac_Click(); });
    connect(VL_cmdChangeIPInformation, &QPushButton::clicked, this, [this] { VL_cmdChangeIPInformation_Click(); });
}

void EthernetPanel::SetTabOrder()
{
    const std::array<QWidget*, 4> order{VL_txtVLName, VL_cmdChangeIPInformation, VL_chkUseDefaultRouteMac,
                                        VL_txtDefaultMACAddress};
    // Chains the four widgets pairwise: name, button, checkbox, default MAC box.
    for (std::size_t k = 1; k < order.size(); ++k)
        setTabOrder(order[k - 1], order[k]);
}

// Null when the host gave no controller callback; callers check for that directly or through Gate.
clsEthernetController* EthernetPanel::Controller() const { return m_host.controller ? m_host.controller() : nullptr; }

bool EthernetPanel::Gate() const { return EthernetSettingsEditable(Controller()); }

void EthernetPanel::VL_LoadSettings()
{
    // Bound first, even when the gate refuses, so VL_ApplySettings can tell the boxes were loaded
    // in another connection or in none.
    m_loaded = DeviceBinding(Controller());
    if (!Gate()) {
        ShowNoDevice();
        return;
    }
    clsEthernetController* vl = Controller();
    const auto par = vl->Parameter_1();
    const auto boot = vl->Boot_Block();
    // Past the gate but without records: the boxes keep what they held.
    if (!par || !boot)
        return;
    const HeldRecordsLook look(vl);
    SetTextBoxLocked(VL_txtVLName, false);
    VL_txtVLName->setText(par->strVL_Name());
    VL_txtIPAddress->setText(par->strIP_Address());
    VL_txtSubnetMask->setText(par->strSubnet_Mask());
    VL_txtMACAddress->setText(boot->strMac_Address());
    VL_txtGateway->setText(par->strGateway());
    ShowIPAddressType();
    // A device without the default route still shows what its record holds, but the choice
    // cannot be changed.
    VL_chkUseDefaultRouteMac->setEnabled(ProgramConnectionGlobals().glngFirmwareBuildLevel >= kDefaultRouteBuildLevel);
    // A stored value of 0 means ARP search; SetUseArp also clears or fills the default MAC box to
    // match.
    SetUseArp(par->lngUse_Default_Route_MAC() == 0);
    // Handed to the IP configuration window as the loaded address and mask (ShowIPConfiguration).
    strLoadedIPAddress = par->strIP_Address();
    strLoadedSubnetMask = par->strSubnet_Mask();
    VL_cmdChangeIPInformation->setEnabled(true);
    VL_txtVLName->setFocus();
    // Last, after every box holds its loaded value, so the load's own writes, SetUseArp's fill
    // included, are not taken for the operator's changes.
    m_shown.Loaded();
}

void EthernetPanel::ShowNoDevice()
{
    // The leave keeps the address type and the default-route box, which belong to the unit
    // loaded last.
    VL_txtIPAddressType->clear();
    // Emptied while it may still be unlocked, then locked with click focus as for the ARP search.
    VL_txtDefaultMACAddress->clear();
    SetTextBoxLocked(VL_txtDefaultMACAddress, true);
    VL_txtDefaultMACAddress->setFocusPolicy(Qt::ClickFocus);
}

void EthernetPanel::VL_LeavePanel()
{
    for (QLineEdit* box : {VL_txtVLName, VL_txtIPAddress, VL_txtSubnetMask, VL_txtGateway})
        SetTextBoxLocked(box, true);
    for (QLineEdit* box : {VL_txtVLName, VL_txtIPAddress, VL_txtSubnetMask, VL_txtMACAddress, VL_txtGateway})
        box->clear();
    VL_cmdChangeIPInformation->setEnabled(false);
    // The checkbox is disabled but keeps its tick; the next load sets it again.
    VL_chkUseDefaultRouteMac->setEnabled(false);
}

void EthernetPanel::VL_ApplySettings(bool& ok)
{
    // Marks from an earlier refusal are cleared first, and ok starts true, so every early return
    // reports the panel valid and writes nothing.
    MarkFieldRefused(VL_lblVLName, false);
    MarkFieldRefused(VL_lblDefaultAddress, false);
    ok = true;
    // Boxes loaded in another connection (or in none) hold nothing of this one's records.
    if (m_loaded.Changed() || !Gate())
        return;
    const auto par = Controller()->Parameter_1();
    if (!par)
        return;

    // Two groups, each checked and written only once the operator changed it: the name, and the
    // default route (the search box with the address box).
    const bool nameChanged = m_shown.Changed({VL_txtVLName});
    const bool routeChanged = m_shown.Changed({VL_chkUseDefaultRouteMac, VL_txtDefaultMACAddress});
    const QString name = VL_txtVLName->text();
    const bool useArp = VL_chkUseDefaultRouteMac->isChecked();
    const QString defaultRoute = VL_txtDefaultMACAddress->text();
    bool refused = false;
    // Refused when changed to empty or to text FitsField rejects; an untouched name is never
    // rechecked.
    if (nameChanged && (name.isEmpty() || !FitsField(VL_txtVLName))) {
        MarkFieldRefused(VL_lblVLName, true);
        refused = true;
    }
    // Only a typed default route is checked, because with ARP ticked the address box is ignored.
    // Example: "ff:ff:ff:ff:ff:ff" matches the broadcast address once uppercased, so it is
    // refused.
    if (routeChanged && !useArp && !AcceptableDefaultRoute(defaultRoute)) {
        MarkFieldRefused(VL_lblDefaultAddress, true);
        refused = true;
    }
    // Any refusal writes nothing at all, so a valid new name is not written while the route is
    // refused.
    if (refused) {
        ShowDataEntryError(QString::fromLatin1(kFieldsInRedSetImproperlyText));
        ok = false;
        return;
    }

    MarkFieldRefused(VL_lblVLName, false);
    MarkFieldRefused(VL_lblDefaultAddress, false);
    if (nameChanged)
        WriteHeldField(*par, "strVL_Name", name);
    // Written uppercased; with ARP ticked, the stored address is left as it was.
    if (routeChanged && !useArp)
        WriteHeldField(*par, "strDefault_Route_Mac_Address", defaultRoute.toUpper());
    // The box shows any value but 0 as unticked: a value it was loaded with stays as it is.
    if (m_shown.Changed({VL_chkUseDefaultRouteMac}))
        par->set_lngUse_Default_Route_MAC(useArp ? 0 : 1);
}

void EthernetPanel::ShowIPConfiguration()
{
    IPConfigurationHost host;
    host.controller = m_host.controller;
    host.strLoadedIPAddress = strLoadedIPAddress;
    host.strLoadedSubnetMask = strLoadedSubnetMask;
    // Addresses loaded in an earlier connection say nothing of this one: the window then compares
    // with the address the records hold now (the firmware update's offer opens it from anywhere).
    const clsEthernetController* vl = Controller();
    if (m_loaded.Changed() && vl && vl->Parameter_1()) {
        host.strLoadedIPAddress = vl->Parameter_1()->strIP_Address();
        host.strLoadedSubnetMask = vl->Parameter_1()->strSubnet_Mask();
    }
    host.blnIPSettingsChanged = m_host.blnIPSettingsChanged;
    vl::app::ShowIPConfiguration(std::move(host), window());
}

void EthernetPanel::VL_cmdChangeIPInformation_Click()
{
    // Once the call returns, the boxes are refreshed from the records, and the type text is
    // recomputed because the DHCP fields may have changed.
    ShowIPConfiguration();
    const clsEthernetController* vl = Controller();
    const auto par = vl ? vl->Parameter_1() : nullptr;
    if (!par)
        return;
    VL_txtIPAddress->setText(par->strIP_Address());
    VL_txtSubnetMask->setText(par->strSubnet_Mask());
    VL_txtGateway->setText(par->strGateway());
    ShowIPAddressType();
}

void EthernetPanel::ShowIPAddressType()
{
    clsEthernetController* vl = Controller();
    const auto par = vl ? vl->Parameter_1() : nullptr;
    if (!par)
        return;
    const HeldRecordsLook look(vl);
    // Example: build level 5 with DHCP enabled still reads "Static IP Address", because
    // kDhcpBuildLevel is 6.
    VL_txtIPAddressType->setText(IPAddressTypeText(ProgramConnectionGlobals().glngFirmwareBuildLevel,
                                                   par->lngDHCP_Enabled(), par->lngDHCP_Direction()));
}

void EthernetPanel::SetUseArp(bool checked)
{
    // setChecked with the state the box already has emits no toggled, so the handler is called
    // directly to bring the address box and caption into line with the load.
    if (VL_chkUseDefaultRouteMac->isChecked() == checked)
        VL_chkUseDefaultRouteMac_Click();
    else
        VL_chkUseDefaultRouteMac->setChecked(checked);
}

void EthernetPanel::VL_chkUseDefaultRouteMac_Click()
{
    // Ticked means the ARP search: the address box is emptied and locked.
    if (VL_chkUseDefaultRouteMac->isChecked()) {
        VL_txtDefaultMACAddress->clear();
        SetTextBoxLocked(VL_txtDefaultMACAddress, true);
        VL_txtDefaultMACAddress->setFocusPolicy(Qt::ClickFocus);
        VL_chkUseDefaultRouteMac->setText(QString::fromLatin1(kSearchWithArpCaption));
        return;
    }
    // Unticked: the box shows the default route the records hold, or keeps its text when there are
    // none, and is opened for typing.
    clsEthernetController* vl = Controller();
    if (const auto par = vl ? vl->Parameter_1() : nullptr) {
        const HeldRecordsLook look(vl);
        VL_txtDefaultMACAddress->setText(par->strDefault_Route_Mac_Address());
    }
    SetTextBoxLocked(VL_txtDefaultMACAddress, false);
    VL_txtDefaultMACAddress->setFocusPolicy(Qt::StrongFocus);
    VL_chkUseDefaultRouteMac->setText(QString::fromLatin1(kEnterDefaultRouteCaption));
}

bool EthernetPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Double-clicks on the two editable boxes are consumed and select their whole text.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == VL_txtVLName) {
            VL_txtVLName_DblClick();
            return true;
        }
        if (watched == VL_txtDefaultMACAddress) {
            VL_txtDefaultMACAddress_DblClick();
            return true;
        }
    }
    // DefaultMacKeyPress's answer decides whether the box still handles the key itself.
    if (watched == VL_txtDefaultMACAddress && event->type() == QEvent::KeyPress)
        return DefaultMacKeyPress(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

bool EthernetPanel::DefaultMacKeyPress(QKeyEvent* key)
{
    QLineEdit* box = VL_txtDefaultMACAddress;
    // A locked box takes no typing; shortcuts and keys that type nothing keep their usual work.
    if (box->isReadOnly() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // The key becomes an ASCII code: backspace and both Enter keys by name, anything else by its
    // one typed character. Tab, Delete and keys that type no character or several go to the box
    // untouched.
    int code = 0;
    switch (key->key()) {
    case Qt::Key_Backspace: code = kBackspace; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: code = kEnter; break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return false;
    default:
        if (key->text().size() != 1)
            return false;
        code = key->text().at(0).unicode();
        break;
    }
    // The procedure may rewrite the box and change or zero the code, and a zero code inserts
    // nothing; for example, 'b' comes back as 'B'. When the text ends up unchanged, no textChanged
    // clears the flag, so it is dropped here; otherwise the next text set by code would be
    // reformatted.
    const QString before = box->text();
    VL_txtDefaultMACAddress_KeyPress(code);
    // A backspace the procedure left alone deletes one character the usual way: "12:3" becomes
    // "12:", and the change handler rebuilds it to the same text.
    if (code == kBackspace)
        box->backspace();
    else if (code != 0)
        box->insert(QString(QChar(code)));
    // A key the box refused (at its length limit) leaves nothing to reformat.
    if (box->text() == before)
        mblnMacKeyTyped = false;
    // Every key reaching here is consumed, so the insert above is its only effect on the box.
    return true;
}

void EthernetPanel::VL_txtDefaultMACAddress_KeyPress(int& KeyAscii)
{
    QLineEdit* box = VL_txtDefaultMACAddress;
    // Backspace removes a whole pair when it can. A full box keeps its first five pairs and
    // separator, and text ending in a separator loses that separator together with the pair before
    // it, so "12:34:" becomes "12:".
    if (KeyAscii == kBackspace) {
        mblnMacKeyTyped = true;
        const QString text = box->text();
        if (text.size() == kMacAddressLength) {
            box->setText(text.left(kMacWithoutLastPair));
        } else if (text.endsWith(QLatin1Char(':')) && text.size() >= 3) {
            box->setText(text.left(text.size() - 3));
        } else {
            // Any other text is left to the plain backspace that follows.
            return;
        }
        // The setText above already ran the change handler with the flag set. The cursor goes to
        // the end, and the code is zeroed so the caller deletes nothing more.
        box->setCursorPosition(static_cast<int>(box->text().size()));
        KeyAscii = 0;
        return;
    }
    // Enter is swallowed and inserts nothing.
    if (KeyAscii == kEnter) {
        KeyAscii = 0;
        return;
    }
    if ((KeyAscii >= '0' && KeyAscii <= '9') || (KeyAscii >= 'A' && KeyAscii <= 'F')) {
        mblnMacKeyTyped = true;
        return;
    }
    // Lower-case hex becomes upper case by subtracting 32: 'a' (97) becomes 'A' (65).
    if (KeyAscii >= 'a' && KeyAscii <= 'f') {
        mblnMacKeyTyped = true;
        KeyAscii -= 'a' - 'A';
        return;
    }
    // Anything else is refused with a beep and inserts nothing; the flag is not set.
    KeyAscii = 0;
    RefusalBeep();
}

void EthernetPanel::VL_txtDefaultMACAddress_Change()
{
    // Only text changed by a typed key is reformatted; text set by code while the flag is clear
    // passes through.
    if (!mblnMacKeyTyped)
        return;
    // Cleared before setText, so the textChanged raised by that setText returns here at once.
    mblnMacKeyTyped = false;
    // Example: "12:3A4" is stripped to "123A4" and rebuilt as "12:3A:4"; a whole last pair gets a
    // trailing separator, so "1234" becomes "12:34:".
    StripMacSeparators(VL_txtDefaultMACAddress->text());
    VL_txtDefaultMACAddress->setText(InsertMacSeparators());
    VL_txtDefaultMACAddress->setCursorPosition(static_cast<int>(VL_txtDefaultMACAddress->text().size()));
}

void EthernetPanel::StripMacSeparators(const QString& Text)
{
    mstrMacDigits = Text;
    mstrMacDigits.remove(QLatin1Char(':'));
}

QString EthernetPanel::InsertMacSeparators() const
{
    QString result;
    qsizetype k = 0;
    // Each full pair is followed by ':', and an odd last digit is appended alone.
    for (; k + 2 <= mstrMacDigits.size(); k += 2)
        result += mstrMacDigits.mid(k, 2) + QLatin1Char(':');
    result += mstrMacDigits.mid(k);
    return result;
}

void EthernetPanel::VL_txtDefaultMACAddress_DblClick() { SelectWholeText(VL_txtDefaultMACAddress); }

void EthernetPanel::VL_txtVLName_DblClick() { SelectWholeText(VL_txtVLName); }

}  // namespace vl::app
