#pragma once

#include <QWidget>

#include <functional>

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// What the serial configuration panel needs of the main window. An empty callback is skipped, as a
// statement with nothing to act on.
struct SerialPanelHost {
    std::function<clsEthernetController*()> controller;  // gobjVL; null before it exists
};

// Panel 2, "Serial Configuration", in its frame of the main window, with the enter, leave and
// validate-and-write-back procedures the panel switch calls.
//
// Its controls are not built yet: entering and leaving change nothing, and the check reports the
// panel valid and writes nothing into Parameter_1.
class SerialPanel : public QWidget {
    Q_OBJECT
public:
    explicit SerialPanel(SerialPanelHost host, QWidget* parent = nullptr);

    void SC_LoadSettings();
    void SC_LeavePanel();
    void SC_ApplySettings(bool& ok);

private:
    SerialPanelHost m_host;
};

}  // namespace vl::app
