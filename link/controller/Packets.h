#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

class QTcpSocket;

namespace vl::link {

// The request/reply layer on the TCP command connection: one request outstanding at a time,
// replies reassembled from the stream, the wait for a reply, the reply-text parser and the
// communication log. Component-wide state, as the device link is one per process.

extern bool blnPacketPending;   // a request was sent and its reply has neither arrived nor timed out
extern bool blnACK;             // the reply to the last request acknowledged it
extern bool blnNAK;             // the reply to the last request refused it
extern bool blnCommandBusy;     // a device operation is running (keep-alive and unload wait)
extern bool blnDiagnostics;     // the communication log is written
extern qint32 lngLastPacketID;  // id of the last request sent
extern quint32 lngLastRXTime;   // tick count of the last matching reply
extern QByteArray strReply;     // payload of the last matching reply; emptied by every send

struct ReplyPair {
    QString Key;
    QString Value;
};

// Builds the signature and guard constants (idempotent).
void InitializeProtocolConstants();

// The socket requests go to and replies come from; nullptr detaches. Arriving data is
// reassembled into packets and handed to ReceivePacket.
void AttachCommandSocket(QTcpSocket* socket);
QTcpSocket* CommandSocket();

// Sends one request. False when refused (another request outstanding: waits first) or when the
// send failed. `payload` is the data after the header (empty for none).
bool SendPacket(const QByteArray& payload, qint32 command, qint32 id);

// Takes one whole received packet: checks signature and id, sets the flags, keeps the payload.
void ReceivePacket(const QByteArray& data);

// Waits for the reply to the outstanding request: true when it acknowledged or refused within ms.
bool WaitForReply(qint32 ms);

// The standard request: up to three attempts while the send is refused, one wait once sent.
// Returns blnACK.
bool StandardRequest(qint32 command, const QByteArray& payload, qint32 waitMs, qint32 id = 0xFFFE);

// Ping (command 19): true when the device acknowledged within ms.
bool CheckConnection(qint32 ms);

// Splits reply text into key/value pairs: every line after the first of the form key: [value].
QVector<ReplyPair> ParseReplyPairs(const QString& text);

// The reply payload as text, one character per byte.
QString ReplyText();

// word not 0: splits it into high and low bytes; word 0: joins them into word.
void SplitJoinWord(qint32& high, qint32& low, qint32& word);

// Appends "<tick>: <text>" to log.txt in the data folder while diagnostics are on.
void WriteLog(const QString& text);
// Deletes the log file (at each successful connection, with diagnostics on).
void DeleteLog();

// True when there is no command socket or it is not connected.
bool CommandConnectionLost();

// Marks a device operation as running (blnCommandBusy) for its scope and restores the previous
// mark afterwards, so a query run inside another operation's wait keeps that operation's mark.
class CommandBusyScope {
public:
    CommandBusyScope() : m_previous(blnCommandBusy) { blnCommandBusy = true; }
    ~CommandBusyScope() { blnCommandBusy = m_previous; }
    CommandBusyScope(const CommandBusyScope&) = delete;
    CommandBusyScope& operator=(const CommandBusyScope&) = delete;

private:
    bool m_previous;
};

// Back to the state at load: nothing pending, no flags, empty reply and receive buffer.
void ResetCommunicationState();

}  // namespace vl::link
