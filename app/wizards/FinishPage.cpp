/*
 * Builds the finishing page. The constructor creates two read-only greeting texts, one for
 * two-device runs and one for one-device runs, and each arrival shows only the one that
 * ShowsTwoDeviceGreeting selects. Each text is filled one paragraph per line, with left margins
 * converted from twips. InstallFinishPage gives the page to the engine and registers a finisher
 * that calls WZ_ConfigureFirstVL on a WizardFinish the caller keeps.
 */
#include "wizards/FinishPage.h"

#include "wizards/WizardFinish.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsWizard.h"

#include "platform/Twips.h"

#include <QGroupBox>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vl::app {

namespace {

// Used both as the position in m_greetings and as the suffix in each text's object name.
constexpr int kTwoDeviceGreeting = 0;
constexpr int kOneDeviceGreeting = 1;

// The opening sentence is indented 180 twips, the steps 720.
constexpr int kOpeningIndentTwips = 180;
constexpr int kStepIndentTwips = 720;
constexpr int kOpeningLines = 2;

const char* const kOpeningLine = "All  information has been gathered in order to configure your ";

// Fills `box` with `lines`, one paragraph each, the opening sentence and the steps each at their
// indent. Blanks are kept as they are, trailing ones included.
void FillGreeting(QTextEdit& box, const QStringList& lines)
{
    QTextDocument* document = box.document();
    document->clear();
    QTextCursor cursor(document);
    // Example: the two-device list of eight lines gives eight paragraphs, 0 and 1 at 180 twips and
    // 2 to 7 at 720. The first line reuses the cleared document's initial block, so there is no
    // empty paragraph before it.
    for (int k = 0; k < lines.size(); ++k) {
        QTextBlockFormat format;
        format.setLeftMargin(TwipsToPixels(k < kOpeningLines ? kOpeningIndentTwips : kStepIndentTwips));
        if (k == 0)
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format);
        cursor.insertText(lines[k]);
    }
}

QTextEdit* NewGreeting(int index, const QStringList& lines, QWidget* frame)
{
    auto* box = new QTextEdit(frame);
    box->setObjectName(QStringLiteral("WZ_rtbGreeting_%1").arg(index));
    box->setReadOnly(true);
    box->setAcceptRichText(false);
    // The lines are already broken by hand, and each list entry is its own paragraph.
    box->setLineWrapMode(QTextEdit::NoWrap);
    // The text can be selected with mouse or keyboard but not edited.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    FillGreeting(*box, lines);
    return box;
}

}  // namespace

QStringList TwoDeviceGreetingLines()
{
    return {
        QString::fromLatin1(kOpeningLine),
        QStringLiteral("Vexlos. Please follow the steps listed below :"),
        QString(),
        QStringLiteral("-   Press 'Finish' to configure the first Vexlo"),
        QStringLiteral("-   Once complete, select the partner Vexlo "),
        QStringLiteral("    in the Select VL window"),
        QStringLiteral("-   The wizard will automatically program the next"),
        QStringLiteral("    Vexlo once it has been initialized"),
    };
}

QStringList OneDeviceGreetingLines()
{
    return {
        QString::fromLatin1(kOpeningLine),
        QStringLiteral("Vexlo. Please press 'Finish' to complete the process."),
    };
}

FinishPage::FinishPage(WizardPanel& panel) : m_engine(panel.Engine())
{
    QGroupBox* frame = panel.WZ_frmMain(kFinishingFrame);
    m_greetings[kTwoDeviceGreeting] = NewGreeting(kTwoDeviceGreeting, TwoDeviceGreetingLines(), frame);
    m_greetings[kOneDeviceGreeting] = NewGreeting(kOneDeviceGreeting, OneDeviceGreetingLines(), frame);
    // Reuses the frame's column if it has one, so the texts go below anything already there.
    auto* layout = qobject_cast<QVBoxLayout*>(frame->layout());
    if (!layout)
        layout = new QVBoxLayout(frame);
    for (QTextEdit* box : m_greetings)
        layout->addWidget(box);
}

void FinishPage::ArrivalSetUp()
{
    m_engine.AppendPageTitle(kFinishingFrame);
    m_engine.SetNextCaption(QString::fromLatin1(kFinishCaption));
    const std::shared_ptr<clsWizard> run = m_engine.mobjWizard();
    if (!run)
        return;
    // Both texts always exist; only their visibility changes between arrivals.
    const bool twoDevices = ShowsTwoDeviceGreeting(*run);
    m_greetings[kTwoDeviceGreeting]->setVisible(twoDevices);
    m_greetings[kOneDeviceGreeting]->setVisible(!twoDevices);
}

QTextEdit* FinishPage::WZ_rtbGreeting(int index) const
{
    // Any index other than the two greeting indices gives null, never an out-of-range read.
    return index == kTwoDeviceGreeting || index == kOneDeviceGreeting ? m_greetings[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

std::unique_ptr<WizardFinish> InstallFinishPage(WizardPanel& panel)
{
    auto finish = std::make_unique<WizardFinish>(panel);
    panel.Engine().SetPage(kFinishingFrame, std::make_unique<FinishPage>(panel));
    WizardFinish* finishing = finish.get();
    // The finisher captures only a raw pointer; the returned unique_ptr is what keeps the
    // WizardFinish alive.
    panel.Engine().SetFinisher([finishing] { finishing->WZ_ConfigureFirstVL(); });
    return finish;
}

}  // namespace vl::app
