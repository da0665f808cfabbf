#pragma once

#include <QString>
#include <QValidator>

class QLabel;
class QLineEdit;
class QWidget;

namespace vl::app {

// The habits every text box and label of the editor panels and dialogs share.

// The text of the one box a panel or dialog shows for all its refused fields, and its title.
inline constexpr const char* kDataEntryErrorTitle = "Data Entry Error";
inline constexpr const char* kFieldsInRedSetImproperlyText = "Fields in red were set to inproper settings";

// The most a text box holds at all.
inline constexpr int kNoTextLimit = 32767;

// What a box takes beyond a Latin-1 code for every character.
enum class BoxText : quint8 {
    Latin1,
    // Text a record field gives back as it was stored: no byte at which the field reader stops
    // (0 and 255, "\u00FF"), and no control character, which no key types.
    RecordText,
    // Record text that does not begin with "\u00DC": the record takes that byte for its
    // wireless-bridge marker and drops it when the name is read.
    NetworkName,
    // Record text in a masked box: every character entered is kept, as typed (see below).
    Password,
};

// What the window that checks a masked box says of a password holding a character its record
// cannot store (the character is not named: it is part of a secret). Latin-1 text.
inline constexpr const char* kPasswordCharactersText =
    "The password holds a character that the VL cannot store,\r\n"
    "so nothing was saved. A password may use letters, digits,\r\n"
    "spaces and the other printable characters of Western\r\n"
    "European text (Latin-1), except \"\xFF\"; not tabs or line ends.";
// The same for a masked WEP key of the record.
inline constexpr const char* kKeyCharactersText =
    "The WEP key holds a character that the VL cannot store,\r\n"
    "so nothing was saved. A key may use letters, digits, spaces\r\n"
    "and the other printable characters of Western European\r\n"
    "text (Latin-1), except \"\xFF\"; not tabs or line ends.";

// Keeps only characters with a Latin-1 code, the one byte per character the device stores: a
// character typed without a code is refused, and pasted or dropped text loses those characters and
// keeps the rest, as if it had been typed. A box of plain text is also held to its length limit
// (the filter's, so that it applies after the filtering): typing stops there, and a paste keeps
// what fits.
//
// Typed text and the record field it goes into. A box whose text goes into a record's text field
// (AcceptRecordText, AcceptNetworkName) refuses what the operator enters that its record cannot
// give back (an edit that would leave a network name beginning with the marker is refused whole).
// Its limit is the field's capacity, the longest text the field gives back exactly as typed:
// `TextCapacity` of the field's type (31 characters for a 32-byte field, 63 for a 64-byte one),
// `ImageRecord::kBridgeNetworkNameCapacity` for a bridge's network name, a WEP key's own length.
// Such a box never cuts what is entered, however long: a password is never kept other than as
// typed, and the operator sees what was refused. The window's own check refuses text that does
// not fit (`FitsField`; a key that must fill its length, `FillsField`) where it refuses its other
// bad values (the red label and its box at OK, Apply, Next or Save All), and then writes nothing.
// Text set by the program (the record's own) is left as it is, and text the window filled from
// the record and the operator left unedited is not held to the check: it goes back as it was.
//
// Where a character is refused. A visible box refuses, as it is entered, a character its record
// cannot give back (one outside Latin-1, "\u00FF", a tab or line end, another control character):
// the operator sees it not appear. A masked box shows no character, so a character it dropped
// would go unseen, and the password stored would not be the one typed. A masked box of record
// text (AcceptPasswordText: Security Features, the Parameter List's passwords) therefore keeps
// every character entered, typed or pasted, and its window refuses, where it refuses the length
// (`FitsField`), a password that does not hold record text only (`HoldsRecordText`), with
// kPasswordCharactersText, and writes nothing. Boxes that only compare a password (the login
// window, the bulk update's common password) take what is typed whole and compare it exactly, so
// the same keystrokes give the same text everywhere: text no record holds matches no password.
//
// A refused box is shown. A window that refuses a box and points the operator at it (Save All of
// the Parameter List, OK of Security Features, the Options dialog's bar-graph check) does so
// through ShowRefusedBox: the box is made visible first (the tab or stacked page holding it made
// current, a scroll area scrolled to it), then focused and its whole text selected. A box on a
// tab not on show would otherwise hold the focus out of sight, with nothing on screen selected,
// and a masked box's refusal cannot name the box in its text. The main window's panels and the
// wizard's page frames are swapped by their own switchers, which run leave and apply steps; the
// helper never shows them: every refusal there is made by the panel or page on show.
class Latin1Filter : public QValidator {
public:
    Latin1Filter(QLineEdit* box, int maxLength, BoxText rule = BoxText::Latin1);
    State validate(QString& input, int& pos) const override;
    // The length limit of plain text, the field's capacity for record text.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int maxLength) { m_maxLength = maxLength; }
    BoxText Rule() const { return m_rule; }

protected:
    // The box's text before the change being checked.
    const QString& AcceptedText() const { return m_accepted; }

private:
    // Drops from what the operator entered (the part of `input` that differs from the accepted
    // text) the characters the rule refuses; false when the edit is refused whole.
    bool KeepRecordText(QString& input, int& pos) const;
    bool OperatorEdit() const;

    int m_maxLength;
    BoxText m_rule;
    QString m_accepted;  // the box's text before the change being checked
};

// What an edit put into a box: the part of `after` between what it shares with `before` at its
// start and at its end.
struct EnteredPart {
    qsizetype start = 0;
    qsizetype length = 0;
};
EnteredPart EnteredBetween(const QString& before, const QString& after);

// Gives `box` the Latin-1 filter with its present length limit (or `maxLength` when given).
void AcceptLatin1Only(QLineEdit* box, int maxLength = -1);
// The filter for a box whose text goes into a record's text field, or its network name, of
// `capacity` characters.
void AcceptRecordText(QLineEdit* box, int capacity);
void AcceptNetworkName(QLineEdit* box, int capacity);
// The filter of a masked box whose password goes into a record's text field of `capacity`
// characters: it keeps every character entered.
void AcceptPasswordText(QLineEdit* box, int capacity);
// Whether every character of `text` is one a record's text field stores and gives back: a
// printable Latin-1 character other than "\u00FF".
bool HoldsRecordText(const QString& text);
// The capacity of a record-text box's field (-1 for any other box), and a new one for a field
// whose capacity follows another value (a network name when the type becomes a bridge).
int FieldCapacity(const QLineEdit* box);
void SetFieldCapacity(QLineEdit* box, int capacity);
// Whether text fits a field of `capacity` characters: the field gives it back exactly. A box of
// record text is checked against its own capacity; any other box fits.
bool FitsField(const QString& text, int capacity);
bool FitsField(const QLineEdit* box);
// Whether text fills a field of `capacity` characters exactly, as a WEP key fills its length.
bool FillsField(const QString& text, int capacity);

// A locked box shows its text, which can be selected and copied but not changed, on the locked
// background (&HF0FBFF); an unlocked one takes input on the editable background.
void SetTextBoxLocked(QLineEdit* box, bool locked);
bool TextBoxLocked(const QLineEdit* box);

// The label of a refused field turns red (&HFF); the next check turns it black (0) again.
void MarkFieldRefused(QLabel* label, bool refused);
bool FieldMarkedRefused(const QLabel* label);

// The critical "Data Entry Error" box with `text`.
void ShowDataEntryError(const QString& text);

// Gives the box the focus and selects its whole text, as a double click into an editor box does.
void SelectWholeText(QLineEdit* box);
// Shows a refused box (see "A refused box is shown" above): every tab or stacked page between
// the box and its window is made current and every scroll area holding it scrolls to it; then it
// takes the focus with its whole text selected (a text box, or an editable combo box's text).
// False, with nothing changed, when something other than a page hides it (a hidden frame or
// panel: the caller's own switcher shows those).
bool ShowRefusedBox(QWidget* box);

// Gives a control the name tests and scripts find it by, and returns it.
template <typename W>
W* Named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

}  // namespace vl::app
