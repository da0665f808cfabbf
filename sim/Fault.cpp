/*
 * Maps each fault kind to its text name and back, and turns rule text of the form "name" or
 * "name:opt=value,opt=value" into a FaultRule and back again. Parsing looks the name up in the
 * same table that FaultName and FaultNames read. FormatFaultRule writes the options in a fixed
 * order of its own.
 */
#include "sim/Fault.h"

#include <array>
#include <utility>

namespace vl::sim {

namespace {

// The lookups scan this table in order and take the first match, and FaultNames lists the names in
// this order.
constexpr std::array<std::pair<Fault, const char*>, 28> kNames{{
    {Fault::Delay, "delay"},
    {Fault::Nak, "nak"},
    {Fault::NoReply, "no-reply"},
    {Fault::NeitherResult, "neither"},
    {Fault::WrongId, "wrong-id"},
    {Fault::BadSignature, "bad-signature"},
    {Fault::ShortPayload, "short-payload"},
    {Fault::SplitReply, "split"},
    {Fault::MergeReply, "merge"},
    {Fault::CloseAfter, "close-after"},
    {Fault::RefuseConnect, "refuse-connect"},
    {Fault::HangConnect, "hang-connect"},
    {Fault::CorruptReadBack, "corrupt-read"},
    {Fault::RefuseErase, "refuse-erase"},
    {Fault::SlowDownload, "slow-download"},
    {Fault::DropKey, "drop-key"},
    {Fault::DuplicateKey, "duplicate-key"},
    {Fault::KeyCase, "key-case"},
    {Fault::PingAfterReboot, "ping-after-reboot"},
    {Fault::LoggedIn, "logged-in"},
    {Fault::CutWrite, "cut-write"},
    {Fault::TwoWrites, "two-writes"},
    {Fault::QuietReboot, "quiet-reboot"},
    {Fault::LateReboot, "late-reboot"},
    {Fault::NoFinalLineFeed, "no-final-lf"},
    {Fault::Trailer, "trailer"},
    {Fault::PacketEnd, "packet-end"},
    {Fault::LookAlike, "look-alike"},
}};

std::optional<int> ParseNumber(const QString& text)
{
    bool ok = false;
    // Only a lowercase "0x" prefix means hex: "0x10" gives 16, "0X10" fails, and "-3" parses as
    // decimal.
    const int value = text.startsWith(QLatin1String("0x")) ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

QString FaultName(Fault fault)
{
    for (const auto& [f, name] : kNames)
        if (f == fault)
            return QLatin1String(name);
    // A fault that has no entry in the table gets an empty name.
    return {};
}

std::optional<Fault> FaultFromName(const QString& name)
{
    for (const auto& [f, n] : kNames)
        if (name == QLatin1String(n))
            return f;
    return std::nullopt;
}

QStringList FaultNames()
{
    QStringList names;
    for (const auto& entry : kNames)
        names << QLatin1String(entry.second);
    return names;
}

std::optional<FaultRule> ParseFaultRule(const QString& text, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error != nullptr)
            *error = why;
        return std::optional<FaultRule>();
    };
    // Only the first colon separates the name from the options, so a missing colon means a bare
    // rule with no options.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? text : text.left(colon);
    const std::optional<Fault> fault = FaultFromName(name);
    if (!fault)
        return fail(QStringLiteral("unknown fault '%1'").arg(name));
    FaultRule rule;
    rule.fault = *fault;
    if (colon < 0)
        return rule;
    // Empty options are skipped, so "nak:" and "nak:cmd=1," both parse.
    for (const QString& option : text.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = option.indexOf(QLatin1Char('='));
        // Rejects an option that has no '=' and one that starts with '=', which would have an
        // empty key.
        if (eq <= 0)
            return fail(QStringLiteral("option '%1' is not name=value").arg(option));
        const QString key = option.left(eq);
        const QString value = option.mid(eq + 1);
        // The key value is kept as raw text and may itself contain '=', because only the first '='
        // splits the option.
        if (key == QLatin1String("key")) {
            rule.key = value;
            continue;
        }
        if (key == QLatin1String("at")) {
            // A repeated "at" replaces the earlier cuts. "at=3/0x10" gives [3, 16], while an empty
            // or zero cut fails the whole rule.
            rule.at.clear();
            for (const QString& cut : value.split(QLatin1Char('/'))) {
                const std::optional<int> bytes = ParseNumber(cut);
                if (!bytes || *bytes == 0)
                    return fail(QStringLiteral("option 'at' needs byte counts other than 0 joined by '/'"));
                rule.at.append(*bytes);
            }
            continue;
        }
        const std::optional<int> number = ParseNumber(value);
        if (!number)
            return fail(QStringLiteral("option '%1' needs a number").arg(key));
        // A repeated cmd, value or times takes the last number given.
        if (key == QLatin1String("cmd"))
            rule.command = *number;
        else if (key == QLatin1String("value"))
            rule.value = *number;
        else if (key == QLatin1String("times"))
            rule.times = *number;
        else
            return fail(QStringLiteral("unknown option '%1'").arg(key));
    }
    // These ranges are checked only after every option has been read, so "trailer:value=5" fails
    // whatever order the options come in.
    if (rule.fault == Fault::Trailer && (rule.ValueOr(0) < 0 || rule.ValueOr(0) > 4))
        return fail(QStringLiteral("a trailer's value is 0 (NUL), 1 (a line), 2 (an unfinished line), 3 (0xFF) or 4 (letters)"));
    if (rule.fault == Fault::PacketEnd && (rule.ValueOr(0) < 0 || rule.ValueOr(0) > 2))
        return fail(QStringLiteral("a packet end's value is 0 (NUL), 1 (CR LF) or 2 (0xFF)"));
    return rule;
}

// Numbers are written in decimal and in the order cmd, value, times, at, key. So
// "nak:times=2,cmd=0x10" comes back as "nak:cmd=16,times=2".
QString FormatFaultRule(const FaultRule& rule)
{
    QStringList options;
    if (rule.command)
        options << QStringLiteral("cmd=%1").arg(*rule.command);
    if (rule.value)
        options << QStringLiteral("value=%1").arg(*rule.value);
    if (rule.times)
        options << QStringLiteral("times=%1").arg(*rule.times);
    if (!rule.at.isEmpty()) {
        QStringList cuts;
        for (const int cut : rule.at)
            cuts << QString::number(cut);
        options << QStringLiteral("at=%1").arg(cuts.join(QLatin1Char('/')));
    }
    if (!rule.key.isEmpty())
        options << QStringLiteral("key=%1").arg(rule.key);
    const QString name = FaultName(rule.fault);
    return options.isEmpty() ? name : name + QLatin1Char(':') + options.join(QLatin1Char(','));
}

}  // namespace vl::sim
