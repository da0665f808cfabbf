#pragma once

namespace vl::app {

class FirmwarePanel;
class SettingsActions;

// Whether one of the program's writes to a device is running, its result box included: a
// settings save, the firmware panel's update, or the Parameter List's Save All. Null pieces are
// not running.
bool DeviceWriteRunning(const SettingsActions* settings, const FirmwarePanel* firmware);

}  // namespace vl::app
