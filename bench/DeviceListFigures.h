#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace vl::bench {

// The device list (frmSelectVL) with the lab's /24 full of simulated devices, served by this
// process, at the default scan level (3: a tick every 5.2 s, each of 3 scans 500 ms apart).
struct DeviceListFigures {
    int devices = 0;
    QString firstAddress;
    QString lastAddress;
    int rounds = 0;
    QStringList notes;

    // The component's Get_VLTable in this process: what one scan tick hands the window.
    int found = 0;
    double scanWallMs = -1;

    // One scan tick of the window in this process, its scan run by hand with the table above, so
    // that the scans' waits are left out; one window per round.
    struct Tick {
        QString what;
        int rows = 0;                  // data rows in the grid after the tick (last round)
        bool changed = false;          // the grid changed, so a repaint was due
        std::vector<double> mergeMs;   // Get_VLTable's return to the tick's end: rows refreshed, added, sorted
        std::vector<double> paintMs;   // the tick's end to the grid's repaint: layout, painting
    };
    std::vector<Tick> ticks;

    // The program as a process ("vantelo nss"), its device list scanning the same devices: half of
    // them answer its first scan, the other half its later ones.
    qint64 openResidentKiB = -1;    // VmRSS when its first scan reaches the devices: the list is empty
    qint64 listedResidentKiB = -1;  // VmRSS when its second tick's first scan does: the first tick's rows are in
    qint64 listedPeakKiB = -1;      // VmHWM then
    double firstTickCpuMs = -1;     // utime + stime between those two moments
    double firstTickWallMs = -1;
};

// `programPath` is the vantelo executable; `rounds` windows are measured per case.
DeviceListFigures MeasureDeviceList(const QString& programPath, int rounds);

void PrintDeviceListFigures(const DeviceListFigures& figures);

}  // namespace vl::bench
