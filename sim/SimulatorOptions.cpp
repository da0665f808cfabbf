/*
 * Turns the program's command line into device configurations and starting faults, and builds the
 * help text. Parse reads every switch first, collecting the device count, addresses, per-device
 * lists and fault specifications, and only then builds the configurations: the count and addresses
 * fix how many devices there are, each list switch is applied device by device in the order given,
 * and fault specifications are resolved against the final count. The first problem ends parsing
 * with its reason.
 */
#include "sim/SimulatorOptions.h"

#include "sim/ControlChannel.h"

#include <functional>

namespace vl::sim {

namespace {

// As many as a discovery run of the component keeps.
constexpr int kMaxDevices = 1024;

// Pairs a switch name with the setter for one device; the setter returns false for an unacceptable
// value, which Parse reports as a bad value.
struct ListOption {
    const char* name;
    std::function<bool(DeviceConfig&, const QString&)> apply;
};

// The result is written even when conversion fails (toInt gives 0 then); callers stop on the false
// return.
bool ToInt(const QString& text, int& out)
{
    bool ok = false;
    out = text.toInt(&ok);
    return ok;
}

// Options whose value is a comma-separated list: item k goes to device k, and a single item goes
// to every device.
const std::vector<ListOption>& ListOptions()
{
    // Built once on first use and never changed, so the pointers into it that Parse keeps stay
    // valid. Each setter stores the value and then says whether it was acceptable: name, firmware
    // and image must not be empty, reboot-ms must be a whole number of at least 0, a MAC must be
    // 17 characters, and the other numbers must parse as integers.
    static const std::vector<ListOption> options{
        {"name", [](DeviceConfig& c, const QString& v) { c.vlName = v; return !v.isEmpty(); }},
        {"network-name", [](DeviceConfig& c, const QString& v) { c.networkName = v; return true; }},
        {"network-type", [](DeviceConfig& c, const QString& v) { return ToInt(v, c.networkType); }},
        {"password-status", [](DeviceConfig& c, const QString& v) { return ToInt(v, c.passwordStatus); }},
        {"password", [](DeviceConfig& c, const QString& v) { c.password = v; return true; }},
        {"read-only-password", [](DeviceConfig& c, const QString& v) { c.readOnlyPassword = v; return true; }},
        {"master-password", [](DeviceConfig& c, const QString& v) { c.masterPassword = v; return true; }},
        {"firmware", [](DeviceConfig& c, const QString& v) { c.firmwareVersion = v; return !v.isEmpty(); }},
        {"image", [](DeviceConfig& c, const QString& v) { c.imageFile = v; return !v.isEmpty(); }},
        {"reboot-ms", [](DeviceConfig& c, const QString& v) { return ToInt(v, c.rebootMs) && c.rebootMs >= 0; }},
        {"channel-list", [](DeviceConfig& c, const QString& v) { return ToInt(v, c.channelList); }},
        {"mac", [](DeviceConfig& c, const QString& v) { c.macAddress = v; return v.size() == 17; }},
        {"direction",
         [](DeviceConfig& c, const QString& v) {
             c.direction = v;
             // Only the two sides the help text names are accepted, compared case-sensitively.
             return v == QLatin1String("local") || v == QLatin1String("wireless");
         }},
    };
    return options;
}

// Splits "--name=value" into name and value; "--name" alone leaves the value to the next argument.
bool TakeOption(const QStringList& args, int i, QString& name, QString& value, bool& hasValue)
{
    const QString arg = args[i];
    // Anything without two leading dashes is a plain argument, which Parse rejects.
    if (!arg.startsWith(QLatin1String("--")))
        return false;
    const qsizetype eq = arg.indexOf(QLatin1Char('='));
    // Example: in "--fault=nak" the '=' is at 7, so the name is mid(2, 5) = "fault" and the value
    // "nak"; "--devices" has no '=', and mid(2, -1) takes the rest, "devices".
    name = arg.mid(2, eq < 0 ? -1 : eq - 2);
    // An '=' with nothing after it still counts as a value, the empty string, so "--name=" reaches
    // the setter and fails there.
    hasValue = eq >= 0;
    if (hasValue)
        value = arg.mid(eq + 1);
    return true;
}

}  // namespace

std::optional<SimulatorOptions> SimulatorOptions::Parse(const QStringList& arguments, QString* error)
{
    // `error` must not be null: every failure writes its reason through it.
    auto fail = [error](const QString& why) {
        *error = why;
        return std::optional<SimulatorOptions>();
    };
    SimulatorOptions options;
    // -1 marks that no --devices was given; the count is settled only after every switch is read.
    int count = -1;
    QStringList addresses;
    // Each list switch is kept with its entry in ListOptions and its items; a repeated switch adds
    // another entry, applied later in order, so the last one wins.
    QVector<QPair<const ListOption*, QStringList>> lists;
    QStringList faultSpecs;
    bool bootLocked = false;

    for (int i = 0; i < arguments.size(); ++i) {
        QString name;
        QString value;
        bool hasValue = false;
        if (!TakeOption(arguments, i, name, value, hasValue))
            return fail(QStringLiteral("unexpected argument '%1'").arg(arguments[i]));
        // Flag switches are checked before any value is fetched, so "--help" never swallows the
        // next argument, and a value given with '=' is ignored.
        if (name == QLatin1String("help")) {
            options.help = true;
            continue;
        }
        if (name == QLatin1String("no-control")) {
            options.control = false;
            continue;
        }
        if (name == QLatin1String("boot-locked")) {
            bootLocked = true;
            continue;
        }
        // Without '=', the next argument is the value whatever it looks like: "--name --help"
        // names the devices "--help".
        if (!hasValue) {
            if (i + 1 >= arguments.size())
                return fail(QStringLiteral("--%1 needs a value").arg(name));
            value = arguments[++i];
        }
        if (name == QLatin1String("devices")) {
            // A repeated --devices replaces the earlier count; a bad or out-of-range number ends
            // parsing at once.
            if (!ToInt(value, count) || count < 1 || count > kMaxDevices)
                return fail(QStringLiteral("--devices takes 1 to %1").arg(kMaxDevices));
        } else if (name == QLatin1String("address")) {
            // Addresses accumulate over repeated --address switches, and empty items from stray
            // commas are dropped.
            addresses << value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (name == QLatin1String("fault")) {
            faultSpecs << value;
        } else if (name == QLatin1String("write-image")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--write-image needs a file name"));
            options.writeImage = value;
        } else {
            const auto& all = ListOptions();
            const auto it = std::find_if(all.begin(), all.end(), [&](const ListOption& o) { return name == QLatin1String(o.name); });
            if (it == all.end())
                return fail(QStringLiteral("unknown switch --%1").arg(name));
            // Empty items are kept here, unlike for addresses: "A,,C" gives three items and the
            // empty one reaches its setter.
            lists.append({&*it, value.split(QLatin1Char(','))});
        }
    }

    // A given --devices must match the number of addresses: "--devices 3 --address A,B" fails with
    // "--devices 3 but 2 addresses".
    if (!addresses.isEmpty() && count >= 0 && count != addresses.size())
        return fail(QStringLiteral("--devices %1 but %2 addresses").arg(count).arg(addresses.size()));
    if (count < 0)
        count = addresses.isEmpty() ? 1 : static_cast<int>(addresses.size());
    for (int k = 0; k < count; ++k) {
        // Each device starts from the defaults of its index; a given address replaces the default
        // one, and the MAC and serial number are cleared before FillIdentityFromAddress runs on
        // it.
        DeviceConfig config = DeviceConfig::ForIndex(k);
        if (!addresses.isEmpty()) {
            const QHostAddress address(addresses[k]);
            // Rejects text that does not parse as IPv4, such as IPv6 or names, and the
            // any-address, which belongs to no single device.
            if (address.protocol() != QAbstractSocket::IPv4Protocol || address == QHostAddress(QHostAddress::AnyIPv4))
                return fail(QStringLiteral("'%1' is not a device address").arg(addresses[k]));
            config.address = address;
            config.macAddress.clear();
            config.serialNumber.clear();
            config.FillIdentityFromAddress();
        }
        // Boot locking is a plain flag, not a list, so every device gets the same value.
        config.bootLocked = bootLocked;
        options.devices.append(config);
    }
    // List switches are applied after all devices exist, so where they stand relative to --devices
    // or --address does not matter.
    for (const auto& [option, values] : lists) {
        // With three devices, "--name A" applies to all and "--name A,B,C" gives one each, but
        // "--name A,B" fails.
        if (values.size() != 1 && values.size() != count)
            return fail(QStringLiteral("--%1 needs one value or one per device").arg(QLatin1String(option->name)));
        for (int k = 0; k < count; ++k)
            if (!option->apply(options.devices[k], values[values.size() == 1 ? 0 : k]))
                return fail(QStringLiteral("bad value for --%1").arg(QLatin1String(option->name)));
    }
    // Each specification is parsed with the final device count, after every device configuration
    // has been built.
    for (const QString& spec : faultSpecs) {
        QString why;
        const std::optional<ControlChannel::Target> target = ControlChannel::ParseFaultTarget(spec, count, &why);
        if (!target)
            return fail(QStringLiteral("--fault %1: %2").arg(spec, why));
        options.faults.append({target->device, target->rule});
    }
    return options;
}

QString SimulatorOptions::HelpText()
{
    // The fault names joined by spaces fill %1 and the control channel's command help fills %2;
    // the two-string arg substitutes both in one pass, so a '%' sequence inside the first text is
    // never taken for the second placeholder.
    return QStringLiteral(
               "Usage: vexlo-sim [switches]\n"
               "Simulated Vexlo devices for tests and the demo. Runs only inside scripts/lab.\n"
               "Each device listens on TCP port 15742 of its own address; one UDP listener on port\n"
               "15700 answers discovery for every device, each reply from that device's address.\n"
               "\n"
               "Devices:\n"
               "  --devices N               number of devices, 1 to 1024 (default 1, or one per --address)\n"
               "  --address A[,B...]        device addresses (default 10.77.0.11 upward; more devices than\n"
               "                            the lab's /24 holds (244) need VL_LAB_PREFIX=22 scripts/lab ...,\n"
               "                            which holds 1012)\n"
               "\n"
               "Per device (a comma-separated list: item k for device k, one item for all):\n"
               "  --name NAME               device name (default VL-1, VL-2, ...)\n"
               "  --network-name NAME       wireless network name (default Office)\n"
               "  --network-type N          3 peer to peer, 4 infrastructure, 6 bridge (default 4)\n"
               "  --mac MAC                 MAC address (default 02:56:58 and the address's last three octets)\n"
               "  --password-status N       0 unprotected, above 0 protected (default 0)\n"
               "  --password TEXT           read/write password\n"
               "  --read-only-password TEXT read-only password\n"
               "  --master-password TEXT    master password in the boot block (default empty)\n"
               "  --firmware VERSION        firmware version reported (default 3.15)\n"
               "  --image FILE.mem          load the flash from an image file instead of the default content\n"
               "  --reboot-ms MS            silence after a reboot request (default 3000)\n"
               "  --channel-list MASK       the radio card's channels, bit n-1 for channel n (default 2047)\n"
               "  --direction SIDE          side of the PC discovery reports: local or wireless (default local)\n"
               "  --boot-locked             start with the boot area locked\n"
               "\n"
               "Firmware image:\n"
               "  --write-image FILE        write a firmware image file and end, starting no device (needs\n"
               "                            no lab): BOOT, PAR1 and PAR2 from the first device's flash as\n"
               "                            the switches above make it, then a full MAIN area that carries\n"
               "                            packet signatures as real firmware does. Vantelo lists the files\n"
               "                            ImageData/??_???*.mem: VL_316A.mem is shown as \"VL 3.16A\"\n"
               "\n"
               "Faults:\n"
               "  --fault [DEV@]NAME[:cmd=C,value=V,times=K,key=KEY,at=BYTES[/BYTES...]]\n"
               "      DEV is the 1-based device number (every device when left out); cmd limits the\n"
               "      fault to one command code; times makes it switch itself off after K bites.\n"
               "      NAME is one of: %1\n"
               "      delay(value ms) nak no-reply neither(result code, default 20) wrong-id(id)\n"
               "      bad-signature short-payload(bytes kept) split(gap ms; at=cuts in bytes, e.g. 23/60) merge\n"
               "      close-after(requests) two-writes\n"
               "      refuse-connect hang-connect corrupt-read(byte) refuse-erase slow-download(ms per reply)\n"
               "      drop-key duplicate-key key-case (key=name, e.g. key=time or key=noise;\n"
               "        drop-key: several joined by '/', e.g. key=pri_var/pri_major)\n"
               "      ping-after-reboot quiet-reboot late-reboot(ms to going down) logged-in(value) no-final-lf\n"
               "      trailer(0 a NUL, 1 a line OK, 2 an unfinished key line, 3 0xFF, 4 letters, after a text reply)\n"
               "      packet-end(0 a NUL, 1 CR LF, 2 0xFF after every packet)\n"
               "\n"
               "Control:\n"
               "  --no-control              do not read commands from standard input\n"
               "  Standard input takes one command per line; each answer ends with a line 'ok' or\n"
               "  'error: ...'. Commands:\n"
               "%2"
               "\n"
               "  --help                    this text\n")
        .arg(FaultNames().join(QLatin1Char(' ')), ControlChannel::CommandHelp());
}

}  // namespace vl::sim
