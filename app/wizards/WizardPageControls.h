#pragma once

#include <QLabel>
#include <QRadioButton>
#include <QString>

namespace vl::app {

// The indent of an option's description label under it: past the option's indicator.
inline constexpr int kDescriptionIndent = 20;

// WZ_lblWizard(index) on a page frame: a text that wraps within the frame's width.
inline QLabel* WizardLabel(QWidget* frame, int index, const char* text)
{
    auto* label = new QLabel(QString::fromLatin1(text), frame);
    label->setObjectName(QStringLiteral("WZ_lblWizard_%1").arg(index));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Clears an option button from code. An exclusive button that is checked cannot be unchecked
// directly, so the exclusivity is lifted for the change.
inline void ClearOption(QRadioButton* option)
{
    if (!option || !option->isChecked())
        return;
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

}  // namespace vl::app
