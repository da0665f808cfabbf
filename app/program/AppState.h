#pragma once

#include "program/CommandLine.h"

#include <QtGlobal>

namespace vl::app {

// The options the program keeps in its settings store between runs. The main window reads them
// when it loads and writes them when it unloads (RegistrySettings.h); in between, the options
// dialog changes only these values. Each starts at its stored-value default, so a value that is
// missing or does not convert leaves that default in place.
struct ProgramOptions {
    // &H8000000F&: the system colour of a button face, as a Long.
    static constexpr double kFormColorSystemButtonFace = -2147483633.0;

    qint32 glngShow128bitMessage = 1;
    qint32 glngShowDisconnectMessage = 1;
    qint32 glngShowIPAddressMessage = 1;
    qint32 glngShowExtendedSelectVLWindow = 0;
    qint32 glngLocalVLsOnly = 0;
    qint32 glngSortBy = 0;
    double gdblFormColor = kFormColorSystemButtonFace;
    qint32 glngBackground = 1;
    qint32 glngPCCardDistance = 0;
    qint32 glngShowAveragedStats = 1;
    qint32 glngShowScanRate = 3;
    qint32 glngUseSound = 0;
    // The device options: -1 means the device keeps its own value.
    qint32 glngWhichMAC = -1;
    qint32 glngEthernetMode = -1;
    qint32 glngPCCardSpeed = -1;
    qint32 glngAntenna = -1;
    qint32 glngSerialMode = -1;
    qint32 glngSerial_MTUSize = 0;
    qint32 glngSerial_Time = 0;

    friend bool operator==(const ProgramOptions&, const ProgramOptions&) = default;
};

// The program-wide state: the command-line switches and the options, one instance per process.
struct AppState {
    CommandLineSwitches switches;
    ProgramOptions options;
    // The program's end has begun, whichever way it was asked for (ProgramTermination.h): from
    // then on no device write starts (one already running finishes).
    bool programEnding = false;
};

// The program's one AppState.
AppState& ProgramState();

// Whether a settings or firmware write may start now: not once the program is ending.
inline bool DeviceWritesMayStart() { return !ProgramState().programEnding; }

}  // namespace vl::app
