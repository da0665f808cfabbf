#include <vl_link/clsEthernetController.h>

#include "controller/ComponentState.h"
#include "controller/FirmwareFileImages.h"
#include "controller/FirmwareWrite.h"
#include "controller/Flash.h"
#include "controller/KeptWrites.h"
#include "controller/Packets.h"
#include "controller/Queries.h"
#include "controller/SettingsWrite.h"
#include "controller/TestModes.h"
#include "controller/frmMain.h"

#include "common/IsValidIPAddress.h"
#include "common/MasterLoginPassPhrase.h"
#include "platform/Latin1.h"
#include "platform/MsgBox.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsDefaults.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QPointer>
#include <QStringList>

#include <utility>

namespace vl {

using namespace vl::link;

namespace {

// A digit character as its value; anything else leaves the number at 0.
int DigitAt(const QString& text, qsizetype index)
{
    if (index >= text.size())
        return 0;
    const QChar ch = text.at(index);
    return ch.isDigit() ? ch.digitValue() : 0;
}

}  // namespace

clsEthernetController::clsEthernetController(QObject* parent)
    : QObject(parent),
      m_bootBlock(std::make_shared<clsBoot_Block>()),
      m_defaults(std::make_shared<clsDefaults>()),
      m_parameter1(std::make_shared<clsParameter_1>()),
      m_constantTransmit(std::make_unique<ConstantTransmitUnits>())
{
    m_form = new frmMain;
    objController = this;
}

clsEthernetController::~clsEthernetController()
{
    m_bootBlock.reset();
    m_defaults.reset();
    m_parameter1.reset();
    if (objController == this)
        objController = nullptr;
    // The form may outlive the controller while a tick or a command still runs.
    if (frmMain* form = m_form) {
        m_form = nullptr;
        form->Unload();
    }
}

std::shared_ptr<clsBoot_Block> clsEthernetController::Boot_Block() const { return m_bootBlock; }
void clsEthernetController::set_Boot_Block(const std::shared_ptr<clsBoot_Block>& value) { m_bootBlock = value; }
std::shared_ptr<clsDefaults> clsEthernetController::Defaults() const { return m_defaults; }
void clsEthernetController::set_Defaults(const std::shared_ptr<clsDefaults>& value) { m_defaults = value; }
std::shared_ptr<clsParameter_1> clsEthernetController::Parameter_1() const { return m_parameter1; }
void clsEthernetController::set_Parameter_1(const std::shared_ptr<clsParameter_1>& value) { m_parameter1 = value; }

std::shared_ptr<clsGeneralInformation> clsEthernetController::GeneralInformation() const
{
    return CurrentGeneralInformation();
}

void clsEthernetController::set_GeneralInformation(const std::shared_ptr<clsGeneralInformation>& value)
{
    SetCurrentGeneralInformation(value);
}

bool clsEthernetController::ParameterChanged() const { return blnParameterChanged; }

void clsEthernetController::SetConnectionState(vl::ConnectionState state)
{
    // Process-wide, so that a later controller never gives out a number again.
    static quint32 lastSerial = 0;
    m_connectionState = state;
    m_connectionSerial = state == vlConnected ? ++lastSerial : 0;
    emit ConnectionChanged(state);
}

qint32 clsEthernetController::Get_VLTable(QVector<VL_Block>& pVLBlocks, qint32& pTimeBetweenScans,
                                          qint32& pNumberOfScans)
{
    if (!m_form)
        return 0;
    return m_form->discovery.FillVLTable(pVLBlocks, pTimeBetweenScans, pNumberOfScans);
}

qint32 clsEthernetController::ScanRequestsSent() const
{
    return m_form ? m_form->discovery.RequestsSentInLastRun() : 0;
}

qint32 clsEthernetController::ScanRequestsRefused() const
{
    return m_form ? m_form->discovery.RequestsRefusedInLastRun() : 0;
}

AddressConflict clsEthernetController::LastAddressConflict() const
{
    return m_form ? m_form->AddressConflictOfAttempt() : AddressConflict{};
}

bool clsEthernetController::Connect(const QString& IP_Address, const QString& MAC_Address, const QString& pPassword)
{
    // Only the plain form: no blanks, leading zeros or further parts.
    if (CanonicalDottedQuad(IP_Address) != IP_Address)
        return false;
    if (m_writeRunning) {
        m_deferredCalls.push_back([this, IP_Address, MAC_Address, pPassword] {
            Connect(IP_Address, MAC_Address, pPassword);
        });
        return true;
    }
    strVLIPAddress = IP_Address;
    strVLMACAddress = MAC_Address;
    lngLoginMode = No_Login;
    strConnectPassword = pPassword;
    if (m_form)
        m_form->StartConnectionSequence();
    return true;
}

void clsEthernetController::Disconnect()
{
    if (m_writeRunning) {
        m_deferredCalls.push_back([this] { Disconnect(); });
        return;
    }
    TurnOffConstantTransmitOfConnectedUnit();
    if (m_form)
        m_form->Disconnect();
}

FlashResults clsEthernetController::Write_Flash(const bool& pUseFactoryDefaults, const QString& pFilename,
                                                const bool& pLockBootBlock)
{
    const bool useFactoryDefaults = pUseFactoryDefaults;
    const bool lockBootBlock = pLockBootBlock;
    return RunWrite({WriteKind::Flash, pFilename, useFactoryDefaults},
                    [&] { return WriteFirmwareWorker(useFactoryDefaults, lockBootBlock); });
}

FlashResults clsEthernetController::Write_Settings()
{
    return RunWrite({WriteKind::Settings, {}, false}, [&] { return WriteSettingsWorker(); });
}

FlashResults clsEthernetController::Write_ResetVL(const bool& pDoNotWaitForRestart)
{
    const bool doNotWait = pDoNotWaitForRestart;
    return RunWrite({WriteKind::Reset, {}, false}, [&] { return ResetWorker(doNotWait); });
}

FlashResults clsEthernetController::RunWrite(const WriteRequest& request, const std::function<FlashResults()>& worker)
{
    // From the first check on, a write may wait (the question box, the device's replies); a
    // write called from inside those waits would interleave with this one on the device.
    if (m_writeRunning || blnWriteFlowRunning)
        return Flash_Error;
    m_writeRunning = true;
    m_refused = Refused::Nothing;
    m_writeReachedUnit = false;
    m_unitChangesAtWriteStart = UnitChangingRequests();
    m_writeRestartedUnit = false;
    m_restartsAtWriteStart = RestartsEndingTheLink();
    m_writeRestartConfirmed = false;
    m_confirmedRestartsAtWriteStart = ConfirmedRestartsEndingTheLink();
    const QPointer<clsEthernetController> self(this);  // a client may release it inside the waits
    FlashResults result = CheckWrite(request);
    if (result == No_Errors) {
        blnWriteFlowRunning = true;
        result = worker();
        blnWriteFlowRunning = false;
    }
    if (!self)
        return result;
    // A reset changes no flash: it reached the unit only when it restarted it. A unit that
    // acknowledged the reboot request and kept answering was not reset.
    m_writeReachedUnit = request.kind == WriteKind::Reset ? result == No_Errors : WriteReachedUnit();
    m_writeRestartedUnit = WriteRestartedUnit();
    m_writeRestartConfirmed = WriteRestartConfirmed();
    m_writeRunning = false;
    RunDeferredCalls();
    return result;
}

FlashResults clsEthernetController::CheckWrite(const WriteRequest& request)
{
    if (m_connectionState != vlConnected)
        return VL_Not_Present;
    if (!blnUnlocked)
        return DLL_Not_Logged_In;
    if (request.kind != WriteKind::Reset && lngLoginMode != Master && lngLoginMode != Read_Write)
        return Incorrect_Permissions;
    if (request.kind == WriteKind::Flash && !LoadImageFile(request.filename))
        return Cannot_Open_File;
    if (request.kind != WriteKind::Flash) {
        m_refused = RestartRefused(request.kind);
        if (m_refused != Refused::Nothing)
            return Flash_Error;
        if (request.kind == WriteKind::Reset)
            return No_Errors;
    }
    if (request.useFactoryDefaults) {
        // The file's record is what both parameter areas get: without one the unit would be left
        // on neither parameter set.
        if (RecordErased(bytFilePar1Image)) {
            WriteLog(QStringLiteral("% The image file holds no parameter record: not written"));
            return Cannot_Open_File;
        }
    } else if (CurrentConnectionWrites().recordsNotRun) {
        // The unit would not run the records written (both erased, or it runs from its backup
        // set): only factory defaults give it settings again, unless a copy kept could be its
        // own, which gives them back once the unit is identified.
        m_refused = link::FirmwareMayBeIncomplete() == IncompleteFirmware::NotIdentified ? Refused::UnitNotIdentified
                                                                                         : Refused::LostRecords;
        return Flash_Error;
    }
    const quint32 connection = m_connectionSerial;
    if (OldFirmwareDeclined())
        return User_Stopped;
    // The question let events run: a connection lost meanwhile is not written.
    if (m_connectionState != vlConnected || m_connectionSerial != connection)
        return VL_Not_Present;
    return No_Errors;
}

clsEthernetController::Refused clsEthernetController::RestartRefused(WriteKind kind) const
{
    // A restart (a settings write ends with one) of a unit whose firmware may be incomplete might
    // leave it without firmware. Only a firmware write completes it.
    switch (link::FirmwareMayBeIncomplete()) {
    case IncompleteFirmware::No:
        return Refused::Nothing;
    case IncompleteFirmware::CutFirmwareKept:
        return Refused::InterruptedFirmware;
    case IncompleteFirmware::NotIdentified:
        return Refused::UnitNotIdentified;
    case IncompleteFirmware::BootBlockErased:
        // Nothing kept can give such a unit its records: the factory defaults a firmware write
        // gives it are its way back, and that write completes its firmware too.
        if (kind == WriteKind::Settings && CurrentConnectionWrites().recordsNotRun)
            return Refused::LostRecords;
        return Refused::ErasedBootBlock;
    }
    return Refused::Nothing;
}

bool clsEthernetController::OldFirmwareDeclined() const
{
    const auto info = CurrentGeneralInformation();
    if (info->lngDirection() != 1)
        return false;
    const QString version = info->strFirmware_Version();
    const int major = DigitAt(version, 0);
    const int minor = DigitAt(version, 2);
    const bool old = major == 0 || major == 1 || (major == 2 && minor < 3);
    if (!old)
        return false;
    // Nobody to answer: the write is not made.
    if (m_unattended)
        return true;
    const QString text = QStringLiteral(
        "Trying to rewrite any parts of the flash with a firmware version less than 3.0x\n"
        "over a wireless connection can cause catastrophic results!\n"
        "Are you sure you would like to continue?");
    return MsgBox(text, vbYesNo, QStringLiteral("Warning")) == vbNo;
}

void clsEthernetController::RunDeferredCalls()
{
    const QVector<std::function<void()>> calls = std::exchange(m_deferredCalls, {});
    for (const auto& call : calls)
        call();
}

FlashResults clsEthernetController::WriteFirmwareWorker(bool useFactoryDefaults, bool lockBootBlock)
{
    return WriteFlashImage(useFactoryDefaults, lockBootBlock);
}

FlashResults clsEthernetController::WriteSettingsWorker() { return WriteSettingsToVL(); }

FlashResults clsEthernetController::ResetWorker(bool doNotWaitForRestart)
{
    // The unit is let go of with its restart: a test mode it is in ends first.
    TurnOffConstantTransmitOfConnectedUnit();
    return ResetVL(doNotWaitForRestart);
}

Link_Test clsEthernetController::Get_LinkTest(const qint32& pTimeOutValue)
{
    return QueriesMayGoOut() ? ReadLinkTest(pTimeOutValue) : Link_Test{};
}

QVector<Network> clsEthernetController::Get_ScannedNetworks()
{
    return QueriesMayGoOut() ? ReadScannedNetworks() : QVector<Network>{};
}

QVector<Peer_Network> clsEthernetController::Get_ScannedPeerNetworks()
{
    return QueriesMayGoOut() ? ReadScannedPeerNetworks() : QVector<Peer_Network>{};
}

QString clsEthernetController::Get_SpecificCommand(const qint32& pHexCode, const QString& pString,
                                                  const std::function<void(const QString& pSoFar)>& pArriving)
{
    if (!QueriesMayGoOut())
        return {};
    const qint32 code = pHexCode;
    const std::optional<bool> constantTransmit = ConstantTransmitSwitchOf(code, ToLatin1Bytes(pString));
    if (!constantTransmit)
        return SpecificCommandReply(code, pString, pArriving).value_or(QString());
    // Constant transmit switched through a raw command is noted or forgotten as the members do.
    std::optional<QString> reply;
    SwitchConstantTransmit(*constantTransmit, [&] {
        reply = SpecificCommandReply(code, pString, pArriving);
        return reply.has_value();
    });
    return reply.value_or(QString());
}

vl::Status clsEthernetController::Get_Status() { return QueriesMayGoOut() ? ReadStatus() : vl::Status{}; }

QString clsEthernetController::Get_SystemTimer() { return QueriesMayGoOut() ? ReadSystemTimer() : QString(); }

IP_Settings clsEthernetController::Get_IPSettings() { return QueriesMayGoOut() ? ReadIPSettings() : IP_Settings{}; }

bool clsEthernetController::Set_PeerNetwork(const QString& pNetworkName)
{
    return QueriesMayGoOut() && SetPeerNetwork(pNetworkName);
}

bool clsEthernetController::Set_TransmitMode() { return QueriesMayGoOut() && SetTransmitMode(); }

bool clsEthernetController::Set_TurnOnConstantTransmitMode() { return QueriesMayGoOut() && SendConstantTransmit(true); }

bool clsEthernetController::Set_TurnOffConstantTransmitMode() { return QueriesMayGoOut() && SendConstantTransmit(false); }

bool clsEthernetController::SendConstantTransmit(bool on)
{
    return SwitchConstantTransmit(on, on ? TurnOnConstantTransmit : TurnOffConstantTransmit);
}

bool clsEthernetController::SwitchConstantTransmit(bool on, const std::function<bool()>& request)
{
    // The unit named before the wait: the connection may end while it waits.
    const UnitName unit = ConnectedUnit();
    const QPointer<clsEthernetController> self(this);  // a client may release it inside the wait
    if (!request())
        return false;
    if (self) {
        if (on)
            m_constantTransmit->Add(unit);
        else
            m_constantTransmit->Remove(unit);
    }
    return true;
}

bool clsEthernetController::ConstantTransmitOn() const
{
    return QueriesMayGoOut() && m_constantTransmit->Holds(ConnectedUnit());
}

void clsEthernetController::TurnOffConstantTransmitOfConnectedUnit()
{
    if (ConstantTransmitOn())
        SendConstantTransmit(false);
}

bool clsEthernetController::Clear_ScannedNetworkList() { return QueriesMayGoOut() && ClearScannedNetworkList(); }

QString clsEthernetController::Get_DllVersion() const
{
    return QString::number(kVersionMajor) + QLatin1Char('.') + QString::number(kVersionMinor)
         + QString::number(kVersionRevision);
}

bool clsEthernetController::Set_BootBlock()
{
    if (!blnUnlocked)
        return false;
    // Locking is for good: only a connected device with write rights may be locked.
    if (m_connectionState != vlConnected || (lngLoginMode != Master && lngLoginMode != Read_Write))
        return false;
    return LockBootBlock();
}

bool clsEthernetController::LogIn(const QString& pPassword, const bool& pDiagnosticsOn)
{
    if (pPassword != MasterLoginPassPhrase())
        return false;
    blnUnlocked = true;
    blnDiagnostics = pDiagnosticsOn;
    return true;
}

LoginMode clsEthernetController::Get_LogInMode() const { return lngLoginMode; }

bool clsEthernetController::WireBusy() const { return link::WireBusy(); }

bool clsEthernetController::AwaitFreeWire(const qint32& pMilliseconds) { return link::AwaitFreeWire(pMilliseconds); }

bool clsEthernetController::WriteReachedUnit() const
{
    return m_writeRunning ? UnitChangingRequests() > m_unitChangesAtWriteStart : m_writeReachedUnit;
}

bool clsEthernetController::WriteRestartedUnit() const
{
    return m_writeRunning ? RestartsEndingTheLink() > m_restartsAtWriteStart : m_writeRestartedUnit;
}

bool clsEthernetController::WriteRestartConfirmed() const
{
    return m_writeRunning ? ConfirmedRestartsEndingTheLink() > m_confirmedRestartsAtWriteStart : m_writeRestartConfirmed;
}

bool clsEthernetController::WriteRefusedForLostRecords() const { return m_refused == Refused::LostRecords; }

bool clsEthernetController::InterruptedFirmwareWrite() const
{
    return m_connectionState == vlConnected && InterruptedFirmwareKept();
}

bool clsEthernetController::WriteRefusedForInterruptedFirmware() const
{
    return m_refused == Refused::InterruptedFirmware;
}

bool clsEthernetController::FirmwareMayBeIncomplete() const
{
    return m_connectionState == vlConnected && link::FirmwareMayBeIncomplete() != IncompleteFirmware::No;
}

bool clsEthernetController::WriteRefusedForUnitNotIdentified() const { return m_refused == Refused::UnitNotIdentified; }

bool clsEthernetController::WriteRefusedForErasedBootBlock() const { return m_refused == Refused::ErasedBootBlock; }

bool clsEthernetController::UnitNotIdentified() const
{
    return m_connectionState == vlConnected && CurrentConnectionWrites().notIdentified;
}

bool clsEthernetController::InterruptedWriteRestored() const
{
    return m_connectionState == vlConnected && CurrentConnectionWrites().restored;
}

QVector<KeptWriteNotTaken> clsEthernetController::KeptWritesNotTaken() const
{
    QVector<KeptWriteNotTaken> copies;
    if (!UnitNotIdentified())
        return copies;
    for (const CopyNotTaken& copy : CurrentConnectionWrites().copiesNotTaken)
        copies.push_back({MacText(copy.mac), copy.firmware, copy.couldBeOwn});
    return copies;
}

void ControllerAccess::TurnOffConstantTransmitLeftOn()
{
    clsEthernetController* controller = objController;
    if (controller && controller->m_constantTransmit->Holds(ConnectedUnit()))
        controller->SendConstantTransmit(false);
}

}  // namespace vl

