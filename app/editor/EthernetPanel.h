#pragma once

#include <QWidget>

#include <functional>

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// What the ethernet configuration panel needs of the main window. An empty callback is skipped, as a
// statement with nothing to act on.
struct EthernetPanelHost {
    std::function<clsEthernetController*()> controller;  // gobjVL; null before it exists
};

// Panel 1, "Ethernet Configuration", in its frame of the main window, with the enter, leave and
// validate-and-write-back procedures the panel switch calls.
//
// Its controls are not built yet: entering and leaving change nothing, and the check reports the
// panel valid and writes nothing into Parameter_1.
class EthernetPanel : public QWidget {
    Q_OBJECT
public:
    explicit EthernetPanel(EthernetPanelHost host, QWidget* parent = nullptr);

    void VL_LoadSettings();
    void VL_LeavePanel();
    void VL_ApplySettings(bool& ok);

private:
    EthernetPanelHost m_host;
};

}  // namespace vl::app
