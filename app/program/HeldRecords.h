#pragma once

#include "program/DeviceBinding.h"

#include <vl_link/FieldDescriptor.h>

#include <QByteArray>

#include <vector>

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// The records held for a unit
//
// The controller's record objects (Boot_Block, Parameter_1, Defaults, over the component's
// images) hold what was read from the connected unit, what was saved into it, and what the
// operator applied on a panel or in a dialog (the Ethernet, Serial and Wireless panels and the
// apply that starts Save Settings, IP Configuration, Security Features, the Options dialog's
// device flags and thresholds, the Parameter List's boxes stored by Save All, which the boxes go
// on showing): those stay until they are saved or the unit is left. Nothing else stays in them. A flow
// that puts values into them only so that a save writes them (a wizard's Finish for either
// device; Save Settings' own copy of the options and its clearing of the WEP keys) opens a
// HeldRecordsFill before its first write into them and tells it whether the save succeeded:
// - The save succeeded (the unit took the records and restarted, and its records are read
//   afresh at the next connection): Saved(), and nothing is put back.
// - Any other end (the save refused by its own checks or by the controller with nothing sent, a
//   write that failed, a question declined, the fill abandoned): PutBack(), right when the save
//   returns and before any box or choice that follows, so that no box, panel or later write (Save
//   Settings, the save question, a firmware update, Save All) meets values nobody chose. The
//   flow's own answers are not touched: it can fill and save again.
// - What is put back is exactly what was there when the fill opened: every byte of the three
//   records (values a panel applied included, fields that read repaired included) and the
//   component's changed flag, so that ParameterChanged and the question before leaving the unit
//   are as they were.
// - Fills nest (Finish fills, then Save Settings fills the options): a put-back puts back every
//   fill still open, the innermost first, so the records are as they were before the first one
//   before the save says why it did not succeed.
// - Only into the connection the fill opened in. A fill opened with no connection complete, or
//   whose connection has since ended (a write cut by a lost link, the unit connected again, another
//   unit), puts nothing back: those records are another connection's, or no unit's. What a cut
//   write was saving is the component's kept copy, which the next connection's download shows
//   and the next write completes; a put-back never reaches it. A write that failed with the link
//   kept after its erase went out also leaves its copy kept: the records put back are what the
//   next write of this connection writes, and that write completes the copy.
class HeldRecordsFill {
public:
    // Takes the contents of `controller`'s records and notes the connection they belong to.
    // Without a controller there is nothing to take.
    explicit HeldRecordsFill(clsEthernetController* controller);
    // Puts back unless Saved() or PutBack() came first.
    ~HeldRecordsFill();
    HeldRecordsFill(const HeldRecordsFill&) = delete;
    HeldRecordsFill& operator=(const HeldRecordsFill&) = delete;

    // The save succeeded: the fill is what the unit took.
    void Saved();
    // The save did not succeed: this fill and every other still open put back what was there
    // when they opened, the innermost first. Once per fill; later calls do nothing.
    void PutBack();

private:
    // The bytes of one record object where it lies in its image.
    struct RecordBytes {
        RecordPlace place;
        QByteArray bytes;
    };

    void PutBackOwn();

    DeviceBinding m_connection;
    std::vector<RecordBytes> m_records;
    bool m_parameterChanged = false;
    bool m_ended = false;
};

}  // namespace vl::app
