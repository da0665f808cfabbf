#include "reports/frmParameterList.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "program/DeviceBinding.h"
#include "program/FlashResultMessages.h"
#include "program/HeldRecords.h"
#include "program/HostCall.h"
#include "utilities/FirmwareImageList.h"
#include "widgets/EditorControls.h"

#include "platform/MsgBox.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsDefaults.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vl::app {

namespace {

const char* const kInvalidSettingsText = "There are invalid settings!";
const char* const kBootBlockLockedText =
    "Boot Block has been locked!\r\nAny changes to the boot block will not be saved!";
const char* const kBootBlockLockedTitle = "Warning!";

// The boot-block rows kept together in Frame1, in their order there: the device's identity.
const char* const kIdentityBoxes[] = {
    "txtMacAddress",    "txtAssemblyNumber",     "txtFirmwareVersion",
    "txtFirmwareDate",  "txtModelName",          "txtResaleSerialNumber",
    "txtManufacturingSerialNumber", "txtCustomerName", "txtCustomerNumber",
};

constexpr int kFieldColumns = 3;
// Room for a 20-digit value in a single box; the boxes of a shared row divide it.
constexpr int kBoxWidthDigits = 20;
constexpr int kColumnGap = 14;

// One row of a grid: a caption and its boxes from left to right.
struct GridRow {
    QString caption;
    QString labelName;
    QList<QLineEdit*> boxes;
};

// Lays the rows out top to bottom in `columns` columns of caption and boxes; the rows of a
// column follow each other, a column continues where the one before it ended.
void LayOutRows(QGridLayout* grid, QWidget* parent, const QList<GridRow>& rows, int columns, int boxWidth)
{
    const int perColumn = static_cast<int>((rows.size() + columns - 1) / columns);
    for (int i = 0; i < rows.size(); ++i) {
        const GridRow& row = rows[i];
        const int r = i % perColumn;
        const int c = (i / perColumn) * 3;
        auto* label = Named(new QLabel(row.caption, parent), row.labelName);
        label->setBuddy(row.boxes.front());
        grid->addWidget(label, r, c);
        auto* boxes = new QHBoxLayout;
        boxes->setSpacing(3);
        const auto count = static_cast<int>(row.boxes.size());
        const int width = (boxWidth - boxes->spacing() * (count - 1)) / count;
        for (QLineEdit* box : row.boxes) {
            box->setFixedWidth(width);
            boxes->addWidget(box);
        }
        boxes->addStretch();
        grid->addLayout(boxes, r, c + 1);
        if (c + 2 < columns * 3 - 1)
            grid->setColumnMinimumWidth(c + 2, kColumnGap);
    }
    grid->setRowStretch(perColumn, 1);
}

// A box with the caption it stands under and the slot it takes in its row.
struct CaptionedBox {
    QString caption;
    int slot;
    QLineEdit* box;
};

// The rows of a set of boxes: consecutive boxes of one caption share a row, in slot order.
QList<GridRow> RowsOf(const QList<CaptionedBox>& boxes, const QString& labelPrefix, int firstLabel)
{
    QList<GridRow> rows;
    QList<int> rowSlots;
    for (const CaptionedBox& entry : boxes) {
        if (rows.isEmpty() || rows.back().caption != entry.caption) {
            rows.append({entry.caption, QStringLiteral("%1_%2").arg(labelPrefix).arg(firstLabel + rows.size()), {}});
            rowSlots.clear();
        }
        // Placed by slot, so that a row reads month, day, year whatever the filling order.
        const auto at = std::upper_bound(rowSlots.begin(), rowSlots.end(), entry.slot) - rowSlots.begin();
        rowSlots.insert(at, entry.slot);
        rows.back().boxes.insert(at, entry.box);
    }
    return rows;
}

}  // namespace

frmParameterList::frmParameterList(ParameterListHost host, clsEthernetController* controller)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_host(std::move(host)), gobjVL(controller)
{
    setObjectName(QStringLiteral("frmParameterList"));
    BuildControls();
    Form_Load(controller);
}

frmParameterList::~frmParameterList() = default;

void frmParameterList::BuildControls()
{
    SSTab1 = Named(new QTabWidget(this), QStringLiteral("SSTab1"));
    SSTab1->addTab(BuildBootBlockTab(), QStringLiteral("Boot Block"));
    SSTab1->addTab(BuildParameterTab(0), QStringLiteral("Parameter 1"));
    SSTab1->addTab(BuildParameterTab(1), QStringLiteral("Defaults in Boot Block"));
    SSTab1->setCurrentIndex(kParameter1Tab);

    cmdRefresh = Named(new QPushButton(QStringLiteral("Refresh"), this), QStringLiteral("cmdRefresh"));
    FU_lblFileName = Named(new QLabel(QStringLiteral("Firmware Image File:"), this), QStringLiteral("FU_lblFileName"));
    FU_cboFirmwareImage = Named(new QComboBox(this), QStringLiteral("FU_cboFirmwareImage"));
    FU_cboFirmwareImage->setEditable(false);
    FU_cboFirmwareImage->setMinimumContentsLength(12);
    FU_cboFirmwareImage->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FU_lblFileName->setBuddy(FU_cboFirmwareImage);
    cmdSaveAllSettings = Named(new QPushButton(QStringLiteral("Save All"), this), QStringLiteral("cmdSaveAllSettings"));
    cmdOK = Named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("cmdOK"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdRefresh);
    buttons->addStretch();
    buttons->addWidget(FU_lblFileName);
    buttons->addWidget(FU_cboFirmwareImage);
    buttons->addSpacing(kColumnGap);
    buttons->addWidget(cmdSaveAllSettings);
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);

    connect(cmdRefresh, &QPushButton::clicked, this, &frmParameterList::cmdRefresh_Click);
    connect(cmdSaveAllSettings, &QPushButton::clicked, this, &frmParameterList::cmdSaveAllSettings_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmParameterList::cmdOK_Click);
}

QLineEdit* frmParameterList::AddBox(const ParameterListField& field, int tab, qint32 index, const QString& name,
                                    QList<FieldBox>& boxes)
{
    auto* box = Named(new QLineEdit, name);
    const int capacity = TextCapacityOf(field);
    if (HoldsNetworkName(field))
        AcceptNetworkName(box, capacity);
    else if (field.masked)  // keeps every character: Save All refuses what the record cannot hold
        AcceptPasswordText(box, capacity);
    else  // numbers and addresses: their own checks hold their length
        AcceptRecordText(box, capacity >= 0 ? capacity : kNoTextLimit);
    if (field.masked)
        box->setEchoMode(QLineEdit::Password);
    if (field.locked)
        SetTextBoxLocked(box, true);
    boxes.append({&field, tab, index, box});
    return box;
}

QWidget* frmParameterList::BuildBootBlockTab()
{
    auto* page = new QWidget;
    const int boxWidth = fontMetrics().horizontalAdvance(QLatin1Char('0')) * kBoxWidthDigits;
    for (const ParameterListField& field : BootBlockFields())
        AddBox(field, kBootBlockTab, 0, QString::fromLatin1(field.box), m_bootBoxes);

    // Frame1 holds the identity rows; the others follow below it in the table's order.
    QList<CaptionedBox> identity, others;
    for (const char* name : kIdentityBoxes)
        for (const FieldBox& entry : m_bootBoxes)
            if (qstrcmp(entry.field->box, name) == 0)
                identity.append({QString::fromLatin1(entry.field->caption), entry.field->slot, entry.box});
    for (const FieldBox& entry : m_bootBoxes)
        if (std::none_of(identity.begin(), identity.end(), [&entry](const CaptionedBox& b) { return b.box == entry.box; }))
            others.append({QString::fromLatin1(entry.field->caption), entry.field->slot, entry.box});

    auto* Frame1 = Named(new QGroupBox(page), QStringLiteral("Frame1"));
    auto* frameGrid = new QGridLayout(Frame1);
    frameGrid->setVerticalSpacing(3);
    const QList<GridRow> identityRows = RowsOf(identity, QStringLiteral("lblBoot"), 0);
    LayOutRows(frameGrid, Frame1, identityRows, kFieldColumns, boxWidth);

    const QList<GridRow> otherRows = RowsOf(others, QStringLiteral("lblBoot"), static_cast<int>(identityRows.size()));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(3);
    grid->setContentsMargins(frameGrid->contentsMargins());
    LayOutRows(grid, page, otherRows, kFieldColumns, boxWidth);
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->buddy() == BootBox("txtFlashSize"))
            label->setObjectName(QStringLiteral("Label6"));

    lblBootBlock = Named(new QLabel(page), QStringLiteral("lblBootBlock"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Frame1);
    layout->addLayout(grid);
    layout->addWidget(lblBootBlock);
    layout->addStretch();
    return page;
}

QWidget* frmParameterList::BuildParameterTab(int element)
{
    auto* page = new QWidget;
    const int boxWidth = fontMetrics().horizontalAdvance(QLatin1Char('0')) * kBoxWidthDigits;
    const int tab = element == 0 ? kParameter1Tab : kDefaultsTab;
    QList<CaptionedBox> boxes;
    for (const ParameterListField& field : ParameterFields()) {
        QLineEdit* box = AddBox(field, tab, 0, QStringLiteral("%1_%2").arg(QLatin1String(field.box)).arg(element),
                                m_parameterBoxes[static_cast<std::size_t>(element)]);
        boxes.append({QString::fromLatin1(field.caption), field.slot, box});
    }
    // The WEP table: the defaults' boxes are numbered 4-7, their captions 0-3 as on the first tab.
    for (int k = 0; k < kWepEntries; ++k) {
        for (const ParameterListField& field : WepTableFields()) {
            const int number = element * kWepEntries + k;
            QLineEdit* box =
                AddBox(field, tab, k, QStringLiteral("%1_%2").arg(QLatin1String(field.box)).arg(number), m_wepBoxes);
            boxes.append({QString::fromLatin1(field.caption).arg(k), field.slot, box});
        }
    }
    auto* grid = new QGridLayout(page);
    grid->setVerticalSpacing(3);
    LayOutRows(grid, page, RowsOf(boxes, QStringLiteral("lblPar1_%1").arg(element), 0), kFieldColumns, boxWidth);
    return page;
}

QLineEdit* frmParameterList::BootBox(const char* box) const
{
    for (const FieldBox& entry : m_bootBoxes)
        if (qstrcmp(entry.field->box, box) == 0)
            return entry.box;
    return nullptr;
}

QLineEdit* frmParameterList::ParameterBox(const char* box, int element) const
{
    if (element < 0 || element > 1)
        return nullptr;
    for (const FieldBox& entry : m_parameterBoxes[static_cast<std::size_t>(element)])
        if (qstrcmp(entry.field->box, box) == 0)
            return entry.box;
    return nullptr;
}

QLineEdit* frmParameterList::WepBox(const char* box, int number) const
{
    const int tab = number < kWepEntries ? kParameter1Tab : kDefaultsTab;
    for (const FieldBox& entry : m_wepBoxes)
        if (qstrcmp(entry.field->box, box) == 0 && entry.tab == tab && entry.index == number % kWepEntries)
            return entry.box;
    return nullptr;
}

void frmParameterList::Form_Load(clsEthernetController* controller)
{
    setWindowTitle(QStringLiteral("Parameter List"));
    if (QWidget* main = m_host.mainWindow) {
        setWindowIcon(main->windowIcon());
        main->setCursor(Qt::WaitCursor);
        main->setEnabled(false);
        adjustSize();
        move(main->frameGeometry().center() - rect().center());
    }
    if (m_host.setSuspendPolling)
        m_host.setSuspendPolling(true);
    ClearAllFields();
    tmpVL = controller;
    if (tmpVL) {
        m_connectionChanged = connect(tmpVL, &clsEthernetController::ConnectionChanged, this,
                                      &frmParameterList::tmpVL_ConnectionChanged, Qt::DirectConnection);
    }
    if (Connected())
        ShowAllParameters();
    FillFirmwareImageList();
}

void frmParameterList::closeEvent(QCloseEvent* event)
{
    // The window is not modal, so its close box still works while Save All runs; closing then
    // would give the main window and its polling back in the middle of the flash. The save closes
    // the window itself when it succeeds.
    if (mblnSaving) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void frmParameterList::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    disconnect(m_connectionChanged);
    tmpVL = nullptr;
    // Written for whoever looks; nothing reads it back.
    SaveSetting(QStringLiteral("ParameterList"), QStringLiteral("MainLeft"), QString::number(qRound(x() * kTwipsPerPixel)));
    SaveSetting(QStringLiteral("ParameterList"), QStringLiteral("MainTop"), QString::number(qRound(y() * kTwipsPerPixel)));
    if (QWidget* main = m_host.mainWindow) {
        main->setEnabled(true);
        main->unsetCursor();
        main->activateWindow();
        main->setFocus();
        main->repaint();
    }
    if (m_host.setSuspendPolling)
        m_host.setSuspendPolling(false);
}

void frmParameterList::cmdRefresh_Click()
{
    if (!Connected())
        return;
    ClearAllFields();
    ShowAllParameters();
}

void frmParameterList::cmdOK_Click() { close(); }

void frmParameterList::tmpVL_ConnectionChanged(vl::ConnectionState pConnectionStatus)
{
    if (pConnectionStatus == vlNotConnected) {
        ClearAllFields();
        // A save's own flash drops the connection before it returns; the save closes the window.
        if (!mblnSaving)
            close();
    } else if (pConnectionStatus == vlConnected) {
        ShowAllParameters();
    }
}

void frmParameterList::ClearAllFields()
{
    // The image list and the lock label keep what they show.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->clear();
    for (QList<FieldBox>* boxes : {&m_bootBoxes, &m_parameterBoxes[0], &m_parameterBoxes[1], &m_wepBoxes})
        for (FieldBox& entry : *boxes) {
            entry.shown.clear();
            entry.filled.clear();
        }
}

void frmParameterList::ShowAllParameters()
{
    if (!gobjVL)
        return;
    // The boxes show the fields as read (an erased field repaired); the records keep them as the
    // unit holds them, and only Save All writes what the boxes hold.
    const HeldRecordsLook look(gobjVL);
    if (const std::shared_ptr<clsGeneralInformation> info = gobjVL->GeneralInformation()) {
        for (const FieldBox& entry : m_bootBoxes)
            if (entry.field->source == ParameterSource::GeneralInformation)
                entry.box->setText(info->Property(QLatin1String(entry.field->property)).toString());
    }
    const qint32 level = FirmwareBuildLevel();
    auto show = [this, level](QList<FieldBox>& boxes) {
        for (FieldBox& entry : boxes) {
            if (!PassesGate(*entry.field, level))
                continue;
            const std::shared_ptr<ImageRecord> record = RecordOf(entry);
            if (!record)
                continue;
            const QVariant value = record->Property(QLatin1String(entry.field->property), entry.index);
            if (!value.isValid())
                continue;
            entry.filled = value;
            entry.shown = ParameterText(entry.field->format, value);
            if (HoldsWepKey(*entry.field))
                entry.shown = WepKeyText(entry.shown, record->Property(QLatin1String(kWepLengthProperty), entry.index).toInt());
            entry.box->setText(entry.shown);
        }
    };
    show(m_bootBoxes);
    show(m_parameterBoxes[0]);
    show(m_parameterBoxes[1]);
    show(m_wepBoxes);
    if (const std::shared_ptr<clsGeneralInformation> info = gobjVL->GeneralInformation())
        lblBootBlock->setText(info->blnBoot_Block_Protected() ? QStringLiteral("Locked") : QStringLiteral("Unlocked"));
}

// The first half of the store: every box is checked and converted, and nothing is written
// unless all of them pass, so that a refused box leaves the records as they were.
std::optional<frmParameterList::ParameterWrites> frmParameterList::ConvertAllParameters() const
{
    if (!gobjVL)
        return std::nullopt;
    const qint32 level = FirmwareBuildLevel();
    const QList<FieldBox>* groups[] = {&m_parameterBoxes[0], &m_parameterBoxes[1], &m_bootBoxes};
    for (const QList<FieldBox>* boxes : groups)
        for (const FieldBox& entry : *boxes)
            if (PassesGate(*entry.field, level) && !PassesCheck(entry.field->check, entry.box->text()))
                return std::nullopt;
    if (FirstMaskedBoxNotRecordText() || FirstBoxNotFitting())
        return std::nullopt;

    ParameterWrites writes;
    const QList<FieldBox>* stored[] = {&m_bootBoxes, &m_parameterBoxes[0], &m_parameterBoxes[1], &m_wepBoxes};
    for (const QList<FieldBox>* boxes : stored) {
        for (const FieldBox& entry : *boxes) {
            if (!entry.field->stored || !PassesGate(*entry.field, level))
                continue;
            const std::optional<QVariant> value = StoredValue(*entry.field, entry.box->text(), entry.shown, entry.filled);
            std::shared_ptr<ImageRecord> record = RecordOf(entry);
            if (!value || !record)
                return std::nullopt;
            writes.push_back({std::move(record), entry.field->property, entry.index, *value});
        }
    }
    return writes;
}

// The second half: the converted values written into the records, in the table's order.
bool frmParameterList::StoreAllParameters(const ParameterWrites& writes)
{
    for (const ParameterWrite& write : writes)
        if (!write.record->SetProperty(QLatin1String(write.property), write.value, write.index))
            return false;
    return true;
}

void frmParameterList::cmdSaveAllSettings_Click()
{
    const QPointer<frmParameterList> self(this);
    mblnSaving = true;
    const std::optional<ParameterWrites> writes = ConvertAllParameters();
    if (!writes) {
        // One refusal per Save All: a masked box holding a character its record cannot store
        // comes first, since the box shows nothing that would tell the operator what is wrong.
        QLineEdit* masked = FirstMaskedBoxNotRecordText();
        QLineEdit* refused = masked ? masked : FirstBoxNotFitting();
        const char* text = !masked ? kInvalidSettingsText : IsWepKeyBox(masked) ? kKeyCharactersText : kPasswordCharactersText;
        MsgBox(QString::fromLatin1(text), vbOKOnly);
        if (!self)
            return;
        mblnSaving = false;
        // The refused box is shown on its tab, whichever tab Save All was pressed from, with
        // its text selected.
        ShowRefusedBox(refused);
        return;
    }
    // Asked before anything is written: Cancel leaves the records as they were. The link may drop
    // while the question is open: the window then closes as Cancel and writes nothing.
    const std::shared_ptr<clsGeneralInformation> info = gobjVL ? gobjVL->GeneralInformation() : nullptr;
    if (info && info->blnBoot_Block_Protected()) {
        const DeviceBinding device(gobjVL);
        const MsgBoxResult answer =
            MsgBox(QString::fromLatin1(kBootBlockLockedText), vbOKCancel, QString::fromLatin1(kBootBlockLockedTitle));
        if (!self)
            return;
        if (answer == vbCancel || !device.StillConnected()) {
            mblnSaving = false;
            if (!device.StillConnected())
                close();
            return;
        }
    }
    if (!StoreAllParameters(*writes)) {
        MsgBox(QString::fromLatin1(kInvalidSettingsText), vbOKOnly);
        if (self)
            mblnSaving = false;
        return;
    }

    setEnabled(false);
    const bool flashed = FlashSelectedImage();
    if (!self)
        return;
    setEnabled(true);
    mblnSaving = false;
    if (flashed) {
        ClearAllFields();
        close();
        return;
    }
    activateWindow();
    setFocus();
}

void frmParameterList::FillFirmwareImageList() { AddFirmwareImages(*FU_cboFirmwareImage); }

bool frmParameterList::FlashSelectedImage()
{
    // The entry's own file; with no entry there is no file, which the flash refuses.
    const int selected = FU_cboFirmwareImage->currentIndex();
    const QString path = selected >= 0 ? FU_cboFirmwareImage->itemData(selected).toString() : QString();
    const bool useFactoryDefaults = false;
    const bool lockBootBlock = false;
    // Once the program is ending no write starts.
    if (!DeviceWritesMayStart())
        return false;
    const bool written = gobjVL;
    const qint32 result = written ? gobjVL->Write_Flash(useFactoryDefaults, path, lockBootBlock) : VL_Not_Present;
    // A unit the write reached needs no reset when the program leaves it; one it did not reach
    // (a refusal with nothing sent) still does.
    if (written && gobjVL)
        Call(m_host.settleOwedReset);
    if (result == No_Errors)
        return true;
    ShowFlashResultMessage(result, FlashErrorTail::ParameterListSave, gobjVL);
    return false;
}

bool frmParameterList::Connected() const { return gobjVL && gobjVL->ConnectionState() == vlConnected; }

std::shared_ptr<ImageRecord> frmParameterList::RecordOf(const FieldBox& entry) const
{
    if (!gobjVL)
        return nullptr;
    switch (entry.tab) {
    case kBootBlockTab:
        if (entry.field->source == ParameterSource::BootBlock)
            return gobjVL->Boot_Block();
        return nullptr;
    case kParameter1Tab: return gobjVL->Parameter_1();
    case kDefaultsTab: return gobjVL->Defaults();
    }
    return nullptr;
}

// The box of the same tab and table entry that holds `property`.
const frmParameterList::FieldBox* frmParameterList::SiblingEntry(const FieldBox& entry, const char* property) const
{
    for (const QList<FieldBox>* boxes : {&m_bootBoxes, &m_parameterBoxes[0], &m_parameterBoxes[1], &m_wepBoxes})
        for (const FieldBox& other : *boxes)
            if (other.tab == entry.tab && other.index == entry.index && qstrcmp(other.field->property, property) == 0)
                return &other;
    return nullptr;
}

// Whether a box's text goes into its record field as typed. A box left as it was filled, whose
// capacity follows no edited box, gives the record its own value back and writes nothing (even a
// damaged field that reads longer than it holds). Otherwise the text must fit: a network name
// the capacity of the type typed beside it (the type Save All stores), a WEP key exactly the
// length in its entry's length box.
bool frmParameterList::FitsItsField(const FieldBox& entry) const
{
    const bool wepKey = HoldsWepKey(*entry.field);
    const FieldBox* governing =
        wepKey ? SiblingEntry(entry, kWepLengthProperty)
               : (HoldsNetworkName(*entry.field) ? SiblingEntry(entry, kNetworkTypeProperty) : nullptr);
    if (!Edited(entry) && !(governing && Edited(*governing)))
        return true;
    if (wepKey)
        return governing && FitsWepKey(entry.box->text(), governing->box->text());
    if (governing)
        return FitsField(entry.box->text(), NetworkNameCapacity(governing->box->text()));
    return FitsField(entry.box);
}

bool frmParameterList::Edited(const FieldBox& entry) { return entry.box->text() != entry.shown; }

// Whether a masked box's text goes into its record as typed: each character one the record
// stores and gives back. A box left as it was filled gives the record its own value back.
bool frmParameterList::HoldsItsText(const FieldBox& entry)
{
    return !entry.field->masked || !Edited(entry) || HoldsRecordText(entry.box->text());
}

// The first stored box, in the order Save All stores them, that `passes` refuses.
QLineEdit* frmParameterList::FirstStoredBoxRefused(const std::function<bool(const FieldBox&)>& passes) const
{
    const qint32 level = FirmwareBuildLevel();
    for (const QList<FieldBox>* boxes : {&m_bootBoxes, &m_parameterBoxes[0], &m_parameterBoxes[1], &m_wepBoxes})
        for (const FieldBox& entry : *boxes)
            if (entry.field->stored && PassesGate(*entry.field, level) && !passes(entry))
                return entry.box;
    return nullptr;
}

// The first stored box whose text its field cannot hold.
QLineEdit* frmParameterList::FirstBoxNotFitting() const
{
    return FirstStoredBoxRefused([this](const FieldBox& entry) { return FitsItsField(entry); });
}

bool frmParameterList::IsWepKeyBox(const QLineEdit* box) const
{
    return std::any_of(m_wepBoxes.begin(), m_wepBoxes.end(), [box](const FieldBox& entry) { return entry.box == box; });
}

// The first masked box holding a character its record cannot store.
QLineEdit* frmParameterList::FirstMaskedBoxNotRecordText() const { return FirstStoredBoxRefused(HoldsItsText); }

qint32 frmParameterList::FirmwareBuildLevel() { return ProgramConnectionGlobals().glngFirmwareBuildLevel; }

}  // namespace vl::app
