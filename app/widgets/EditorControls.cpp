/*
 * Filters what operators enter into QLineEdits by rule: Latin1Filter is installed as a box's
 * validator by the Accept functions and compares each change with the box's last accepted text.
 * Plain boxes drop characters without a Latin-1 code and cut pastes at the limit. Record-text
 * boxes also drop characters a record cannot give back, only within the part just entered.
 * Capacity helpers read and change the limit through that filter. The remaining helpers lock
 * boxes, colour refused labels, show the error box and bring a refused box into view with its text
 * selected.
 */
#include "widgets/EditorControls.h"

#include "program/modGeneral.h"

#include "platform/Latin1.h"
#include "platform/MsgBox.h"

#include <vl_link/ImageRecord.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>

namespace vl::app {

namespace {

// FieldMarkedRefused compares against exactly this colour, so a label coloured any other way does
// not count as refused.
const QColor kRefusedLabelColor{0xFF, 0x00, 0x00};  // &HFF
const QColor kLabelColor{0x00, 0x00, 0x00};

// A printable Latin-1 character other than the 255 at which a record's text ends.
bool IsRecordTextCharacter(QChar ch)
{
    // Accepts 0x20 to 0x7E and 0xA0 to 0xFE; the control ranges 0 to 0x1F and 0x7F to 0x9F, and
    // 0xFF, are refused.
    const char16_t code = ch.unicode();
    return (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code < 0xFF);
}

void InstallTextFilter(QLineEdit* box, int maxLength, BoxText rule)
{
    if (!box)
        return;
    // A negative maxLength keeps the box's present limit as the filter's limit.
    const int limit = maxLength >= 0 ? maxLength : box->maxLength();
    // The box's own limit would cut a paste before the filter saw it.
    box->setMaxLength(kNoTextLimit);
    // The filter is created with the box as its QObject parent, so it is deleted with the box.
    box->setValidator(new Latin1Filter(box, limit, rule));
}

}  // namespace

Latin1Filter::Latin1Filter(QLineEdit* box, int maxLength, BoxText rule)
    : QValidator(box), m_maxLength(maxLength), m_rule(rule)
{
    if (!box)
        return;
    // Seeded with the present text; textChanged then keeps m_accepted at the last accepted text,
    // which validate compares the next edit against.
    m_accepted = box->text();
    connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { m_accepted = text; });
}

QValidator::State Latin1Filter::validate(QString& input, int& pos) const
{
    // A masked box keeps what is entered: its window refuses what the record cannot hold.
    if (m_rule == BoxText::Password)
        return Acceptable;
    // Drops characters without a Latin-1 code and moves the cursor back once for each dropped
    // character before it: "aЖb" with pos 3 becomes "ab" with pos 2.
    QString kept;
    kept.reserve(input.size());
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (IsLatin1(QString(input.at(i))))
            kept.append(input.at(i));
        else if (i < pos)
            --pos;
    }
    // The record-text rules apply only to operator edits; text the program sets passes through
    // them unchanged.
    if (m_rule != BoxText::Latin1 && OperatorEdit() && !KeepRecordText(kept, pos))
        return Invalid;
    // What was just inserted ends at the cursor; its tail beyond the limit is what typing would
    // have refused.
    const qsizetype before = m_accepted.size();
    // The excess is measured against the larger of the limit and the old length, so text already
    // over the limit is cut only when it grows. Limit 5, "abcd", "xyz" pasted at the end:
    // "abcdxyz", pos 7, excess 2, giving "abcdx" with pos 5.
    const qsizetype excess = kept.size() - std::max<qsizetype>(m_maxLength, before);
    if (m_rule == BoxText::Latin1 && excess > 0 && kept.size() > before) {
        // The cut never reaches before the start of the text.
        const qsizetype cut = std::min<qsizetype>(excess, pos);
        kept.remove(pos - cut, cut);
        pos -= static_cast<int>(cut);
    }
    input = kept;
    return Acceptable;
}

// Typing, deleting, pasting and dropping are undoable edits; the program's setText is none.
bool Latin1Filter::OperatorEdit() const
{
    const auto* box = qobject_cast<const QLineEdit*>(parent());
    return box && box->isModified();
}

bool Latin1Filter::KeepRecordText(QString& input, int& pos) const
{
    // Only the entered part is filtered; the text around it is kept as it was.
    const EnteredPart entered = EnteredBetween(m_accepted, input);
    const qsizetype start = entered.start;
    const qsizetype tail = input.size() - entered.start - entered.length;
    const bool networkName = m_rule == BoxText::NetworkName;
    QString kept = input.left(start);
    for (qsizetype i = start; i < input.size() - tail; ++i) {
        const QChar ch = input.at(i);
        // The marker is dropped only where it would become the name's first character.
        const bool leadingMarker = networkName && kept.isEmpty() && ch == ImageRecord::kNetworkNameMarker;
        if (IsRecordTextCharacter(ch) && !leadingMarker)
            kept.append(ch);
        else if (i < pos)
            --pos;
    }
    kept.append(input.right(tail));
    // A deletion that leaves the marker first would make the record drop it.
    if (networkName && kept.startsWith(ImageRecord::kNetworkNameMarker)
        && !m_accepted.startsWith(ImageRecord::kNetworkNameMarker))
        return false;
    input = kept;
    return true;
}

EnteredPart EnteredBetween(const QString& before, const QString& after)
{
    // Finds the common start, then the common end, capped so that the two do not overlap. "abc" to
    // "abXc": start 2, tail 1, entered length 1 ("X"). "aa" to "aaa": start 2, tail 0, length 1.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype start = 0;
    while (start < shorter && before.at(start) == after.at(start))
        ++start;
    qsizetype tail = 0;
    while (tail < shorter - start && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    return {start, after.size() - start - tail};
}

void AcceptLatin1Only(QLineEdit* box, int maxLength) { InstallTextFilter(box, maxLength, BoxText::Latin1); }

void AcceptRecordText(QLineEdit* box, int capacity) { InstallTextFilter(box, capacity, BoxText::RecordText); }

void AcceptNetworkName(QLineEdit* box, int capacity) { InstallTextFilter(box, capacity, BoxText::NetworkName); }

void AcceptPasswordText(QLineEdit* box, int capacity) { InstallTextFilter(box, capacity, BoxText::Password); }

// Empty text holds record text.
bool HoldsRecordText(const QString& text) { return std::all_of(text.begin(), text.end(), IsRecordTextCharacter); }

namespace {

Latin1Filter* RecordTextFilter(const QLineEdit* box)
{
    // Only record-text rules count; a plain Latin-1 filter, another validator or no validator
    // gives null, so FieldCapacity returns -1.
    auto* filter = box ? dynamic_cast<Latin1Filter*>(const_cast<QValidator*>(box->validator())) : nullptr;
    return filter && filter->Rule() != BoxText::Latin1 ? filter : nullptr;
}

}  // namespace

int FieldCapacity(const QLineEdit* box)
{
    const Latin1Filter* filter = RecordTextFilter(box);
    return filter ? filter->MaxLength() : -1;
}

void SetFieldCapacity(QLineEdit* box, int capacity)
{
    if (Latin1Filter* filter = RecordTextFilter(box))
        filter->SetMaxLength(capacity);
}

// A negative capacity fits nothing; FitsField(box) handles -1 before calling this.
bool FitsField(const QString& text, int capacity) { return capacity >= 0 && text.size() <= capacity; }

bool FillsField(const QString& text, int capacity) { return capacity >= 0 && text.size() == capacity; }

bool FitsField(const QLineEdit* box)
{
    if (!box)
        return false;
    const int capacity = FieldCapacity(box);
    // A box without a record-text filter always fits.
    return capacity < 0 || FitsField(box->text(), capacity);
}

void SetTextBoxLocked(QLineEdit* box, bool locked)
{
    if (!box)
        return;
    box->setReadOnly(locked);
    QPalette palette = box->palette();
    // The box is made read-only and its background colour set in the same step, so its look
    // matches its state.
    palette.setColor(QPalette::Base, locked ? kLockedBackColor : EditableBackColor());
    box->setPalette(palette);
}

bool TextBoxLocked(const QLineEdit* box) { return box && box->isReadOnly(); }

void MarkFieldRefused(QLabel* label, bool refused)
{
    if (!label)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, refused ? kRefusedLabelColor : kLabelColor);
    label->setPalette(palette);
}

bool FieldMarkedRefused(const QLabel* label)
{
    return label && label->palette().color(QPalette::WindowText) == kRefusedLabelColor;
}

void ShowDataEntryError(const QString& text)
{
    MsgBox(text, vbCritical | vbOKOnly, QString::fromLatin1(kDataEntryErrorTitle));
}

void SelectWholeText(QLineEdit* box)
{
    if (!box)
        return;
    // Focus first, then the whole text selected.
    box->setFocus();
    box->selectAll();
}

bool ShowRefusedBox(QWidget* box)
{
    if (!box)
        return false;
    // Only pages are shown here: a box something else hides is left as it is.
    for (QWidget* child = box; child && !child->isWindow(); child = child->parentWidget())
        if (child->isHidden() && !qobject_cast<QStackedWidget*>(child->parentWidget()))
            return false;
    // Every page between the box and its window, innermost first. A tab widget's pages sit in
    // its own stack: the tab is made current through the tab widget, so that its bar follows.
    for (QWidget* child = box; child && !child->isWindow(); child = child->parentWidget()) {
        // Only a child whose parent is a stacked widget is treated as a page.
        auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
        if (!stack)
            continue;
        auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
        // indexOf confirms that the child is one of the tab widget's own pages before it is made
        // current.
        if (tabs && tabs->indexOf(child) >= 0)
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
    // Every scroll area above the box scrolls, innermost first.
    for (QWidget* ancestor = box->parentWidget(); ancestor && !ancestor->isWindow(); ancestor = ancestor->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(ancestor))
            scroll->ensureWidgetVisible(box);
    box->setFocus();
    auto* combo = qobject_cast<QComboBox*>(box);
    // A non-editable combo box has no line edit, so it takes the focus with nothing selected.
    if (QLineEdit* text = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(box))
        text->selectAll();
    return true;
}

}  // namespace vl::app
