#pragma once

#include <QtGlobal>

namespace vl {

// The state of the device connection; the argument of ConnectionChanged.
enum ConnectionState : qint32 {
    vlNotConnected = 0,
    vlConnecting = 1,
    vlInitializing = 2,
    vlConnected = 3,
    vlConnectionAttemptFailed = 4,
};

// The rights of the current connection.
enum LoginMode : qint32 {
    No_Login = 0,
    Master = 1,
    Read_Write = 2,
    Read_Only = 3,
    Failed_Login = 4,
    Login_Timeout = 5,
};

// The result of every write, flash and reset operation.
enum FlashResults : qint32 {
    No_Errors = 0,
    User_Stopped = 1,
    Flash_Error = 2,
    Cannot_Open_File = 3,
    VL_Not_Present = 4,
    Incorrect_Permissions = 5,
    DLL_Not_Logged_In = 6,
};

namespace typelib {
inline constexpr const char* ConnectionStateId = "{285D1F81-FC78-4728-8040-7A4D006CAD65}";
inline constexpr const char* LoginModeId = "{B8BE5D78-7527-4C9C-B079-2356DDB82CF6}";
inline constexpr const char* FlashResultsId = "{2389CDBF-942F-4DCD-A248-A2F6EB450670}";
}  // namespace typelib

}  // namespace vl
