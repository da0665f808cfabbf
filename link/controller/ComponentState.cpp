/*
 * Defines the device link's process-wide values: no login, empty addresses and password, no write
 * running.
 */
#include "controller/ComponentState.h"

namespace vl::link {

LoginMode lngLoginMode = No_Login;
QString strVLIPAddress;
QString strVLMACAddress;
QString strConnectPassword;
bool blnWriteFlowRunning = false;
// Null until a controller is created.
clsEthernetController* objController = nullptr;

}  // namespace vl::link
