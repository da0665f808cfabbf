#include "controller/Download.h"

#include "controller/ComponentState.h"
#include "controller/Flash.h"
#include "controller/KeptWrites.h"
#include "controller/Packets.h"
#include "controller/TestModes.h"
#include "controller/Timings.h"
#include "controller/frmLogin.h"
#include "controller/frmMain.h"

#include "platform/SteadyClock.h"
#include "platform/VBConvert.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <initializer_list>
#include <optional>

namespace vl::link {

quint32 lngDownloadStartTime = 0;
bool blnSlowDownload = false;

namespace {

using namespace vl::protocol;

// The common frame of the text readers: the standard request without payload, its reply whole
// by what the reader keeps (`whole`, Packets.h), then the reply's pairs; nothing without an
// acknowledgement.
std::optional<QVector<ReplyPair>> TextRequest(quint8 command, WholeTextRule whole)
{
    CommandBusyScope busy;
    Exchange request(std::move(whole));
    if (!StandardRequest(request, command, {}, Timings().requestWait))
        return std::nullopt;
    return ParseReplyPairs(request.Text());
}

// Loads `address` and reads `count` pages in a row into page firstPage and on of each image.
bool ReadPagesInto(quint32 address, qint32 firstPage, qint32 count, std::initializer_list<qint32> images)
{
    if (!WriteLoadAddress(address))
        return false;
    for (qint32 k = 0; k < count; ++k) {
        ImagePage page{};
        if (!ReadBlock(page))
            return false;
        for (const qint32 which : images)
            WriteImagePage(which, firstPage + k, page);
    }
    return true;
}

constexpr qint32 kParameterPagesRead = 4;
constexpr qint32 kBootRecordPagesRead = 7;     // pages 0-6: the boot record
constexpr qint32 kDefaultsFirstPage = 16;      // pages 16-18: the factory defaults
constexpr qint32 kDefaultsPagesRead = 3;

// One card's firmware version text: "<var>.<major>.<minor>".
struct CardVersion {
    const char* prefix;
    QString (clsGeneralInformation::*get)() const;
    void (clsGeneralInformation::*set)(QString);
};

constexpr CardVersion kCardVersions[] = {
    {"pri", &clsGeneralInformation::strPrimaryCardFirmwareVersion, &clsGeneralInformation::set_strPrimaryCardFirmwareVersion},
    {"nic", &clsGeneralInformation::strNICFirmwareVersion, &clsGeneralInformation::set_strNICFirmwareVersion},
    {"sta", &clsGeneralInformation::strStationCardFirmwareVersion, &clsGeneralInformation::set_strStationCardFirmwareVersion},
};

constexpr const char* kCardVersionParts[] = {"_var", "_major", "_minor"};

// The card version keys: kept, not counted.
QStringList CardVersionKeys()
{
    QStringList keys;
    for (const CardVersion& card : kCardVersions)
        for (const char* part : kCardVersionParts)
            keys << QLatin1String(card.prefix) + QLatin1String(part);
    return keys;
}

void StoreCardVersionPart(clsGeneralInformation& info, const ReplyPair& pair)
{
    for (const CardVersion& card : kCardVersions) {
        const QString prefix = QString::fromLatin1(card.prefix);
        if (pair.Key == prefix + QStringLiteral("_var"))
            (info.*card.set)(pair.Value + QLatin1Char('.'));
        else if (pair.Key == prefix + QStringLiteral("_major"))
            (info.*card.set)((info.*card.get)() + pair.Value + QLatin1Char('.'));
        else if (pair.Key == prefix + QStringLiteral("_minor"))
            (info.*card.set)((info.*card.get)() + pair.Value);
    }
}

struct CardTextKey {
    const char* key;
    QString PCCardSettings::*field;
};
struct CardNumberKey {
    const char* key;
    qint32 PCCardSettings::*field;
};

constexpr CardTextKey kCardTextKeys[] = {
    {"network_name", &PCCardSettings::network_name},
    {"vl_name", &PCCardSettings::vl_name},
    {"partner_vl_name", &PCCardSettings::partner_vl_name},
};
constexpr CardNumberKey kCardNumberKeys[] = {
    {"network_type", &PCCardSettings::network_type},
    {"channel_id", &PCCardSettings::channel_id},
    {"power_management", &PCCardSettings::power_management},
    {"wep_status", &PCCardSettings::wep_status},
    {"wep_index", &PCCardSettings::wep_index},
    {"wep_key_size", &PCCardSettings::wep_key_size},
    {"country_code", &PCCardSettings::country_code},
    {"int_antenna", &PCCardSettings::int_antenna},
    {"which_mac", &PCCardSettings::which_mac},
    {"channel_list", &PCCardSettings::channel_list},
};
constexpr const char* kUncountedCardKey = "channel_list";
constexpr int kCountedCardKeys = 12;

QStringList CountedCardKeys()
{
    QStringList keys;
    for (const CardTextKey& k : kCardTextKeys)
        keys << QLatin1String(k.key);
    for (const CardNumberKey& k : kCardNumberKeys)
        if (QLatin1String(k.key) != QLatin1String(kUncountedCardKey))
            keys << QLatin1String(k.key);
    return keys;
}

// Fills the record from the pairs; nothing when a number does not convert or the count of
// keys other than channel_list is not exactly 12.
std::optional<PCCardSettings> ParseCardSettings(const QVector<ReplyPair>& pairs)
{
    PCCardSettings card;
    int counted = 0;
    for (const ReplyPair& pair : pairs) {
        for (const CardTextKey& k : kCardTextKeys) {
            if (pair.Key == QLatin1String(k.key)) {
                card.*k.field = pair.Value;
                ++counted;
            }
        }
        for (const CardNumberKey& k : kCardNumberKeys) {
            if (pair.Key != QLatin1String(k.key))
                continue;
            const std::optional<qint32> number = CLngText(pair.Value);
            if (!number)
                return std::nullopt;
            card.*k.field = *number;
            if (pair.Key != QLatin1String(kUncountedCardKey))
                ++counted;
        }
    }
    if (counted != kCountedCardKeys)
        return std::nullopt;
    return card;
}

void ShowLoginDialog()
{
    frmLogin dialog;
    const QPointer<frmMain> form = CommunicationForm();
    if (form)
        form->SetActiveDialog(&dialog);
    dialog.exec();
    if (form)
        form->SetActiveDialog(nullptr);
}

}  // namespace

bool ReadGeneralInformation()
{
    const auto pairs = TextRequest(Cmd_GeneralInformation,
                                   HoldsKeys({QStringLiteral("number"), QStringLiteral("date"), QStringLiteral("time")},
                                             CardVersionKeys()));
    if (!pairs)
        return false;
    const auto info = CurrentGeneralInformation();
    int counted = 0;
    for (const ReplyPair& pair : *pairs) {
        if (pair.Key == QLatin1String("number")) {
            info->set_strFirmware_Version(pair.Value);
            ++counted;
        } else if (pair.Key == QLatin1String("date")) {
            info->set_strFirmware_Date(pair.Value);
            ++counted;
        } else if (pair.Key == QLatin1String("time")) {
            info->set_strFirmware_Time(pair.Value);
            ++counted;
        } else {
            StoreCardVersionPart(*info, pair);
        }
    }
    return counted == 3;
}

bool ReadBootStatus()
{
    const auto pairs = TextRequest(Cmd_BootStatus, HoldsKeys({QStringLiteral("boot_stat")}));
    if (!pairs)
        return false;
    int counted = 0;
    for (const ReplyPair& pair : *pairs) {
        if (pair.Key != QLatin1String("boot_stat"))
            continue;
        const std::optional<qint32> value = CLngText(pair.Value);
        if (!value)
            return false;
        CurrentGeneralInformation()->set_blnBoot_Block_Protected(*value != 0);
        ++counted;
    }
    return counted >= 1;
}

bool ReadWhichPar()
{
    // A reply without the key is taken only once the unit has shown it sent nothing more
    // (Packets.h); one it does not show ended by the end of the wait, or cut by the connection's
    // end, is no reply, and the download fails. What this reply names is the set: nothing left
    // from an earlier reply stands for it.
    CurrentGeneralInformation()->set_strWhich_Par(QString());
    const auto pairs = TextRequest(Cmd_ActiveParameterSet, HoldsKeys({QStringLiteral("which_par")}));
    if (!pairs)
        return false;
    for (const ReplyPair& pair : *pairs) {
        if (pair.Key == QLatin1String("which_par"))
            CurrentGeneralInformation()->set_strWhich_Par(pair.Value);
    }
    return true;
}

PCCardSettings ReadPCCardSettings()
{
    const QString error = QStringLiteral("% Error reading PC Card Settings");
    const auto pairs = TextRequest(Cmd_RadioCard, HoldsKeys(CountedCardKeys(), {QLatin1String(kUncountedCardKey)}));
    if (!pairs) {
        WriteLog(error);
        return {};
    }
    WriteLog(QStringLiteral("* Reading PC Card Settings"));
    for (const ReplyPair& pair : *pairs)
        WriteLog(pair.Key + QStringLiteral(" - ") + pair.Value);
    const std::optional<PCCardSettings> card = ParseCardSettings(*pairs);
    if (!card) {
        WriteLog(error);
        return {};
    }
    WriteLog(QStringLiteral("* Done reading PC Card Settings"));
    return *card;
}

bool ReadParameterBlock()
{
    return ReadPagesInto(kPar1Base, 0, kParameterPagesRead, {Which_Par1, Which_Par2});
}

bool ReadBootBlock()
{
    return ReadPagesInto(kBootBase, 0, kBootRecordPagesRead, {Which_Boot})
        && ReadPagesInto(kBootBase + kDefaultsFirstPage * kFlashPageSize, kDefaultsFirstPage, kDefaultsPagesRead,
                         {Which_Boot});
}

bool ReadBackupParameterBlock()
{
    return ReadPagesInto(kPar2Base, 0, kParameterPagesRead, {Which_Par2});
}

bool DownloadConfiguration()
{
    lngDownloadStartTime = TickCount();
    blnSlowDownload = false;
    // The login is judged by the time the unit and the link took: a window the operator opened
    // meanwhile holds the download's waits, and that time is not the unit's.
    const HeldTimeMeter held;
    UnbindKeptWrites();
    if (!ReadGeneralInformation() || !ReadBootStatus() || !ReadParameterBlock() || !ReadBootBlock()
        || !ReadWhichPar())
        return false;
    // A device running from its backup keeps its valid record in PAR2: a later settings write
    // must write that back, not a copy of the invalid PAR1.
    const bool backupSet = CurrentGeneralInformation()->strWhich_Par() == QLatin1String("backup");
    if (backupSet && !ReadBackupParameterBlock())
        return false;
    // Judged on the records exactly as read, before any field of them is read and repaired.
    BindKeptWrites(strVLIPAddress, backupSet);
    const quint32 elapsed = TicksSince(lngDownloadStartTime);
    const quint32 own = elapsed > held.HeldMs() ? elapsed - held.HeldMs() : 0;
    if (own > static_cast<quint32>(Timings().slowDownload))
        blnSlowDownload = true;

    const PCCardSettings card = ReadPCCardSettings();
    CurrentGeneralInformation()->set_lngEncryption_Capability(card.wep_key_size);
    CurrentGeneralInformation()->set_lngChannelList(card.channel_list);
    WriteLog(QStringLiteral("* Done downloading"));
    return true;
}

bool IsProtected(const clsParameter_1& parameters)
{
    return parameters.lngPassword_Status() > 0 && CurrentGeneralInformation()->strWhich_Par() != QLatin1String("backup");
}

bool DownloadAndLogIn()
{
    // Its requests belong to the connection it downloads for: ended or replaced meanwhile, they go
    // out no more, and nothing here touches what the one that replaced it holds.
    const ConnectionScope connection;
    if (!DownloadConfiguration()) {
        if (ConnectionScope::Current())
            ClearVLImages();
        return false;
    }
    if (!ConnectionScope::Current())
        return false;
    const clsParameter_1 parameters;
    const bool isProtected = IsProtected(parameters);
    if (!isProtected) {
        lngLoginMode = Read_Write;
    } else if (!strConnectPassword.isEmpty() || (objController && objController->Unattended())) {
        // Only the read/write password is tried on this path. Unattended, nobody can type one: the
        // login is the given password (an empty one too), and it fails without a window.
        if (!PasswordMatches(strConnectPassword, parameters.strPassword())) {
            lngLoginMode = Failed_Login;
            ClearVLImages();
            return false;
        }
        lngLoginMode = Read_Write;
    } else {
        ShowLoginDialog();
        if (!ConnectionScope::Current())
            return false;
        if (lngLoginMode == Failed_Login) {
            ClearVLImages();
            return false;
        }
    }
    if (blnSlowDownload)
        lngLoginMode = Login_Timeout;
    // A unit left in constant transmit when its last connection ended without Disconnect is
    // taken out of it before this connection completes.
    ControllerAccess::TurnOffConstantTransmitLeftOn();
    return true;
}

}  // namespace vl::link
