#pragma once

#include <QtGlobal>

namespace vl::app {

// The numbers a wizard run stores and the wizard's pages share.

// The wizards (WizardType); the choice options of frame 0 stand in this order too.
inline constexpr qint32 kUniversalWizard = 0;
inline constexpr qint32 kSerialWizard = 1;
inline constexpr qint32 kBridgeWizard = 2;

// The serial answers as the run stores them.
inline constexpr qint32 kSerialToSerial = 0;      // lngTypeOfSerialConfiguration
inline constexpr qint32 kSerialToEthernet = 1;
inline constexpr qint32 kNoSerialConfiguration = 2;
inline constexpr qint32 kTransportTcp = 0;        // lngSerial_Transport_Type
inline constexpr qint32 kTransportUdp = 1;
inline constexpr qint32 kTransportBroadcast = 2;
inline constexpr qint32 kRoleServer = 0;          // lngSerial_Transport_Role
inline constexpr qint32 kRoleClient = 1;

// The twenty page frames, by what each asks.
inline constexpr qint32 kWizardFrameCount = 20;
inline constexpr qint32 kWizardChoiceFrame = 0;
inline constexpr qint32 kAccessPointFrame = 1;
inline constexpr qint32 kSegmentsFrame = 2;
inline constexpr qint32 kPeerGroupFrame = 3;
inline constexpr qint32 kNetworkNameFrame = 4;
inline constexpr qint32 kChannelFrame = 5;
inline constexpr qint32 kEncryptionFrame = 6;
inline constexpr qint32 kFirstNameFrame = 7;
inline constexpr qint32 kSecondNameFrame = 8;
inline constexpr qint32 kFirstIPFrame = 9;
inline constexpr qint32 kSecondIPFrame = 10;
inline constexpr qint32 kSerialChoiceFrame = 11;
inline constexpr qint32 kSerialArrangementFrame = 12;
inline constexpr qint32 kTransportFrame = 13;
inline constexpr qint32 kRoleFrame = 14;
inline constexpr qint32 kPortFrame = 15;
inline constexpr qint32 kFirstLineFrame = 16;
inline constexpr qint32 kSecondLineFrame = 17;
inline constexpr qint32 kTimingFrame = 18;
inline constexpr qint32 kFinishingFrame = 19;

}  // namespace vl::app
