#pragma once

namespace vl {
class clsEthernetController;
}

namespace vl::app {

class FirmwarePanel;
class SettingsActions;

// Whether a write to a device is on the stack: the controller's own write, or one of the
// program's flows around it, from their first step to their result boxes (a settings save and
// the save question before a connection is given up, questions included; the firmware panel's
// update; the Parameter List's Save All). Null pieces are not running. The connect sequencer and
// the program's end (every way to end) both wait while it is true.
bool DeviceWriteRunning(const clsEthernetController* controller, const SettingsActions* settings,
                        const FirmwarePanel* firmware);

}  // namespace vl::app
