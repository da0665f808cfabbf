#include "controller/frmMain.h"

#include "controller/ComponentState.h"
#include "controller/Download.h"
#include "controller/KeptWrites.h"
#include "controller/Packets.h"
#include "controller/Timings.h"

#include "platform/HostNetwork.h"
#include "platform/MsgBox.h"
#include "platform/SteadyClock.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>

#include <QDialog>

#include <utility>

namespace vl::link {

namespace {

// Unload requests refused while busy before one is allowed regardless.
constexpr qint32 kUnloadRequestsBeforeForce = 15;

constexpr int kAttemptsPerSequence = 3;

QPointer<frmMain>& currentForm()
{
    static QPointer<frmMain> form;
    return form;
}

}  // namespace

class frmMain::HandlerScope {
public:
    explicit HandlerScope(frmMain* form) : m_form(form) { ++m_form->m_handlerDepth; }
    ~HandlerScope()
    {
        if (--m_form->m_handlerDepth == 0 && m_form->m_unloadAllowed)
            m_form->deleteLater();
    }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    frmMain* m_form;
};

frmMain* CommunicationForm() { return currentForm().data(); }

ConnectionState StoredConnectionState()
{
    return objController ? objController->ConnectionState() : vlNotConnected;
}

FlashResults RunHoldingLoss(const std::function<FlashResults()>& write)
{
    const QPointer<frmMain> form = CommunicationForm();
    if (form)
        form->HoldLoss();
    FlashResults result = Flash_Error;
    try {
        result = write();
    } catch (...) {
        result = Flash_Error;
    }
    if (form)
        form->ReleaseHeldLoss();
    return result;
}

frmMain::frmMain()
{
    trmVLInitialize.set_Enabled(false);
    trmVLInitialize.set_Interval(0);
    trmTCPConnection.set_Enabled(false);
    trmTCPConnection.set_Interval(Timings().tcpAtLoad);
    trmExit.set_Enabled(false);
    trmExit.set_Interval(Timings().exitRetry);
    connect(&trmVLInitialize, &VBTimer::Timer, this, &frmMain::trmVLInitialize_Timer);
    connect(&trmTCPConnection, &VBTimer::Timer, this, &frmMain::trmTCPConnection_Timer);
    connect(&trmExit, &VBTimer::Timer, this, &frmMain::trmExit_Timer);
    connect(&discovery, &Discovery::UnitHeardAt, this, &frmMain::DiscoveryHeard);
    // Attached first, so a request waiting on the connection has ended before the loss is
    // reported.
    AttachCommandSocket(&tcpClient);
    connect(&tcpClient, &QTcpSocket::disconnected, this, &frmMain::tcpClient_Close);
    connect(&tcpClient, &QTcpSocket::errorOccurred, this, &frmMain::tcpClient_Error);

    if (!discovery.Bind()) {
        MsgBox(QStringLiteral("The TCP/IP protocol stack has errors that will make it impossible to run the \n"
                              "Vantelo on this computer. Please install/fix TCP/IP before continuing."),
               vbCritical);
    }
    InitializeProtocolConstants();
    currentForm() = this;
}

frmMain::~frmMain()
{
    if (CommandSocket() == &tcpClient)
        AttachCommandSocket(nullptr);
    tcpClient.disconnect(this);
    tcpClient.abort();
}

void frmMain::StoreState(ConnectionState state)
{
    if (objController)
        objController->SetConnectionState(state);
}

frmMain::SocketState frmMain::tcpClientState() const
{
    if (m_socketError)
        return sckError;
    switch (tcpClient.state()) {
    case QAbstractSocket::UnconnectedState: return sckClosed;
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState: return sckConnecting;
    case QAbstractSocket::ConnectedState: return sckConnected;
    case QAbstractSocket::BoundState: return sckOpen;
    case QAbstractSocket::ListeningState: return sckListening;
    case QAbstractSocket::ClosingState: return sckClosing;
    }
    return sckClosed;
}

void frmMain::CloseSocket()
{
    // abort() reports the close of a connected socket at once; a close of our own is no loss.
    m_closingSocket = true;
    tcpClient.abort();
    m_closingSocket = false;
    m_socketError = false;
}

// Connect, Disconnect and RestartVL end or replace the connection a running tick works on: its
// outcome is dropped and a window it shows is closed.
void frmMain::EndTicksConnection()
{
    ++m_connectionCalls;
    // Requests asked for the connection ended here go out no more (Packets.h).
    EndConnectionGeneration();
    if (m_activeDialog)
        m_activeDialog->reject();
}

void frmMain::StartConnectionSequence()
{
    // A socket kept open to another address reaches another unit; one whose unit still owes
    // replies given up (a keep-alive loss) is out of step until they come: a new socket is.
    const bool kept = tcpClient.state() != QAbstractSocket::UnconnectedState;
    if (kept && (tcpClient.peerName() != strVLIPAddress || UnitOwingMs() > 0)) {
        trmTCPConnection.set_Enabled(false);
        CloseSocket();
    }
    EndTicksConnection();
    m_attemptCount = 0;
    m_connectingTicks = 0;
    m_awaitingDiscovery = false;
    m_addressConflict = {};
    m_connectionLost = false;
    trmVLInitialize.set_Interval(Timings().attemptFirstTick);
    trmVLInitialize.set_Enabled(true);
}

void frmMain::trmVLInitialize_Timer()
{
    HandlerScope scope(this);
    trmVLInitialize.set_Interval(Timings().attemptRetry);
    // The tick after the connection's discovery request goes on with the attempt it began.
    if (!std::exchange(m_awaitingDiscovery, false)) {
        ++m_attemptCount;
        if (m_attemptCount > kAttemptsPerSequence) {
            StoreState(vlConnectionAttemptFailed);
            m_attemptCount = 0;
            trmVLInitialize.set_Enabled(false);
            return;
        }
        StoreState(vlConnecting);
        if (m_attemptCount == 1 && AskDiscoveryFirst())
            return;
    }
    if (InitializeRoute(localMachine, discovery.HeardFrom(strVLMACAddress, strVLIPAddress))) {
        // A socket kept for the address but opened through another interface reaches another
        // unit (link/controller/HostRoute.h).
        if (tcpClient.state() != QAbstractSocket::UnconnectedState && !ThroughChosenInterface(tcpClient, localMachine)) {
            trmTCPConnection.set_Enabled(false);
            CloseSocket();
        }
        trmVLInitialize.set_Enabled(false);
        trmTCPConnection.set_Interval(Timings().tcpFirstTick);
        trmTCPConnection.set_Enabled(true);
    } else if (!localMachine.Undecided.empty()) {
        FailUndecidedAddress();
    } else {
        trmTCPConnection.set_Enabled(false);
        StoreState(vlNotConnected);
    }
}

void frmMain::FailUndecidedAddress()
{
    m_addressConflict = {strVLIPAddress, {}, hostnet::InterfaceName(localMachine.Undecided.routeInterface)};
    for (const UnitAnswer& answer : localMachine.Undecided.answers)
        m_addressConflict.Units.push_back({answer.mac, hostnet::InterfaceName(answer.interfaceIndex)});
    // A socket kept open to the address goes too: no unit there is taken.
    trmTCPConnection.set_Enabled(false);
    CloseSocket();
    trmVLInitialize.set_Enabled(false);
    m_attemptCount = 0;
    StoreState(vlConnectionAttemptFailed);
}

bool frmMain::AskDiscoveryFirst()
{
    if (!NeedsDiscoveryFirst(strVLIPAddress, discovery.HeardFrom(strVLMACAddress, strVLIPAddress))
        || !discovery.Probe(strVLIPAddress))
        return false;
    m_awaitingDiscovery = true;
    m_answerHeard = false;
    trmVLInitialize.set_Interval(Timings().addressProbeWait);
    return true;
}

// An answer from the address ends the wait for it: at once for a unit named by its MAC; for an
// address alone once the answers window after the first has passed (HostRoute.h).
void frmMain::DiscoveryHeard(const QString& address)
{
    if (!m_awaitingDiscovery || !trmVLInitialize.Enabled() || address != strVLIPAddress
        || std::exchange(m_answerHeard, true))
        return;
    trmVLInitialize.set_Interval(strVLMACAddress.isEmpty() ? Timings().addressAnswersWindow : Timings().attemptFirstTick);
}

void frmMain::trmTCPConnection_Timer()
{
    // Runs from the timer and from the socket's loss events; never inside its own connection's
    // earlier run. A run whose connection was ended or replaced meanwhile no longer holds the
    // timer: the new connection's ticks run, and the old run decides nothing when it returns.
    if (m_tickRunning && m_tickConnection == m_connectionCalls)
        return;
    HandlerScope scope(this);
    const quint32 connection = m_connectionCalls;
    const bool outerRunning = std::exchange(m_tickRunning, true);
    const quint32 outerConnection = std::exchange(m_tickConnection, connection);
    RunTick();
    // A loss that arrived meanwhile found this tick running and was left to it.
    if (m_connectionLost) {
        if (StoredConnectionState() == vlConnected && m_connectionCalls == connection)
            EndConnection(vlNotConnected);
        m_connectionLost = false;
    }
    m_tickRunning = outerRunning;
    m_tickConnection = outerConnection;
}

void frmMain::RunTick()
{
    switch (tcpClientState()) {
    case sckClosed: OnClosed(); break;
    case sckConnecting: OnConnecting(); break;
    case sckConnected: OnConnected(); break;
    case sckError: OnError(); break;
    default: break;
    }
}

// The tick's end of a connection, in the order the rule in the header gives.
void frmMain::EndConnection(ConnectionState state, bool keepSocket)
{
    m_connectionLost = false;
    trmTCPConnection.set_Enabled(false);
    if (!keepSocket)
        CloseSocket();
    StoreState(state);
    ClearVLImages();
}

void frmMain::OnClosed()
{
    if (m_connectionLost) {
        EndConnection(vlNotConnected);
        return;
    }
    trmTCPConnection.set_Interval(Timings().tcpWhileClosed);
    m_socketError = false;
    OpenThroughChosenInterface(tcpClient, localMachine);
    tcpClient.connectToHost(strVLIPAddress, protocol::kCommandPort);
}

void frmMain::OnConnecting()
{
    ++m_connectingTicks;
    trmTCPConnection.set_Interval(Timings().tcpWhileConnecting);
    if (m_connectingTicks >= Timings().connectingTicksLimit) {
        m_connectingTicks = 0;
        CloseSocket();
        trmTCPConnection.set_Enabled(false);
        NextAttempt();
    }
}

void frmMain::OnConnected()
{
    m_connectingTicks = 0;
    m_attemptCount = 0;
    trmTCPConnection.set_Interval(Timings().tcpWhileConnected);
    const quint32 connection = m_connectionCalls;

    if (StoredConnectionState() == vlConnected && KeepAliveDue()) {
        const bool answered = CheckConnection(Timings().keepAlivePingWait);
        // The ping's wait let everything run: it decides only for the connection it was sent in.
        if (m_connectionCalls != connection || StoredConnectionState() != vlConnected)
            return;
        if (!answered) {
            // The socket stays open: a later Connect to the same address downloads again on it.
            EndConnection(vlNotConnected, true);
            return;
        }
    }

    if (StoredConnectionState() != vlConnected) {
        StoreState(vlInitializing);
        // A request still on the wire (a Connect to the connected address inside its wait) keeps
        // its time and its reply: the download's first request waits its turn behind it.
        FinishDownload(DownloadAndLogIn(), connection);
    }
}

bool frmMain::KeepAliveDue() const
{
    // Its own clock: it stands back while a device command or write runs or a request is on the
    // wire. A unit that owes a reply given up is pinged like a silent one: the ping goes out
    // behind what it owes, and its answer shows the unit still answers (Packets.h).
    if (blnCommandBusy || blnWriteFlowRunning || RequestOnTheWire())
        return false;
    const auto silence = static_cast<std::uint32_t>(Timings().keepAliveSilence);
    return TicksSince(lngLastRXTime) > silence || UnitOwingMs() > silence;
}

// The download's waits and the login window let everything run: by now the connection may have
// been ended or replaced, or its link lost.
void frmMain::FinishDownload(bool loggedIn, quint32 connection)
{
    if (m_connectionCalls != connection) {
        // Disconnect, RestartVL or Connect reported or restarted it; what was read and decided
        // here belongs to no connection. A connection that replaced it and completed meanwhile
        // (inside this download's waits) keeps its own.
        if (m_connectedCall > connection)
            return;
        lngLoginMode = No_Login;
        ClearVLImages();
        return;
    }
    // A refused login was decided as well; only a failed download ends by its own failure.
    const bool loginDecided = loggedIn || lngLoginMode == Failed_Login;
    if (loginDecided && tcpClientState() != sckConnected) {
        EndConnection(vlNotConnected);
        return;
    }
    if (!loggedIn) {
        EndConnection(vlConnectionAttemptFailed);
        return;
    }
    // The log starts afresh before the connection is reported: what the client does in that
    // event (a bulk run's update, a wizard's write to its partner) belongs to this connection's log.
    if (blnDiagnostics) {
        DeleteLog();
        // What the download decided about the unit's kept copies, and what the last write to it
        // saw of its end, stay in the fresh log.
        WriteConnectionLogLines();
    }
    m_connectedCall = connection;
    StoreState(vlConnected);
    blnParameterChanged = false;
}

void frmMain::OnError()
{
    trmTCPConnection.set_Enabled(false);
    CloseSocket();
    NextAttempt();
}

void frmMain::NextAttempt()
{
    trmVLInitialize.set_Interval(Timings().attemptFirstTick);
    trmVLInitialize.set_Enabled(true);
}

void frmMain::tcpClient_Error()
{
    m_socketError = true;
    tcpClient_Close();
}

void frmMain::tcpClient_Close()
{
    // The request layer has already ended the request that waited on the connection.
    if (m_closingSocket)
        return;
    // While connected a loss is reported at once; in any other state the running download or
    // attempt ends through its own time-outs. Closing the socket here raises the close event
    // again, which finds the state already handled.
    if (StoredConnectionState() != vlConnected || m_connectionLost)
        return;
    HandlerScope scope(this);
    if (m_connectedCall != m_connectionCalls) {
        // Connect has replaced the connection: the link of the one it replaces ended, which is no
        // loss of the new one; its attempt finds the socket closed and opens it anew.
        CloseSocket();
        return;
    }
    trmTCPConnection.set_Enabled(false);
    m_connectionLost = true;
    CloseSocket();
    if (m_lossHolders > 0)
        return;
    // Reports the loss now, or, when a tick is running, when that tick returns.
    trmTCPConnection_Timer();
}

void frmMain::ReleaseHeldLoss()
{
    if (m_lossHolders > 0)
        --m_lossHolders;
    if (m_lossHolders > 0 || !m_connectionLost)
        return;
    // The write ended the connection itself: its event was the loss's.
    if (StoredConnectionState() != vlConnected) {
        m_connectionLost = false;
        return;
    }
    trmTCPConnection_Timer();
}

void frmMain::Disconnect()
{
    EndTicksConnection();
    trmVLInitialize.set_Enabled(false);
    trmTCPConnection.set_Enabled(false);
    StoreState(vlNotConnected);
    AbandonOutstandingRequest();
    CloseSocket();
    ClearVLImages();
}

bool frmMain::RestartVL()
{
    EndTicksConnection();
    trmVLInitialize.set_Enabled(false);
    trmTCPConnection.set_Enabled(false);
    AbandonOutstandingRequest();
    CloseSocket();
    ClearVLImages();
    StoreState(vlNotConnected);
    return true;
}

bool frmMain::QueryUnload()
{
    if (!m_tickRunning && !blnCommandBusy)
        return true;
    ++m_refusedUnloads;
    trmVLInitialize.set_Enabled(false);
    trmTCPConnection.set_Enabled(false);
    trmExit.set_Enabled(true);
    return m_refusedUnloads >= kUnloadRequestsBeforeForce;
}

void frmMain::Unload()
{
    if (m_unloadAllowed)
        return;
    const bool busy = m_tickRunning || blnCommandBusy;
    if (!QueryUnload())
        return;
    m_unloadAllowed = true;
    trmExit.set_Enabled(false);
    trmVLInitialize.set_Enabled(false);
    trmTCPConnection.set_Enabled(false);
    if (currentForm() == this)
        currentForm() = nullptr;
    if (busy)
        EndWaits();
    if (m_handlerDepth == 0)
        delete this;
    // Otherwise the last handler of this object on the stack deletes it once it has returned.
}

void frmMain::trmExit_Timer()
{
    HandlerScope scope(this);
    trmExit.set_Enabled(false);
    Unload();
}

void frmMain::EndWaits()
{
    // A forced unload: the running request ends unanswered, the socket goes, later requests
    // fail at once, and a dialog of the running tick closes as cancelled.
    CloseSocket();
    AbandonOutstandingRequest();
    if (m_activeDialog)
        m_activeDialog->reject();
}

}  // namespace vl::link
