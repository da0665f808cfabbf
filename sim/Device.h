#pragma once

#include "sim/CommandConnection.h"
#include "sim/DeviceConfig.h"
#include "sim/FaultSet.h"
#include "sim/Flash.h"
#include "sim/FlashRecords.h"
#include "sim/RadioState.h"
#include "sim/ReplyText.h"
#include "sim/RequestLog.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>

#include <memory>
#include <optional>

namespace vl::sim {

// One simulated Vexlo device: a TCP command server on port 15742 of its address, a flash with
// NOR semantics and the boot lock, an up-time clock, the radio state, named faults and a log of
// the requests it received. It runs on the thread's event loop, beside whatever talks to it.
//
// At boot it reads its records from flash (the area it runs from, its address, its names) and
// runs with them until the next boot, as a device does: a settings write takes effect at the
// reboot that follows it.
class Device : public QObject {
    Q_OBJECT
public:
    explicit Device(DeviceConfig config, QObject* parent = nullptr);
    ~Device() override;

    // Power. PowerOn builds the default flash content (or loads the image file) the first time,
    // then boots. False when neither address can be bound.
    bool PowerOn(QString* error = nullptr);
    void PowerOff();
    bool IsOn() const { return m_state == State::On; }
    bool IsRebooting() const { return m_state == State::Rebooting; }
    // Goes silent now (connections dropped, connects unanswered, discovery quiet) and boots again
    // after the reboot time, as on the reboot command.
    void Reboot();
    int Boots() const { return m_boots; }

    QHostAddress Address() const { return m_address; }
    const DeviceConfig& Config() const { return m_config; }
    void SetRebootMs(int ms) { m_config.rebootMs = ms; }
    // The version it reports: from now on, and after each boot unless its MAIN area marks one.
    void SetFirmwareVersion(const QString& version)
    {
        m_config.firmwareVersion = version;
        m_firmwareVersion = version;
    }
    const QString& FirmwareVersion() const { return m_firmwareVersion; }
    // The side of the PC its discovery replies report from now on ("local", "wireless").
    void SetDirection(const QString& direction) { m_config.direction = direction; }

    Flash& GetFlash() { return m_flash; }
    const Flash& GetFlash() const { return m_flash; }
    // What the device runs with since its last boot.
    const DeviceRecord& Record() const { return m_record; }
    RadioState& Radio() { return m_radio; }

    void SetFault(const FaultRule& rule);
    void ClearFault(Fault fault);
    void ClearFaults();
    const FaultSet& Faults() const { return m_faults; }

    const RequestLog& Log() const { return m_log; }
    void ClearLog() { m_log.Clear(); }

    quint32 UpTimeQuarterSeconds() const;
    // The up-time counter reads `quarterSeconds` from now until the next boot; nullopt lets it
    // count the time since the boot again.
    void HoldUpTime(std::optional<quint32> quarterSeconds) { m_heldUpTime = quarterSeconds; }
    int OpenConnections() const { return static_cast<int>(m_connections.size()); }

    // A datagram that reached the discovery port; the exact discovery request is answered from
    // this device's address to the sender's address at the reply port.
    void AnswerDiscovery(const QByteArray& datagram, const QHostAddress& sender);

signals:
    void Booted();
    void RequestReceived(const vl::sim::RequestRecord& record);

private:
    enum class State { Off, On, Rebooting };
    struct Reply {
        quint8 result = 0;
        QByteArray payload;
        bool reboot = false;
        bool silent = false;  // nothing goes out: the device restarts at once
    };

    bool Boot();
    bool BindAddress(const QHostAddress& address);
    // Listens as the state and the connect faults say: normally, hanging or not at all.
    void UpdateListening();
    void HangConnects();
    void StopListening();
    void OnNewConnection();
    void DropConnections();

    void Handle(CommandConnection& connection, const Request& request);
    Reply Execute(const Request& request, bool lockArmed);
    QByteArray ReplyPacket(quint8 code, quint8 result, quint16 id, QByteArray payload);
    Reply Text(quint8 code, ReplyText text);
    static Reply Ack(QByteArray payload = {});
    static Reply Nak();
    void LogRequest(RequestRecord::Transport transport, const Request& request);

    Reply LoadAddress(const QByteArray& payload);
    Reply ReadPage();
    Reply WritePage(const QByteArray& payload);
    Reply LockBoot(const QByteArray& payload, bool lockArmed);
    Reply Erase(quint8 code);
    Reply RebootRequest(const QByteArray& payload);
    Reply TestSubCommand(const QByteArray& payload);
    Reply LinkTestPartner(const QByteArray& payload);
    ReplyText GeneralInformation() const;
    ReplyText RadioCard() const;
    ReplyText IPSettings() const;
    ReplyText NetworkScan();
    ReplyText Status() const;
    ReplyText LinkTest();
    ReplyText PeerScan();
    ReplyText DiscoveryText();
    QString WhichPar() const;

    DeviceConfig m_config;
    Flash m_flash;
    bool m_flashReady = false;
    DeviceRecord m_record;
    QString m_firmwareVersion;  // of the firmware it runs: marked in MAIN, else configured
    RadioState m_radio;
    FaultSet m_faults;
    RequestLog m_log;

    State m_state = State::Off;
    int m_boots = 0;
    QHostAddress m_address;
    QElapsedTimer m_upTime;
    std::optional<quint32> m_heldUpTime;
    QTimer m_rebootTimer;
    QTimer m_goDownTimer;  // late-reboot: the restart a reboot request asked for, still to come
    std::optional<quint32> m_pointer;  // the flash pointer; none until a load address
    bool m_lockArmed = false;
    enum class Listening { None, Normal, Hanging };
    Listening m_listening = Listening::None;

    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_listenFiller;  // fills the listen queue while connects hang
    QUdpSocket m_udp;
    std::vector<CommandConnection*> m_connections;
};

}  // namespace vl::sim
