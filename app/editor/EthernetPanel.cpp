#include "editor/EthernetPanel.h"

#include <utility>

namespace vl::app {

EthernetPanel::EthernetPanel(EthernetPanelHost host, QWidget* parent) : QWidget(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("EthernetPanel"));
}

void EthernetPanel::VL_LoadSettings() {}

void EthernetPanel::VL_LeavePanel() {}

void EthernetPanel::VL_ApplySettings(bool& ok) { ok = true; }

}  // namespace vl::app
