#pragma once

#include <QString>
#include <QValidator>

class QLabel;
class QLineEdit;

namespace vl::app {

// The habits every text box and label of the editor panels and dialogs share.

// The text of the one box a panel or dialog shows for all its refused fields, and its title.
inline constexpr const char* kDataEntryErrorTitle = "Data Entry Error";
inline constexpr const char* kFieldsInRedSetImproperlyText = "Fields in red were set to inproper settings";

// Keeps only characters with a Latin-1 code, the one byte per character the device stores, and
// at most the box's length limit: a character typed without a code is refused, and pasted or
// dropped text loses those characters and keeps the rest up to the limit, as if it had been
// typed. The limit is the filter's, so that it applies after the filtering.
class Latin1Filter : public QValidator {
public:
    Latin1Filter(QLineEdit* box, int maxLength);
    State validate(QString& input, int& pos) const override;
    int MaxLength() const { return m_maxLength; }

private:
    int m_maxLength;
    QString m_accepted;  // the box's text before the change being checked
};

// Gives `box` the Latin-1 filter with its present length limit (or `maxLength` when given).
void AcceptLatin1Only(QLineEdit* box, int maxLength = -1);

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

// Gives a control the name tests and scripts find it by, and returns it.
template <typename W>
W* Named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

}  // namespace vl::app
