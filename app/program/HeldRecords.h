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
// changed flag as they were, and asks, refuses and repairs nothing: what a window checks, asks,
// refuses, falls back on and writes on OK, Apply or leave is what the operator changed in this
// opening of it.
// - Groups. A window's controls fall into groups: the controls one check reads together or one
//   write is made from (an address with its mask, the port boxes with the transport lists, the
//   bar-graph mode with its thresholds, the two login boxes). The window notes what its controls
//   hold once it has loaded them from the records (ControlsAsLoaded). A group whose controls all
//   hold what they were loaded with passes: no check, question, refusal or fallback runs on it,
//   no label turns red, and none of its fields is written. The unit keeps its own values, even
//   ones the window would refuse if typed (an empty name, a list value without an entry, a
//   reserved port, an address outside the PC's subnet, thresholds out of order). Once the
//   operator changes a control of a group, that group is checked, asked about and refused as
//   it always was, and written.
// - Save Settings and the question before leaving the unit apply the open panel this way: a
//   panel whose groups are all as loaded is neither refused nor a reason to ask.
// - A write is made only from a control that holds something else than loaded. Comparing with
//   the record instead is not enough: a window may show two fields in one control (a serial
//   port number for both ports, one packet type for both directions), a choice for a value it
//   has no entry for (a DHCP direction while DHCP is off, a status it does not know), or part of
//   a field (two bits of a word); writing what it shows would replace what the unit holds with a
//   value nobody chose.
// - A value the record already holds is not written again (WriteHeldField): the field writer
//   counts every text that does not read back exactly as a change, a MAC address text always, so
//   such a write would mark the records changed and bring up the save question with nothing
//   changed.
// - A look repairs nothing. Reading a field that shows erased flash repairs it in the record (the
//   record's rule) and marks the records changed. A loader filling its controls, a handler showing
//   a field again, a report and a check that only reads, wherever they read a field the record
//   repairs, read inside a HeldRecordsLook: the controls show the repaired value, the records keep
//   the unit's erased one until the operator changes that group. So what a save writes does not
//   depend on which windows were looked at. The connection's own reads (the download and the
//   handling of its completion, before the component clears the changed flag) repair as the
//   record does: those repairs are written with the next save the operator asks for, and bring up
//   no save question.
// Where a window's own rule writes a value the operator did not type (the LED bar-graph defaults
// while the mode is on and the unit's field holds no thresholds), its header says so.

namespace detail {

// The bytes of the three records held for the connected unit and the changed flag, taken at one
// moment, to be put back into that connection only.
class HeldRecordsBytes {
public:
    // Takes nothing without a controller or with no connection complete.
    explicit HeldRecordsBytes(const clsEthernetController* controller);
    // Puts them back when the connection they were taken in is still the current one.
    void PutBack() const;

private:
    // The bytes of one record object where it lies in its image.
    struct RecordBytes {
        RecordPlace place;
        QByteArray bytes;
    };

    DeviceBinding m_connection;
    std::vector<RecordBytes> m_records;
    bool m_parameterChanged = false;
};

}  // namespace detail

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
    void PutBackOwn();

    detail::HeldRecordsBytes m_held;
    bool m_ended = false;
};

// A look at the held records: whatever is read inside it to show a unit leaves the records'
// bytes and their changed flag as they were when it opened (the repairs of erased fields the
// reads made are put back when it closes), in the connection it opened in. Open it around reads
// only: a write made inside it is put back too. Looks nest; a fill inside a look is its own.
class HeldRecordsLook {
public:
    explicit HeldRecordsLook(const clsEthernetController* controller) : m_held(controller) {}
    ~HeldRecordsLook() { m_held.PutBack(); }
    HeldRecordsLook(const HeldRecordsLook&) = delete;
    HeldRecordsLook& operator=(const HeldRecordsLook&) = delete;

private:
    detail::HeldRecordsBytes m_held;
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
