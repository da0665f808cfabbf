#pragma once

#include "program/DeviceBinding.h"

#include <vl_link/FieldDescriptor.h>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <vector>

class QWidget;

namespace vl {
class ImageRecord;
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
//
// A window confirmed (OK, Apply) or left with nothing changed leaves the held records and their
// changed flag as they were, and asks no save question. A window that shows values of the records
// and writes them back on OK, Apply or leave writes only what the operator changed there:
// - It notes what its controls hold once it has loaded them from the records (ControlsAsLoaded),
//   and at OK, Apply or leave writes a field only when a control it writes that field from holds
//   something else now. Comparing with the record instead is not enough: a window may show two
//   fields in one control (a serial port number for both ports, one packet type for both
//   directions), a choice for a value it has no entry for (a DHCP direction while DHCP is off, a
//   status it does not know), or part of a field (two bits of a word); writing what it shows
//   would replace what the unit holds with a value nobody chose.
// - Its checks and refusals stay as they are: what a window refuses it refuses whether or not the
//   operator changed it; only the writes wait for a change.
// - A value the record already holds is not written again (WriteHeldField): the field writer
//   counts every text that does not read back exactly as a change, a MAC address text always, so
//   such a write would mark the records changed and bring up the save question with nothing
//   changed.
// - What a loader puts into its controls to show a unit writes nothing into the records.
// Where a window's own rule writes a value the operator did not type (the LED bar-graph defaults
// while the mode is on and the unit's field holds no thresholds), its header says so.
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

// The values of the controls a window writes into the held records from, as it loaded them: a
// box's text, a list's choice (index and text), a check box's state, an option button's or other
// button's checked state, a slider's position. The window calls Loaded() at the end of each load
// from the records, and asks Changed() before it writes a field from those controls.
class ControlsAsLoaded {
public:
    ControlsAsLoaded() = default;
    explicit ControlsAsLoaded(std::vector<const QWidget*> controls);

    // The window has just loaded its controls from the records: their values now are the shown ones.
    void Loaded();
    // Whether any of `controls` holds something other than it held when last loaded; with no
    // controls named, any of the window's. Always true before the first Loaded(), so that a window
    // that never loaded writes as it did. A control the window did not name counts as changed.
    bool Changed(std::initializer_list<const QWidget*> controls = {}) const;
    bool Changed(const std::vector<const QWidget*>& controls) const;

private:
    static QString ValueOf(const QWidget* control);

    std::vector<const QWidget*> m_controls;
    std::optional<std::vector<QString>> m_loaded;
};

// Writes `value` into `record`'s property `name` (WEP table entry `index`) unless the property
// already reads that value, so that a value the record holds is never counted as a change.
// Returns whether the property was written (false also for an unknown name or a value of the
// wrong kind, as SetProperty).
bool WriteHeldField(ImageRecord& record, const char* name, const QVariant& value, qint32 index = 0);

}  // namespace vl::app
