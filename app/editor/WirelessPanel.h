#pragma once

#include <QWidget>

#include <functional>

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// What the wireless configuration panel needs of the main window. An empty callback is skipped,
// as a statement with nothing to act on.
struct WirelessPanelHost {
    std::function<clsEthernetController*()> controller;  // gobjVL; null before it exists
};

// Panel 3, "Wireless Configuration", in its frame of the main window, with the enter, leave and
// validate-and-write-back procedures the panel switch calls.
//
// Its controls are not built yet: entering and leaving change nothing, and the check reports the
// panel valid and writes nothing into Parameter_1.
class WirelessPanel : public QWidget {
    Q_OBJECT
public:
    explicit WirelessPanel(WirelessPanelHost host, QWidget* parent = nullptr);

    void WC_LoadSettings();
    void WC_LeavePanel();
    void WC_ApplySettings(bool& ok);

private:
    WirelessPanelHost m_host;
};

}  // namespace vl::app
