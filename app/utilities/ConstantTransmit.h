#pragma once

class QAction;

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// Commands > Constant Transmit. The controller records which unit it turned the mode on for
// (ConstantTransmitOn: the connected unit is in it); the item's check mark shows that record, set
// from it when a connection completes and here by what the device agrees to. With the mark, the
// device is asked to stop constant transmission and the mark goes when it agrees; without it, the
// device is asked to start and the mark is set when it agrees. A refusal leaves the mark as it
// was, without a message.
void mnuCommandsConstantTransmit_Click(clsEthernetController& gobjVL, QAction& mnuCommandsConstantTransmit);

// The mark set from the controller's record, after a path other than the item (Send Command's
// test sub-command with the "on" or "off" byte) may have switched the mode.
void ShowConstantTransmitMark(const clsEthernetController& gobjVL, QAction& mnuCommandsConstantTransmit);

}  // namespace vl::app
