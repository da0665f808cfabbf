#include "controller/SettingsWrite.h"

#include "controller/ComponentState.h"
#include "controller/Flash.h"
#include "controller/KeptWrites.h"
#include "controller/Packets.h"
#include "controller/Timings.h"
#include "controller/frmMain.h"
#include "controller/frmProgress.h"

#include "common/Delay.h"
#include "platform/SteadyClock.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>

#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace vl::link {

namespace {

using namespace vl::protocol;

// The task rows of the settings write, in the order they are added.
enum SettingsRow : qint32 { Row_Connection = 0, Row_Erase = 1, Row_Programming = 2, Row_Reboot = 3 };
constexpr ProgressTask kSettingsWriteTasks[] = {
    {"Checking for connection", 1000},
    {"Erasing parameter blocks", 11000},
    {"Programing parameters", 4500},
    {"Requesting reboot", 2000},
};
constexpr ProgressTask kResetTasks[] = {{"Requesting reboot", 2000}};
constexpr qint32 Row_ResetReboot = 0;

// Failed passes a settings write tolerates; the next failure ends it (11 passes in all).
constexpr int kFailedPassLimit = 10;

// Runs an operation inside its progress window with blnCommandBusy set and a loss of the link
// held for it (frmMain.h); an unexpected error takes the failure exit.
FlashResults RunWithProgressWindow(std::span<const ProgressTask> tasks,
                                   const std::function<FlashResults(ProgressSession&)>& operation)
{
    return RunHoldingLoss([&] {
        CommandBusyScope busy;
        ProgressSession progress(tasks);
        return operation(progress);
    });
}

quint64 restartsEndingTheLink = 0;
quint64 confirmedRestartsEndingTheLink = 0;

// Ends the connection after the device was asked to reboot: the client receives vlNotConnected
// before the operation returns, and counted already as the restart's end (a confirmed one when
// the unit answered after its reboot request).
void EndConnectionAfterReboot(RebootOutcome outcome)
{
    ++restartsEndingTheLink;
    if (outcome == RebootOutcome::Restarted)
        ++confirmedRestartsEndingTheLink;
    if (frmMain* form = CommunicationForm())
        form->RestartVL();
}

enum class PassResult { Written, Failed, ConnectionLost };

PassResult FailedAt(ProgressSession& progress, qint32 row)
{
    progress.Update(row, frmProgress::Row_Failure);
    return CommandConnectionLost() ? PassResult::ConnectionLost : PassResult::Failed;
}

// Erases one area with the write's copy kept from the moment the request goes out.
bool EraseKept(qint32 area, KeptWrite& kept)
{
    kept.Keep();
    const EraseOutcome outcome = EraseArea(area);
    kept.AfterErase(ErasedNothing(outcome));
    return outcome == EraseOutcome::Erased;
}

// One pass: ping, erase PAR1 then PAR2, write and verify the record pages of both areas.
PassResult SettingsWritePass(ProgressSession& progress, const ParameterRecords& records, KeptWrite& kept)
{
    progress.Update(Row_Connection, frmProgress::Row_Active);
    if (!CheckConnection(Timings().settingsPingWait))
        return FailedAt(progress, Row_Connection);

    progress.Update(Row_Connection, frmProgress::Row_Complete);
    progress.Update(Row_Erase, frmProgress::Row_Active);
    if (!EraseKept(Area_Par1, kept) || !EraseKept(Area_Par2, kept))
        return FailedAt(progress, Row_Erase);

    progress.Update(Row_Erase, frmProgress::Row_Complete);
    progress.Update(Row_Programming, frmProgress::Row_Active);
    // Both areas are written in every pass, so a pass that fails in PAR1 still tells about PAR2.
    const bool par1Written = WritePar1Block(records.par1, true);
    const bool par2Written = WritePar2Block(records.par2, true);
    if (!par1Written || !par2Written)
        return FailedAt(progress, Row_Programming);
    return PassResult::Written;
}

// Runs passes until one writes both areas; a lost connection ends them at once.
PassResult RunSettingsWritePasses(ProgressSession& progress, const ParameterRecords& records, KeptWrite& kept)
{
    int failedPasses = 0;
    for (;;) {
        const PassResult result = SettingsWritePass(progress, records, kept);
        if (result != PassResult::Failed)
            return result;
        ++failedPasses;
        if (failedPasses > kFailedPassLimit)
            return PassResult::Failed;
    }
}

FlashResults SettingsWrite(ProgressSession& progress, const ParameterRecords& records, KeptWrite& kept)
{
    if (RunSettingsWritePasses(progress, records, kept) != PassResult::Written)
        return Flash_Error;

    progress.Update(Row_Programming, frmProgress::Row_Complete);
    RestartAfterCompleteWrite(progress, Row_Reboot);
    return No_Errors;
}

FlashResults Reset(ProgressSession& progress)
{
    progress.Update(Row_ResetReboot, frmProgress::Row_Active);
    const RebootOutcome outcome = RequestRebootOutcome();
    LogRebootOutcome(outcome);
    if (!IsRestart(outcome)) {
        progress.Update(Row_ResetReboot, frmProgress::Row_Failure);
        return Flash_Error;
    }
    progress.Update(Row_ResetReboot, frmProgress::Row_Complete);
    EndConnectionAfterReboot(outcome);
    return No_Errors;
}

// The communication log's line for an outcome that is not a confirmed restart; empty for one.
QString RebootOutcomeLine(RebootOutcome outcome)
{
    switch (outcome) {
    case RebootOutcome::Restarted: break;
    case RebootOutcome::WentDownUnacknowledged:
        return QStringLiteral("% Restart not confirmed: the unit went down without acknowledging the reboot request");
    case RebootOutcome::LinkEndedAtRequest:
        return QStringLiteral("% Restart not confirmed: the connection ended at the reboot request, before the "
                              "unit acknowledged it; the request may not have reached the unit");
    case RebootOutcome::NotSent:
        if (CommandConnectionLost())
            return QStringLiteral("% Reset not done: the connection ended before a reboot request went out");
        return QStringLiteral("% Reset not done: no reboot request reached the unit");
    case RebootOutcome::StillAnswering:
        return QStringLiteral("% Reset not done: the unit kept answering after the reboot requests");
    case RebootOutcome::Failed: return QStringLiteral("% Reset not done: the reboot request ended in an error");
    }
    return {};
}

// Sleeps until the next round is due: rebootRoundPause after the previous round's reboot request
// went out at `previous`.
void WaitForNextRound(std::uint32_t previous)
{
    const std::int64_t left = static_cast<std::int64_t>(Timings().rebootRoundPause)
                            - static_cast<std::int64_t>(TicksSince(previous));
    if (left > 0)
        Delay(static_cast<int>(left));
}

// The time a unit is given to go down, counted from its first reboot request going out at
// `first`: what is left of it now.
qint32 UnitTimeLeft(std::uint32_t first)
{
    const std::int64_t left = static_cast<std::int64_t>(Timings().rebootRounds - 1) * Timings().rebootRoundPause
                            - static_cast<std::int64_t>(TicksSince(first));
    return left > 0 ? static_cast<qint32>(left) : 0;
}

// Command 31 with its one byte 0, after whatever request is on the wire, and a short wait for
// the acknowledgement once it went out; `wentOut` is told first.
void SendRebootRequest(Exchange& reboot, const std::function<void()>& wentOut)
{
    if (!SendPacket(reboot, QByteArray(1, '\0'), Cmd_Reboot, kDefaultId))
        return;
    wentOut();
    WaitForReply(reboot, Timings().rebootWait);
}

}  // namespace

FlashResults WriteSettingsToVL()
{
    // Taken once, so that every pass writes the same records whatever happens to the images
    // meanwhile (a connection loss clears them). Both areas are erased before either is written:
    // the records are kept from the first erase until a write to this unit completes.
    const auto records = std::make_unique<ParameterRecords>(ParameterRecords{bytPar1Image, bytPar2Image});
    KeptWrite kept(*records, nullptr, false);
    const FlashResults result = RunWithProgressWindow(kSettingsWriteTasks, [&](ProgressSession& progress) {
        return SettingsWrite(progress, *records, kept);
    });
    if (result == No_Errors)
        kept.Completed();
    return result;
}

FlashResults ResetVL(bool /*pDoNotWaitForRestart: has no effect*/)
{
    return RunWithProgressWindow(kResetTasks, Reset);
}

RebootOutcome RequestRebootOutcome()
{
    try {
        // Whether the unit answered anything since the first reboot request went out.
        bool heard = false;
        // When the latest reboot request went out: the next round starts a pause after it.
        std::optional<std::uint32_t> previous;
        // When the first one went out (none: no reboot request went out yet); the unit's time
        // runs from it, and its silence from then on is the restart asked for.
        std::optional<std::uint32_t> first;
        std::optional<RestartAwaited> restartAwaited;
        for (int round = 0; round < Timings().rebootRounds; ++round) {
            if (previous)
                WaitForNextRound(*previous);
            Exchange reboot;
            SendRebootRequest(reboot, [&] {
                if (first)
                    return;
                first = reboot.SentAt();
                restartAwaited.emplace();
            });
            previous = reboot.Sent() ? reboot.SentAt() : TickCount();
            heard = heard || reboot.Acknowledged();
            // A unit not heard since its first request may still acknowledge it late: the ping
            // waits out the unit's whole time, so a late acknowledgement (it arrives as the
            // ping's answer) is an answer, and a quiet unit is judged gone down only then.
            const qint32 pingWait = first && !heard ? std::max(Timings().rebootPingWait, UnitTimeLeft(*first))
                                                    : Timings().rebootPingWait;
            // The ping goes out at once, behind a reboot request still owed (Packets.h): a late
            // acknowledgement of it is dropped as owed, and counted here as heard.
            const quint64 repliesBefore = RepliesReceived();
            Exchange ping;
            const bool answered = StandardRequest(ping, Cmd_Ping, {}, pingWait);
            heard = heard || (first.has_value() && RepliesReceived() > repliesBefore);
            if (answered)
                continue;
            // Quiet, or the link ended: the restart, once a request went out.
            if (!first)
                return RebootOutcome::NotSent;
            if (heard)
                return RebootOutcome::Restarted;
            return CommandConnectionLost() ? RebootOutcome::LinkEndedAtRequest : RebootOutcome::WentDownUnacknowledged;
        }
        return first ? RebootOutcome::StillAnswering : RebootOutcome::NotSent;
    } catch (...) {
        AbandonOutstandingRequest();
        return RebootOutcome::Failed;
    }
}

quint64 RestartsEndingTheLink() { return restartsEndingTheLink; }

quint64 ConfirmedRestartsEndingTheLink() { return confirmedRestartsEndingTheLink; }

bool IsRestart(RebootOutcome outcome)
{
    return outcome == RebootOutcome::Restarted || outcome == RebootOutcome::WentDownUnacknowledged
        || outcome == RebootOutcome::LinkEndedAtRequest;
}

void LogRebootOutcome(RebootOutcome outcome)
{
    const QString line = RebootOutcomeLine(outcome);
    if (!line.isEmpty())
        LogForNextConnection(line);
}

void RestartAfterCompleteWrite(ProgressSession& progress, qint32 row)
{
    progress.Update(row, frmProgress::Row_Active);
    const RebootOutcome outcome = RequestRebootOutcome();
    LogRebootOutcome(outcome);
    progress.Update(row, frmProgress::Row_Complete);
    EndConnectionAfterReboot(outcome);
}

}  // namespace vl::link
