#pragma once

#include <QString>
#include <QtGlobal>

namespace vl {
class clsParameter_1;
}

namespace vl::link {

// The configuration download that follows every TCP connect, and the login decision.

// The radio card's settings as the device reports them (command 83); kept only while the
// download runs. Only wep_key_size and channel_list are used.
struct PCCardSettings {
    QString network_name;
    QString vl_name;
    QString partner_vl_name;
    qint32 network_type = 0;
    qint32 channel_id = 0;
    qint32 power_management = 0;
    qint32 wep_status = 0;
    qint32 wep_index = 0;
    qint32 wep_key_size = 0;
    qint32 country_code = 0;
    qint32 int_antenna = 0;
    qint32 which_mac = 0;
    qint32 channel_list = 0;
};

extern quint32 lngDownloadStartTime;  // tick count when the last download began
// The last download's reads took longer than the limit, counting the unit's and the link's time
// only: time a window opened over the download's waits held them (HeldTimeMeter) is not counted.
extern bool blnSlowDownload;

// The download, then the login: Read_Write for an unprotected device, else the password given to
// Connect, else the login dialog. False (images cleared) when the download or the login failed.
bool DownloadAndLogIn();

// Whether the unit just downloaded is protected: its records carry password protection
// (lngPassword_Status above 0), unless its which-parameter-set reply says exactly "backup" (a
// unit on its backup set, which the memory-fault path sends to the firmware panel, opens
// Read_Write). How or whether the reply names any other set (its key left out, an empty value,
// "real", "Real", another word) never opens a protected unit without its password.
bool IsProtected(const clsParameter_1& parameters);

// General information, boot status, parameter pages, boot pages, active parameter set (and the
// backup parameter pages when the device runs from them), then the radio card, whose failure
// does not count.
bool DownloadConfiguration();

// The text readers. Each marks a device command as running while it waits, and reads its reply
// whole once the reply holds the keys it keeps (Packets.h): "number", "date", "time" (counted)
// and the nine card version keys; "boot_stat" (counted); "which_par"; the radio card's twelve
// counted keys and "channel_list".
bool ReadGeneralInformation();
bool ReadBootStatus();
bool ReadWhichPar();
// An empty record when the device did not answer or the reply lacks or repeats a key.
PCCardSettings ReadPCCardSettings();

// The page readers: PAR1 pages 0-3 into both parameter images; BOOT pages 0-6 and 16-18; and
// PAR2 pages 0-3 into the PAR2 image.
bool ReadParameterBlock();
bool ReadBootBlock();
bool ReadBackupParameterBlock();

}  // namespace vl::link
