#pragma once

#include <QtGlobal>

namespace vl::app {

// The main window's panels by number: the order of its frames, its View menu and its navigation.
inline constexpr qint32 kGeneralInformationPanel = 0;
inline constexpr qint32 kEthernetPanel = 1;
inline constexpr qint32 kSerialPanel = 2;
inline constexpr qint32 kWirelessPanel = 3;
inline constexpr qint32 kDiagnosticUtilityPanel = 4;
inline constexpr qint32 kFirmwareUtilityPanel = 5;
inline constexpr qint32 kWizardPanel = 6;
inline constexpr qint32 kPanelCount = 7;

}  // namespace vl::app
