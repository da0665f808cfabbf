#pragma once

#include <vl_link/Enums.h>

#include <QString>

namespace vl {
class clsEthernetController;
}

namespace vl::link {

// Component-wide values of the device link (one set per process, shared by every controller).
extern LoginMode lngLoginMode;        // rights of the current connection
extern QString strVLIPAddress;        // the device to connect to
extern QString strVLMACAddress;       // its MAC address; empty means no host route
extern QString strConnectPassword;    // the password given to Connect
extern bool blnWriteFlowRunning;      // a settings write, firmware write or reset is running

// The most recently created controller; not owning. Cleared at its teardown.
extern clsEthernetController* objController;

}  // namespace vl::link
