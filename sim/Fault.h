#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <optional>

namespace vl::sim {

// The named ways a simulated device can misbehave. Each one bites at exactly one place of the
// device, where its `if` stands.
enum class Fault {
    Delay,            // the reply leaves `value` ms late
    Nak,              // the request is refused (not carried out)
    NoReply,          // the request is swallowed: not carried out, nothing is sent
    NeitherResult,    // the reply carries result code `value` (default 20), neither ACK nor NAK
    WrongId,          // the reply carries id `value` (default: the request's id + 1)
    BadSignature,     // the reply's signature is damaged
    ShortPayload,     // the reply payload is cut to `value` bytes
    SplitReply,       // the reply leaves in pieces `value` ms apart (default 5), cut at the `at` bytes (default: in two halves)
    MergeReply,       // the reply is held back and leaves in one send with the next reply
    CloseAfter,       // the connection is dropped after a reply (to `cmd`, when given) once `value` requests have been answered on it
    RefuseConnect,    // connects are refused (nothing listens)
    HangConnect,      // connects never complete (the listen queue stays full)
    CorruptReadBack,  // a read page returns one byte changed (flash keeps the right data)
    RefuseErase,      // an erase is refused and nothing is erased
    SlowDownload,     // every reply of the configuration download leaves `value` ms late (default 1000)
    DropKey,          // the first line of `key` is left out of a text reply
    DuplicateKey,     // the first line of `key` appears twice in a text reply
    KeyCase,          // the first line of `key` has its key's letter case swapped
    PingAfterReboot,  // a reboot request is acknowledged but the device keeps running
    LoggedIn,         // discovery replies report zn_logged_in (value, default 1)
    CutWrite,         // the link dies at a page write (at flash address `value`, when given): the connection closes, nothing is written
    TwoWrites,        // the reply leaves as two writes, header then payload, with Nagle's algorithm on from then on
    QuietReboot,      // a reboot request restarts the device at once, unacknowledged
    LateReboot,       // a reboot request is acknowledged; the device answers on and goes down `value` ms later (default 1000)
    NoFinalLineFeed,  // a text reply's last line goes without its line feed
    Trailer,          // a text reply carries bytes after its text: `value` 0 a NUL, 1 a line "OK", 2 an unfinished key line
    PacketEnd,        // every reply carries bytes after it in its send: `value` 0 a NUL, 1 CR LF
    LookAlike,        // a text reply carries, after its header line, a line whose value is a ping's answer
};

// One fault switch of a device. `command` limits it to one command code (any when empty);
// `times` is how often it bites before it switches itself off (without limit when empty); `at` is
// where a split reply is cut, one cut or several, each in bytes from its start or, below 0, from
// its end (split only).
struct FaultRule {
    Fault fault = Fault::Nak;
    std::optional<int> command;
    std::optional<int> value;
    std::optional<int> times;
    QVector<int> at;
    QString key;

    int ValueOr(int fallback) const { return value.value_or(fallback); }
};

// Names as the program's switches and control commands spell them ("no-reply", "drop-key"...).
QString FaultName(Fault fault);
std::optional<Fault> FaultFromName(const QString& name);
QStringList FaultNames();

// Parses "NAME[:option=value,...]" with the options cmd, value, times, key and at (cuts joined
// by "/": "at=23/40/90"). Nothing on error, with the reason in *error; a trailer takes only the
// values 0 to 4, a packet end 0 to 2.
std::optional<FaultRule> ParseFaultRule(const QString& text, QString* error = nullptr);
QString FormatFaultRule(const FaultRule& rule);

}  // namespace vl::sim
