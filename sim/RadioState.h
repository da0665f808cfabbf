#pragma once

#include <QString>
#include <QVector>

namespace vl::sim {

// A network the device's radio hears in a scan.
struct ScannedNetwork {
    QString name;
    int channel = 0;
    int capability = 0;  // 802.11 capability: 2 IBSS, 16 privacy
    int beaconInterval = 100;
    int signal = 0;
    int noise = 0;
};

// A peer the device's radio hears.
struct ScannedPeer {
    QString name;
    int signal = 0;
    int noise = 0;
    int vendor = 0;
    QString macAddress;
};

// One scripted link-test answer: the station's and the partner's figures (rates in 100 kbit/s).
// A lost station answers with an empty station name and zero signal, noise and rate.
struct LinkTestAnswer {
    int stationSignal = 0;
    int stationNoise = 0;
    int stationRate = 110;
    int partnerSignal = 0;
    int partnerNoise = 0;
    int partnerRate = 110;
    bool stationLost = false;
};

// The radio's state: what scans find, the link-test and status figures, and the test modes the
// component switches. The partner name and the test modes go back to their start values at boot.
struct RadioState {
    QVector<ScannedNetwork> networks{
        {QStringLiteral("Office"), 6, 16, 100, 62, 12},
        {QStringLiteral("Workshop"), 11, 2, 100, 35, 15},
    };
    QVector<ScannedPeer> peers{
        {QStringLiteral("VL-Peer"), 55, 10, 1, QStringLiteral("02:56:58:00:01:01")},
    };
    // Link test: levels in dBm, rates in 100 kbit/s.
    int stationSignal = -62;
    int stationNoise = -95;
    int stationRate = 110;
    int partnerSignal = -66;
    int partnerNoise = -94;
    int partnerRate = 55;
    QString partnerMacAddress = QStringLiteral("02:56:58:00:01:01");
    int vendor = 1;
    // Scripts a test sets: each link test takes the next answer, each peer scan the next list;
    // once a script is used up, the fixed figures and peers above answer again.
    QVector<LinkTestAnswer> linkTestScript;
    QVector<QVector<ScannedPeer>> peerScanScript;
    // Status.
    QString apName = QStringLiteral("AP-1");
    int rssi = -58;

    // Set by the component: the link-test partner (empty: the parameter record's partner) and the
    // test sub-commands.
    QString partnerName;
    bool transmitMode = false;
    bool constantTransmit = false;
    bool scanListCleared = false;  // the next network scan finds nothing

    void ResetAtBoot()
    {
        partnerName.clear();
        transmitMode = false;
        constantTransmit = false;
        scanListCleared = false;
    }
};

}  // namespace vl::sim
