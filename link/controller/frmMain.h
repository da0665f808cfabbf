#pragma once

#include "controller/Discovery.h"
#include "controller/HostRoute.h"
#include "platform/VBTimer.h"

#include <vl_link/Enums.h>
#include <vl_link/clsEthernetController.h>

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <QDialog>

#include <functional>

namespace vl::link {

// The hidden communication object: the TCP command connection with its two timers (the
// connection attempt and the TCP connection with its keep-alive), the discovery sockets, the exit
// retry and the operations that end a connection. Never a window.
//
// Losses. A close or error of the socket is a loss, reported as vlNotConnected. When it comes:
//  - While the stored state is vlConnected: a TCP tick reports it at once, or, when the loss
//    arrives while a tick runs (its keep-alive ping, or anything the client does inside the
//    event the tick raised: boxes, waits, writes), as soon as that tick returns.
//  - While the tick downloads: the download's own requests fail and the attempt ends with
//    vlConnectionAttemptFailed.
//  - While a window the tick opens is shown (the login), or after the download's last request:
//    once the download and the login are decided the tick looks at the socket, and a closed one
//    ends the connection as a loss, whatever was typed. vlConnected is never stored on a dead
//    socket.
// Every end the tick raises (a loss, a failed keep-alive ping, a failed attempt) stops the TCP
// timer and closes the socket before the event (a failed ping leaves it open, for a reconnect to
// the same unit) and clears the images after it, so a Connect made inside the client's handler
// keeps what it set up.
// After a loss nothing reconnects by itself: a unit answering later at the address is connected
// only by a new Connect, with the usual states. A loss is dropped instead, and with it the
// outcome of the running download, when the connection was ended or replaced before the tick
// returned: the stored state is no longer the tick's (the ping failed, Disconnect, RestartVL), or
// Connect, Disconnect or RestartVL was called during the tick (they also close a window the tick
// shows, as cancelled); whoever did it has reported it.
// A TCP tick never runs inside another of its connection: one that comes due meanwhile is
// skipped. A tick whose connection was ended or replaced while it waits (Connect, Disconnect,
// RestartVL inside its wait) no longer holds the timer: the new connection's ticks run at once,
// and when the old tick's wait returns it decides nothing (every wait of a tick, the keep-alive
// ping's and the download's, decides only for the connection it worked for).
// The keep-alive pings a unit that sent no reply for keepAliveSilence, or that has owed a reply
// given up for as long (Packets.h), whatever the client asks on its own clock meanwhile; its
// ping goes out behind what the unit owes (or takes the answer of one the unit still owes), and
// one unanswered within keepAlivePingWait ends the connection as a loss, the socket left open.
// While a request waits, the request layer judges a unit that leaves a ping unanswered through
// the keep-alive's whole time (Packets.h): it closes the link, a loss like any other.
// A loss while a device write runs (RunHoldingLoss: the settings write, the firmware write, the
// reset) is held for the write: the write sees the socket closed and ends. One that ends the
// connection itself (RestartVL after its reboot request: the link's end was the unit restarting)
// raises the only vlNotConnected; otherwise the loss is reported once the write returns, as after
// a tick (at once, or when the tick the write runs in returns).
class frmMain : public QObject {
    Q_OBJECT
public:
    // The socket states the timer acts on, numbered as the connection logic has always numbered
    // them; every other state causes no action.
    enum SocketState { sckClosed = 0, sckOpen = 1, sckListening = 2, sckConnecting = 6,
                       sckConnected = 7, sckClosing = 8, sckError = 9 };

    // Loads the object: binds the discovery sockets (a failure shows the TCP/IP box and the load
    // goes on), builds the protocol constants and creates the local-machine object.
    frmMain();
    ~frmMain() override;

    // Ends the connection: timers stopped, vlNotConnected raised, socket closed, images cleared.
    void Disconnect();
    // The same after a reboot request, with the event raised after the images were cleared.
    bool RestartVL();

    // Starts a connection sequence to strVLIPAddress (Connect): fresh attempt counters, first
    // attempt in 10 ms. A connection reaches the unit at the address Connect names: a socket open
    // or still connecting to another address (a failed keep-alive ping leaves it open) is closed
    // first, with the TCP timer stopped, so no request of this sequence reaches the unit there; so
    // is one whose unit still owes replies given up (Packets.h), which would keep the new download
    // waiting for them, or out of step when they never come. One to the same address is kept when
    // the attempt reaches the unit through the interface it was opened through (HostRoute.h; else
    // the attempt closes it): the sequence finds it connected and downloads again on it. Disconnect
    // and RestartVL close the socket, so every later sequence opens its own; the TCP tick connects
    // only to strVLIPAddress, through the interface the attempt chose.
    void StartConnectionSequence();

    // The request to unload (the controller's teardown). Refused while a TCP tick or a device
    // command runs, then repeated by trmExit; the 15th request is allowed. Once allowed the
    // object goes: at once when nothing of it is on the stack, else after the stack unwinds,
    // with its waits ended first.
    void Unload();

    // A modal dialog the running tick shows (the login). It belongs to the connection the tick
    // works on: Connect, Disconnect, RestartVL and a forced unload close it as cancelled (the
    // first three also drop the tick's outcome).
    void SetActiveDialog(QDialog* dialog) { m_activeDialog = dialog; }

    SocketState tcpClientState() const;
    qint32 RefusedUnloads() const { return m_refusedUnloads; }
    // Why the sequence's attempt failed at an address alone (clsEthernetController::
    // LastAddressConflict); cleared by StartConnectionSequence.
    const AddressConflict& AddressConflictOfAttempt() const { return m_addressConflict; }

    QTcpSocket tcpClient;
    Discovery discovery;
    VBTimer trmVLInitialize;
    VBTimer trmTCPConnection;
    VBTimer trmExit;
    clsLocalMachine localMachine;

private:
    void trmVLInitialize_Timer();
    void trmTCPConnection_Timer();
    void trmExit_Timer();
    void tcpClient_Close();
    void tcpClient_Error();

    // The tick's work by the socket's state, with the tick-running flag set.
    void RunTick();
    void OnClosed();
    void OnConnecting();
    void OnConnected();
    // The keep-alive's turn: connected, idle, and the unit silent or owing for keepAliveSilence.
    bool KeepAliveDue() const;
    void FinishDownload(bool loggedIn, quint32 connection);
    void EndConnection(ConnectionState state, bool keepSocket = false);
    void OnError();
    void NextAttempt();
    void CloseSocket();
    void EndTicksConnection();

    bool QueryUnload();
    void EndWaits();

    // A device write holds a loss while it runs; the last one out has it reported.
    friend FlashResults RunHoldingLoss(const std::function<FlashResults()>& write);
    void HoldLoss() { ++m_lossHolders; }
    void ReleaseHeldLoss();

    // Stores a state in the current controller, which raises its event; nothing without one.
    static void StoreState(ConnectionState state);

    // Counts the handlers of this object on the stack; the last one out carries out an unload
    // that was allowed while they ran.
    class HandlerScope;
    friend class HandlerScope;
    int m_handlerDepth = 0;

    // Sends the connection's discovery request when the rule in HostRoute.h asks for one and
    // arms the attempt timer to wait for the answer; false when none went out.
    bool AskDiscoveryFirst();
    void DiscoveryHeard(const QString& address);
    // The units at an address alone leave the choice to the operator: the attempt fails at once
    // and keeps what was heard for the client.
    void FailUndecidedAddress();

    qint32 m_attemptCount = 0;
    qint32 m_connectingTicks = 0;
    bool m_awaitingDiscovery = false;  // the attempt timer's next tick follows the connection's
                                       // discovery request
    bool m_answerHeard = false;        // an answer from the address came during that wait
    AddressConflict m_addressConflict;
    bool m_connectionLost = false;
    int m_lossHolders = 0;            // device writes running that hold a loss for themselves
    quint32 m_connectionCalls = 0;    // EndTicksConnection calls: each ends or replaces the
                                      // connection a running tick works on
    quint32 m_connectedCall = 0;      // m_connectionCalls when vlConnected was last stored
    bool m_tickRunning = false;
    quint32 m_tickConnection = 0;     // m_connectionCalls when the running tick began
    qint32 m_refusedUnloads = 0;
    bool m_socketError = false;       // the socket failed and has not been closed since
    bool m_closingSocket = false;     // CloseSocket is closing it: not a loss
    bool m_unloadAllowed = false;     // go as soon as no handler of this object is on the stack
    QPointer<QDialog> m_activeDialog;
};

// The communication object of the current controller; nullptr when none is loaded.
frmMain* CommunicationForm();

// The state stored in the current controller (vlNotConnected when none exists).
ConnectionState StoredConnectionState();

// Runs a device write with a loss of the link held for it (see Losses above); an unexpected
// error is a Flash_Error.
FlashResults RunHoldingLoss(const std::function<FlashResults()>& write);

}  // namespace vl::link
