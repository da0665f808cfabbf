/*
 * Switches constant-transmit mode from its menu item and mirrors the controller's record in the
 * item's check mark; the mark flips only when the device accepts the request, so the mark and the
 * record stay in step.
 */
#include "utilities/ConstantTransmit.h"

#include <vl_link/clsEthernetController.h>

#include <QAction>

namespace vl::app {

void mnuCommandsConstantTransmit_Click(clsEthernetController& gobjVL, QAction& mnuCommandsConstantTransmit)
{
    if (mnuCommandsConstantTransmit.isChecked()) {
        if (gobjVL.Set_TurnOffConstantTransmitMode())
            mnuCommandsConstantTransmit.setChecked(false);
    } else {
        if (gobjVL.Set_TurnOnConstantTransmitMode())
            mnuCommandsConstantTransmit.setChecked(true);
    }
}

void ShowConstantTransmitMark(const clsEthernetController& gobjVL, QAction& mnuCommandsConstantTransmit)
{
    mnuCommandsConstantTransmit.setChecked(gobjVL.ConstantTransmitOn());
}

}  // namespace vl::app
