#include "editor/WirelessPanel.h"

#include <utility>

namespace vl::app {

WirelessPanel::WirelessPanel(WirelessPanelHost host, QWidget* parent) : QWidget(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("WirelessPanel"));
}

void WirelessPanel::WC_LoadSettings() {}

void WirelessPanel::WC_LeavePanel() {}

void WirelessPanel::WC_ApplySettings(bool& ok) { ok = true; }

}  // namespace vl::app
