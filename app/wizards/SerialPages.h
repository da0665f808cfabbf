#pragma once

#include "wizards/WizardCodes.h"
#include "wizards/WizardPage.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QVBoxLayout;

namespace vl::app {

class clsSerialSettings;
class clsVL_Wizard;
class clsWizard;
class WizardEngine;
class WizardPanel;

// A number typed on the serial pages: optional blanks, an optional sign and ASCII digits, then
// optional blanks; nothing for any other text. Values too large for the pages' checks saturate,
// so they still compare as above every limit.
std::optional<qint64> SerialPageNumber(const QString& text);

// Which form the port page takes, and what its Next stores of the address boxes.
enum class PortPageVariant { Client, Server, Udp, Broadcast };
enum class PortAddressStep { Nothing, Check, Broadcast };
struct PortPageLayout {
    PortPageVariant variant = PortPageVariant::Server;
    PortAddressStep addressStep = PortAddressStep::Nothing;
    bool operator==(const PortPageLayout&) const = default;
};
// By wizard, serial arrangement, and the first device's transport type and role. In the
// universal and bridge wizards a serial-to-serial pair takes the partners' own addresses, so no
// address is asked for.
PortPageLayout PortPageFor(qint32 WizardType, qint32 TypeOfSerialConfiguration, qint32 TransportType,
                           qint32 TransportRole);

// What every serial page works with: its frame of the panel, the engine and the current run.
class SerialWizardPage : public WizardPage {
protected:
    SerialWizardPage(WizardPanel& panel, qint32 frame);

    WizardPanel& Panel() const { return m_panel; }
    WizardEngine& Engine() const;
    QGroupBox* Frame() const;
    qint32 FrameIndex() const { return m_frame; }
    // The run's records; the run is never null while the engine runs a page.
    std::shared_ptr<clsWizard> Run() const;
    std::shared_ptr<clsVL_Wizard> VL_1() const;
    std::shared_ptr<clsVL_Wizard> VL_2() const;
    void GoTo(qint32 frame) const;
    void Refuse() const { GoTo(m_frame); }
    void AppendPageTitle() const;

    // The frame's column of controls, made on first use.
    QVBoxLayout* Column();
    // Label WZ_lblWizard(index) on the frame, wrapped to the frame's width; `indent` pixels in.
    QLabel* AddLabel(int index, const QString& caption, int indent = 0);
    // Option WZ_optWizard(index) added to the panel's option array, in the frame's column.
    void AddOption(int index, const QString& caption);
    // A question page: the heading label, then each option with its description label (none
    // where the label index is below 0); the first option is chosen as the form is designed.
    struct AnswerOption {
        int option;
        const char* caption;
        int descriptionLabel = -1;
        const char* description = nullptr;
    };
    void BuildAnswerPage(int headingLabel, const char* heading, std::initializer_list<AnswerOption> options);
    bool OptionChosen(int index) const;
    // Chooses the option as a click does (its click handler runs).
    void ChooseOption(int index) const;
    // The option chosen as the form is designed, before any run: no click handler.
    void DesignChoice(int index) const;
    void SetOptionEnabled(int index, bool enabled) const;

    // Receives the page's own signal connections; they end with the page.
    QObject m_context;

private:
    WizardPanel& m_panel;
    qint32 m_frame;
    QVBoxLayout* m_column = nullptr;
};

// Frames 11 to 15: whether to configure serial communication, serial-to-serial or
// serial-to-Ethernet, the transport, the TCP role, and the port with the server or partner address.
void InstallSerialPages(WizardPanel& panel);

}  // namespace vl::app
