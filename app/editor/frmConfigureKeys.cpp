#include "editor/frmConfigureKeys.h"

#include "program/AppState.h"
#include "program/modGeneral.h"
#include "widgets/EditorControls.h"

#include "platform/Latin1.h"
#include "platform/MsgBox.h"
#include "platform/Tone.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace vl::app {

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
// The characters an ASCII key may hold: the printable ones, the space excluded.
constexpr int kFirstKeyCharacter = 33;
constexpr int kLastKeyCharacter = 126;

const QChar kSeparator = QLatin1Char(':');

struct KeyLayout {
    int keyBytes;
    int maxLength;  // the key as its box shows it: the box's field capacity
    const char* prompt1;
    const char* prompt2;
};

// By size (64-bit, 128-bit), then by form (ASCII, hexadecimal).
constexpr std::array<std::array<KeyLayout, 2>, 2> kLayouts{{
    {{{5, 5, "Specify the 5 character alphanumeric", "(any printable character) key."},
      {5, 14, "Specify the 5 byte hexadecimal", "(00 - ff) key."}}},
    {{{13, 13, "Specify the 13 character alphanumeric", "(any printable character) key."},
      {13, 38, "Specify the 13 byte hexadecimal", "(00 - ff) key."}}},
}};

const KeyLayout& LayoutOf(bool is128Bit, bool hex)
{
    return kLayouts[is128Bit ? 1 : 0][hex ? 1 : 0];
}

QString PromptOf(const KeyLayout& entry)
{
    return QString::fromLatin1(entry.prompt1) + QLatin1Char('\n') + QString::fromLatin1(entry.prompt2);
}

constexpr const char* k128BitWarningText =
    "Make sure that your entire network is capable of 128-bit encryption\r\n"
    "before you continue configuring this key!";
constexpr const char* k128BitWarningTitle = "Encryption Warning!";
constexpr const char* kNoCardText = "No Attached PC Card";
constexpr qint32 k128BitCapability = 128;
constexpr qint32 kAssumedCapability = 64;

// Masked text shows one "*" per character, at once, whatever the style's own mask.
const char* const kMaskStyle = "QLineEdit { lineedit-password-character: 42; lineedit-password-mask-delay: 0; }";

bool IsKeyCharacter(int code)
{
    return code >= kFirstKeyCharacter && code <= kLastKeyCharacter;
}

// Text that reaches a key box other than by a key press (a paste, a drop, an input method) keeps
// only what typing would have let through: printable ASCII in the ASCII box; hexadecimal digits,
// in upper case, and separators in the hexadecimal box. The box is a record-text box whose field
// capacity is the key's length: a longer key, typed or pasted, stays whole in the box, and the
// dialog refuses to store it.
//
// A masked box shows no character, so it drops none: an edit bringing a character the key cannot
// hold is refused whole (the box rejects the input, which beeps as a refused key does).
class KeyTextFilter : public Latin1Filter {
public:
    KeyTextFilter(QLineEdit* box, int maxLength, bool hex)
        : Latin1Filter(box, maxLength, BoxText::RecordText), m_box(box), m_hex(hex)
    {
    }

    State validate(QString& input, int& pos) const override
    {
        if (m_box->echoMode() == QLineEdit::Password) {
            const EnteredPart part = EnteredBetween(AcceptedText(), input);
            const QString entered = input.mid(part.start, part.length);
            const bool held = std::all_of(entered.begin(), entered.end(), [this](QChar ch) { return Holds(ch); });
            return held ? Acceptable : Invalid;
        }
        QString kept;
        kept.reserve(input.size());
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar ch = input.at(i);
            if (Holds(ch))
                kept.append(m_hex ? ch.toUpper() : ch);
            else if (i < pos)
                --pos;
        }
        input = kept;
        return Latin1Filter::validate(input, pos);
    }

private:
    bool Holds(QChar ch) const
    {
        return m_hex ? IsHexDigit(QString(ch)) || ch == kSeparator : IsKeyCharacter(ch.unicode());
    }

    QLineEdit* m_box;
    bool m_hex;
};

void SetKeyFilter(QLineEdit* box, int maxLength, bool hex)
{
    box->setValidator(new KeyTextFilter(box, maxLength, hex));
    QObject::connect(box, &QLineEdit::inputRejected, box, [] { PlainBeep(); });
}

// Whether OK may store what a key box shows: no key, or the whole key, which fills its field of
// `keyLength` exactly. A longer key stays in the box, refused.
bool HoldsKeyToStore(const QString& shown, int keyLength)
{
    return shown.isEmpty() || FillsField(shown, keyLength);
}

// Sets the text of a key box as the dialog's own doing, not filtered like typing. Setting the text
// also clears the box's undo history.
void SetKeyText(QLineEdit* box, const QString& text)
{
    const QValidator* filter = box->validator();
    box->setValidator(nullptr);
    box->setText(text);
    box->setValidator(filter);
}

void SetMasked(QLineEdit* box, bool masked)
{
    const QLineEdit::EchoMode mode = masked ? QLineEdit::Password : QLineEdit::Normal;
    if (box->echoMode() == mode)
        return;
    box->setEchoMode(mode);
    // What was typed over a masked key must not come back in clear through undo.
    if (!masked)
        SetKeyText(box, box->text());
}

void MoveCaretToEnd(QLineEdit* box)
{
    box->setCursorPosition(static_cast<int>(box->text().size()));
}

// Makes the box wide enough to show a text `textWidth` pixels wide whole.
void MakeRoomForText(QLineEdit* box, int textWidth)
{
    // What the box's own size hint adds around the 17 "x" it makes room for: frame, margins, caret.
    const int around = box->sizeHint().width() - 17 * box->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    box->setMinimumWidth(textWidth + std::max(around, 0));
}

// Wide enough for the longest key the box shows, in clear or masked, in its own font.
void FitKeyBox(QLineEdit* box)
{
    const QFontMetrics metrics = box->fontMetrics();
    const auto widest = [&metrics](const QString& characters) {
        int width = 0;
        for (const QChar ch : characters)
            width = std::max(width, metrics.horizontalAdvance(ch));
        return width;
    };
    QString printable;
    for (int code = kFirstKeyCharacter; code <= kLastKeyCharacter; ++code)
        printable.append(QChar(code));
    const int longestHex = LayoutOf(true, true).maxLength;
    const int longestAscii = LayoutOf(true, false).maxLength;
    MakeRoomForText(box, std::max(longestHex * widest(QStringLiteral("0123456789ABCDEF:*")),
                                  longestAscii * widest(printable + QLatin1Char('*'))));
}

QString HexPairs(const QString& bytes)
{
    QString digits;
    for (const QChar ch : bytes)
        digits += QStringLiteral("%1").arg(static_cast<uint>(Latin1Code(ch)), 2, 16, QLatin1Char('0')).toUpper();
    return digits;
}

}  // namespace

frmConfigureKeys::frmConfigureKeys(clsEthernetController* controller, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_controller(controller)
{
    setObjectName(QStringLiteral("frmConfigureKeys"));
    setModal(true);
    setWindowTitle(QStringLiteral("Configure Key"));
    if (owner)
        setWindowIcon(owner->window()->windowIcon());
    BuildControls();
    SetTabOrder();
    m_shown = ControlsAsLoaded({WC_opt64bit, WC_opt128bit, WC_optAscii, WC_optHex, WC_txtAsciiKey, WC_txtHexKey});
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

frmConfigureKeys::frmConfigureKeys(QWidget* owner) : frmConfigureKeys(nullptr, owner) {}

bool frmConfigureKeys::InitializeForm(qint32& keyIndex, clsWirelessProfile& profile)
{
    mlngKeyIndex = keyIndex;
    mobjProfile = &profile;
    return false;
}

void frmConfigureKeys::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    WC_frmEncryptionType = Named(new QGroupBox(QStringLiteral("Encryption Type"), this),
                                 QStringLiteral("WC_frmEncryptionType"));
    WC_opt64bit = Named(new QRadioButton(QStringLiteral("64 Bit Encryption"), WC_frmEncryptionType),
                        QStringLiteral("WC_opt64bit"));
    WC_opt128bit = Named(new QRadioButton(QStringLiteral("128 Bit Encryption"), WC_frmEncryptionType),
                         QStringLiteral("WC_opt128bit"));
    WC_txtEncryptionType = Named(new QLineEdit(WC_frmEncryptionType), QStringLiteral("WC_txtEncryptionType"));
    SetTextBoxLocked(WC_txtEncryptionType, true);
    WC_txtEncryptionType->setFocusPolicy(Qt::ClickFocus);
    const QFontMetrics cardMetrics = WC_txtEncryptionType->fontMetrics();
    MakeRoomForText(WC_txtEncryptionType,
                    std::max(cardMetrics.horizontalAdvance(QStringLiteral("Attached PC Card is 128-bit")),
                             cardMetrics.horizontalAdvance(QString::fromLatin1(kNoCardText))));
    auto* sizes = new QVBoxLayout(WC_frmEncryptionType);
    sizes->addWidget(WC_opt64bit);
    sizes->addWidget(WC_opt128bit);
    sizes->addWidget(WC_txtEncryptionType);

    WC_frmFormat = Named(new QGroupBox(QStringLiteral("Format"), this), QStringLiteral("WC_frmFormat"));
    WC_optAscii = Named(new QRadioButton(QStringLiteral("ASCII"), WC_frmFormat), QStringLiteral("WC_optAscii"));
    WC_optHex = Named(new QRadioButton(QStringLiteral("Hex"), WC_frmFormat), QStringLiteral("WC_optHex"));
    auto* forms = new QVBoxLayout(WC_frmFormat);
    forms->addWidget(WC_optAscii);
    forms->addWidget(WC_optHex);
    forms->addStretch();

    auto* frames = new QHBoxLayout;
    frames->addWidget(WC_frmEncryptionType, 1);
    frames->addWidget(WC_frmFormat);
    layout->addLayout(frames);

    // The prompt keeps the width of its longest line, so the dialog keeps its size between layouts.
    WC_lblKeyMessage = Named(new QLabel(this), QStringLiteral("WC_lblKeyMessage"));
    WC_lblKeyMessage->setTextFormat(Qt::PlainText);
    int promptWidth = 0;
    for (const auto& bySize : kLayouts)
        for (const KeyLayout& entry : bySize)
            for (const char* line : {entry.prompt1, entry.prompt2})
                promptWidth = std::max(promptWidth,
                                       WC_lblKeyMessage->fontMetrics().horizontalAdvance(QString::fromLatin1(line)));
    WC_lblKeyMessage->setMinimumWidth(promptWidth);
    WC_lblKeyMessage->setText(PromptOf(LayoutOf(false, false)));
    layout->addWidget(WC_lblKeyMessage);

    // The two key boxes share one place; exactly one of them is shown.
    WC_txtAsciiKey = Named(new QLineEdit(this), QStringLiteral("WC_txtAsciiKey"));
    WC_txtHexKey = Named(new QLineEdit(this), QStringLiteral("WC_txtHexKey"));
    auto* keyPlace = new QGridLayout;
    for (QLineEdit* box : {WC_txtAsciiKey, WC_txtHexKey}) {
        box->setStyleSheet(QString::fromLatin1(kMaskStyle));
        FitKeyBox(box);
        box->installEventFilter(this);
        keyPlace->addWidget(box, 0, 0);
    }
    WC_txtHexKey->hide();
    layout->addLayout(keyPlace);

    WC_cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("WC_cmdOK"));
    WC_cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("WC_cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(WC_cmdOK);
    buttons->addWidget(WC_cmdCancel);
    layout->addLayout(buttons);

    // As designed: 64-bit and ASCII, selected without running their clicks.
    WC_opt64bit->setChecked(true);
    WC_optAscii->setChecked(true);
    SetKeyFilter(WC_txtAsciiKey, LayoutOf(false, false).maxLength, false);
    SetKeyFilter(WC_txtHexKey, LayoutOf(false, true).maxLength, true);

    for (QRadioButton* option : {WC_opt64bit, WC_opt128bit, WC_optAscii, WC_optHex})
        connect(option, &QRadioButton::toggled, this, [this, option](bool selected) {
            if (selected)
                KeyOption_Click(option);
        });
    connect(WC_txtAsciiKey, &QLineEdit::textChanged, this, [this] { WC_txtAsciiKey_Change(); });
    connect(WC_txtHexKey, &QLineEdit::textChanged, this, [this] { WC_txtHexKey_Change(); });
    // Any edit of the operator's (Delete, a paste, a drop) is re-formatted like a typed digit, so
    // that the key kept always matches the box.
    connect(WC_txtHexKey, &QLineEdit::textEdited, this, [this] {
        mblnFormatHex = true;
        WC_txtHexKey_Change();
    });
    connect(WC_cmdOK, &QPushButton::clicked, this, [this] { WC_cmdOK_Click(); });
    connect(WC_cmdCancel, &QPushButton::clicked, this, [this] { WC_cmdCancel_Click(); });
}

void frmConfigureKeys::SetTabOrder()
{
    const std::array<QWidget*, 8> order{WC_opt64bit, WC_opt128bit, WC_optAscii, WC_optHex,
                                        WC_txtAsciiKey, WC_txtHexKey, WC_cmdOK, WC_cmdCancel};
    for (std::size_t k = 1; k < order.size(); ++k)
        setTabOrder(order[k - 1], order[k]);
}

void frmConfigureKeys::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The opening steps run once the dialog is on the screen, so that the 128-bit warning they
    // may show stands over it.
    if (!m_activated) {
        m_activated = true;
        QMetaObject::invokeMethod(this, &frmConfigureKeys::Form_Activate, Qt::QueuedConnection);
    }
}

void frmConfigureKeys::Form_Activate()
{
    setWindowTitle(QStringLiteral("Configure Key %1").arg(mlngKeyIndex + 1));
    ShowCardState();
    const auto info = m_controller ? m_controller->GeneralInformation() : nullptr;
    WC_opt128bit->setEnabled(info && info->lngEncryption_Capability() >= k128BitCapability);
    LoadKey();
    ArrangeKeyEntry();
    m_shown.Loaded();
}

void frmConfigureKeys::ShowCardState()
{
    if (!m_controller || m_controller->ConnectionState() != vlConnected) {
        WC_txtEncryptionType->setText(QString::fromLatin1(kNoCardText));
        return;
    }
    const auto info = m_controller->GeneralInformation();
    if (!info)
        return;
    // A card that has not reported its capability is taken to be a 64-bit one, from now on for
    // the whole program.
    if (info->lngEncryption_Capability() == 0)
        info->set_lngEncryption_Capability(kAssumedCapability);
    WC_txtEncryptionType->setText(
        QStringLiteral("Attached PC Card is %1-bit").arg(info->lngEncryption_Capability()));
}

void frmConfigureKeys::LoadKey()
{
    const qint32 length = mobjProfile ? mobjProfile->lngWEP_Length(mlngKeyIndex) : 0;
    const qint32 form = mobjProfile ? mobjProfile->lngWEP_Encryption_Type(mlngKeyIndex) : 0;
    const QString stored = mobjProfile ? mobjProfile->strWEP_Key(mlngKeyIndex) : QString();

    SelectOption(length == LayoutOf(true, false).keyBytes ? WC_opt128bit : WC_opt64bit);
    SelectOption(form != 0 ? WC_optHex : WC_optAscii);
    mstrKey.clear();

    // Only a complete key is shown: its recorded length is one of the two sizes and the text holds
    // that many bytes (a key taken from a device holds its whole key field, the key first). Any
    // other record shows as no key.
    const bool complete = (length == LayoutOf(false, false).keyBytes || length == LayoutOf(true, false).keyBytes) &&
                          stored.size() >= length;
    const QString key = complete ? stored.left(length) : QString();
    if (form != 0) {
        mstrKey = HexPairs(key);
        mblnFormatHex = true;
        SetMasked(WC_txtHexKey, !mstrKey.isEmpty());
        SetKeyText(WC_txtHexKey, mstrKey);
    } else {
        mstrKey = key;
        SetMasked(WC_txtAsciiKey, !mstrKey.isEmpty());
        SetKeyText(WC_txtAsciiKey, mstrKey);
    }
    if (!WC_txtAsciiKey->text().isEmpty() || !WC_txtHexKey->text().isEmpty())
        WC_cmdOK->setEnabled(true);
}

void frmConfigureKeys::ArrangeKeyEntry()
{
    const bool hex = IsHex();
    const KeyLayout& entry = LayoutOf(Is128Bit(), hex);
    WC_lblKeyMessage->setText(PromptOf(entry));
    QLineEdit* shown = hex ? WC_txtHexKey : WC_txtAsciiKey;
    QLineEdit* hidden = hex ? WC_txtAsciiKey : WC_txtHexKey;
    hidden->hide();
    shown->show();
    for (QLineEdit* box : {WC_txtAsciiKey, WC_txtHexKey})
        SetFieldCapacity(box, KeyMaxLength(box));
    if (hex)
        mblnFormatHex = true;
    SetKeyText(shown, mstrKey);

    if (mstrKey.isEmpty() || mstrKey.front() == QChar(0)) {
        SetKeyText(WC_txtAsciiKey, QString());
        SetKeyText(WC_txtHexKey, QString());
    }
    MoveCaretToEnd(WC_txtAsciiKey);
    MoveCaretToEnd(WC_txtHexKey);
    shown->setFocus();
}

void frmConfigureKeys::KeyOption_Click(QRadioButton* option)
{
    if (option == WC_opt128bit && ProgramState().options.glngShow128bitMessage != 0)
        MsgBox(QString::fromLatin1(k128BitWarningText), vbExclamation | vbOKOnly, QString::fromLatin1(k128BitWarningTitle));
    mstrKey.clear();
    ArrangeKeyEntry();
}

void frmConfigureKeys::SelectOption(QRadioButton* option)
{
    if (option->isChecked())
        KeyOption_Click(option);
    else
        option->setChecked(true);
}

bool frmConfigureKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != WC_txtAsciiKey && watched != WC_txtHexKey)
        return QDialog::eventFilter(watched, event);
    auto* box = static_cast<QLineEdit*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        return KeyBoxKeyPress(box, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonDblClick:
        // The release that ends a double click is no click: the word it selected stays selected.
        m_afterDoubleClick = true;
        break;
    case QEvent::MouseButtonRelease:
        if (box == WC_txtHexKey && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !m_afterDoubleClick)
            WC_txtHexKey_Click();
        m_afterDoubleClick = false;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool frmConfigureKeys::KeyBoxKeyPress(QLineEdit* box, const QKeyEvent* key)
{
    // Shortcuts (paste, select all, undo) and keys that type nothing keep their usual work.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    QList<uint> codes;
    switch (key->key()) {
    case Qt::Key_Backspace: codes = {kBackspace}; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: codes = {kEnter}; break;
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return false;
    default:
        if (key->text().isEmpty())
            return false;
        codes = key->text().toUcs4();
        break;
    }
    const bool hex = box == WC_txtHexKey;
    const bool wasVisible = isVisible();
    for (const uint typed : codes) {
        int code = static_cast<int>(typed);
        const QString before = box->text();
        if (hex)
            WC_txtHexKey_KeyPress(code);
        else
            WC_txtAsciiKey_KeyPress(code);
        if (wasVisible && !isVisible())
            break;  // Enter stored the key and closed the dialog
        if (code == kBackspace)
            box->backspace();
        else if (code != 0 && code != kEnter)
            box->insert(QString(QChar(code)));
        // A key that changed nothing (Backspace in an empty box) leaves nothing to re-format.
        if (hex && box->text() == before)
            mblnFormatHex = false;
    }
    return true;
}

void frmConfigureKeys::WC_txtAsciiKey_KeyPress(int& KeyAscii)
{
    QLineEdit* box = WC_txtAsciiKey;
    if (box->selectionLength() > 1) {
        SetKeyText(box, QString());
        SetMasked(box, false);
    }
    if (KeyAscii == kBackspace)
        return;
    if (KeyAscii == kEnter) {
        KeyAscii = 0;
        StoreAndCloseOnEnter(box);
        return;
    }
    if (IsKeyCharacter(KeyAscii))
        return;
    KeyAscii = 0;
    PlainBeep();
}

void frmConfigureKeys::WC_txtAsciiKey_Change()
{
    mstrKey = WC_txtAsciiKey->text();
    if (mstrKey.isEmpty())
        SetMasked(WC_txtAsciiKey, false);
    WC_cmdOK->setEnabled(HoldsKeyToStore(mstrKey, KeyMaxLength(WC_txtAsciiKey)));
}

void frmConfigureKeys::WC_txtHexKey_KeyPress(int& KeyAscii)
{
    QLineEdit* box = WC_txtHexKey;
    if (box->selectionLength() > 1) {
        // Emptied like any other change, so that the key kept is emptied with the box.
        mblnFormatHex = true;
        SetKeyText(box, QString());
        SetMasked(box, false);
    }
    if (box->text().isEmpty())
        SetMasked(box, false);
    if (KeyAscii == kBackspace) {
        mblnFormatHex = true;
        const QString text = box->text();
        qsizetype cut = 0;
        if (text.size() == KeyMaxLength(box))
            cut = 2;  // the last pair
        else if (text.endsWith(kSeparator) && text.size() >= 3)
            cut = 3;  // the last pair and its separator
        if (cut > 0) {
            SetKeyText(box, text.left(text.size() - cut));
            MoveCaretToEnd(box);
            KeyAscii = 0;
        }
        return;
    }
    if (KeyAscii == kEnter) {
        KeyAscii = 0;
        StoreAndCloseOnEnter(box);
        return;
    }
    if ((KeyAscii >= '0' && KeyAscii <= '9') || (KeyAscii >= 'A' && KeyAscii <= 'F')) {
        mblnFormatHex = true;
        return;
    }
    if (KeyAscii >= 'a' && KeyAscii <= 'f') {
        KeyAscii -= 'a' - 'A';
        mblnFormatHex = true;
        return;
    }
    KeyAscii = 0;
    PlainBeep();
}

void frmConfigureKeys::WC_txtHexKey_Change()
{
    if (!mblnFormatHex)
        return;
    mblnFormatHex = false;
    QLineEdit* box = WC_txtHexKey;
    StripKeySeparators(box->text());
    // A separator waits for the next pair only while the key is short of its length; nothing is
    // cut, so a longer key shows whole and OK stays disabled.
    QString shown = InsertKeySeparators();
    if (shown.size() > KeyMaxLength(box) && shown.endsWith(kSeparator))
        shown.chop(1);
    SetKeyText(box, shown);
    MoveCaretToEnd(box);
    WC_cmdOK->setEnabled(HoldsKeyToStore(box->text(), KeyMaxLength(box)));
}

void frmConfigureKeys::WC_txtHexKey_Click() { MoveCaretToEnd(WC_txtHexKey); }

void frmConfigureKeys::StripKeySeparators(const QString& Text)
{
    mstrKey = Text;
    mstrKey.remove(kSeparator);
}

QString frmConfigureKeys::InsertKeySeparators() const
{
    QString result;
    qsizetype k = 0;
    for (; k + 2 <= mstrKey.size(); k += 2)
        result += mstrKey.mid(k, 2).toUpper() + kSeparator;
    result += mstrKey.mid(k).toUpper();
    return result;
}

void frmConfigureKeys::StoreKey(bool& KeyStored)
{
    KeyStored = false;
    if (!mobjProfile)
        return;
    if (!m_shown.Changed()) {
        KeyStored = true;
        return;
    }
    qint32 index = mlngKeyIndex;
    if (mstrKey.isEmpty()) {
        mobjProfile->set_lngWEP_Length(index, 0);
        mobjProfile->set_strWEP_Key(index, QString());
        mobjProfile->set_lngWEP_Encryption_Type(index, 0);
        KeyStored = true;
        return;
    }
    const bool hex = IsHex();
    const qint32 bytes = LayoutOf(Is128Bit(), hex).keyBytes;
    QString key;
    if (hex) {
        if (mstrKey.size() != 2 * bytes)
            return;
        for (qsizetype k = 0; k < mstrKey.size(); k += 2) {
            const QString pair = mstrKey.mid(k, 2);
            if (!IsHexDigit(pair.left(1)) || !IsHexDigit(pair.mid(1)))
                return;
            key += QChar(pair.toUShort(nullptr, 16));
        }
    } else {
        if (mstrKey.size() != bytes)
            return;
        key = mstrKey;
    }
    mobjProfile->set_lngWEP_Length(index, bytes);
    mobjProfile->set_strWEP_Key(index, key);
    mobjProfile->set_lngWEP_Encryption_Type(index, hex ? 1 : 0);
    KeyStored = true;
}

void frmConfigureKeys::StoreAndCloseOnEnter(const QLineEdit* box)
{
    if (!HoldsKeyToStore(box->text(), KeyMaxLength(box)))
        return;
    bool stored = false;
    StoreKey(stored);
    if (stored)
        accept();
}

void frmConfigureKeys::WC_cmdOK_Click()
{
    bool stored = false;
    StoreKey(stored);
    if (stored)
        accept();
}

void frmConfigureKeys::WC_cmdCancel_Click() { reject(); }

int frmConfigureKeys::KeyMaxLength(const QLineEdit* box) const
{
    return LayoutOf(Is128Bit(), box == WC_txtHexKey).maxLength;
}

bool frmConfigureKeys::Is128Bit() const { return WC_opt128bit->isChecked(); }

bool frmConfigureKeys::IsHex() const { return WC_optHex->isChecked(); }

}  // namespace vl::app
