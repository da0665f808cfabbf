#include "widgets/EditorControls.h"

#include "program/modGeneral.h"

#include "platform/Latin1.h"
#include "platform/MsgBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>

namespace vl::app {

namespace {

const QColor kRefusedLabelColor{0xFF, 0x00, 0x00};  // &HFF
const QColor kLabelColor{0x00, 0x00, 0x00};

}  // namespace

Latin1Filter::Latin1Filter(QLineEdit* box, int maxLength) : QValidator(box), m_maxLength(maxLength)
{
    if (!box)
        return;
    m_accepted = box->text();
    connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { m_accepted = text; });
}

QValidator::State Latin1Filter::validate(QString& input, int& pos) const
{
    QString kept;
    kept.reserve(input.size());
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (IsLatin1(QString(input.at(i))))
            kept.append(input.at(i));
        else if (i < pos)
            --pos;
    }
    // What was just inserted ends at the cursor; its tail beyond the limit is what typing would
    // have refused.
    const qsizetype before = m_accepted.size();
    const qsizetype excess = kept.size() - std::max<qsizetype>(m_maxLength, before);
    if (excess > 0 && kept.size() > before) {
        const qsizetype cut = std::min<qsizetype>(excess, pos);
        kept.remove(pos - cut, cut);
        pos -= static_cast<int>(cut);
    }
    input = kept;
    return Acceptable;
}

void AcceptLatin1Only(QLineEdit* box, int maxLength)
{
    if (!box)
        return;
    const int limit = maxLength >= 0 ? maxLength : box->maxLength();
    // The box's own limit would cut a paste before the filter saw it.
    box->setMaxLength(32767);
    box->setValidator(new Latin1Filter(box, limit));
}

void SetTextBoxLocked(QLineEdit* box, bool locked)
{
    if (!box)
        return;
    box->setReadOnly(locked);
    QPalette palette = box->palette();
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
    box->setFocus();
    box->selectAll();
}

}  // namespace vl::app
