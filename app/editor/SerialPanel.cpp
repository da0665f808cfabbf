#include "editor/SerialPanel.h"

#include <utility>

namespace vl::app {

SerialPanel::SerialPanel(SerialPanelHost host, QWidget* parent) : QWidget(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("SerialPanel"));
}

void SerialPanel::SC_LoadSettings() {}

void SerialPanel::SC_LeavePanel() {}

void SerialPanel::SC_ApplySettings(bool& ok) { ok = true; }

}  // namespace vl::app
