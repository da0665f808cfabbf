#pragma once

class QAction;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// Commands > Constant Transmit. The item's check mark is the program's only record of the mode:
// with the mark, the device is asked to stop constant transmission and the mark goes when it
// agrees; without it, the device is asked to start and the mark is set when it agrees. A refusal
// leaves the mark as it was, without a message.
void mnuCommandsConstantTransmit_Click(clsEthernetController& gobjVL, QAction& mnuCommandsConstantTransmit);

}  // namespace vl::app
