#pragma once

#include "devicelist/frmSelectVL.h"
#include "widgets/DeviceListGrid.h"
#include "widgets/DeviceListRules.h"

#include "platform/SteadyClock.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QVector>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>

namespace vl::test {

// The simulator's device n (1-based) listens on 10.77.0.(10 + n) and takes its MAC from that
// address.
inline QString DeviceIP(int n)
{
    return QStringLiteral("10.77.0.%1").arg(10 + n);
}
inline QString DeviceMAC(int n)
{
    return QStringLiteral("02:56:58:4D:00:%1").arg(10 + n, 2, 16, QLatin1Char('0')).toUpper();
}

inline int RowOfMAC(const vl::app::DeviceListGrid& grid, const QString& mac)
{
    for (int row = 1; row < grid.Rows(); ++row)
        if (grid.TextMatrix(row, vl::app::kColMACAddress) == mac)
            return row;
    return 0;
}

// Clicks the row of device n in the grid as the operator would.
inline void ClickRowOf(vl::app::frmSelectVL& list, int n)
{
    const int row = RowOfMAC(*list.flxVL, DeviceMAC(n));
    ASSERT_NE(row, 0) << "no row for device " << n;
    const QRect cell = list.flxVL->visualItemRect(list.flxVL->item(row - 1, vl::app::kColVLName));
    QTest::mouseClick(list.flxVL->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(list.flxVL->Row(), row);
}

// Counts the list's scans by its caption, which reads "Scanning......" while a scan runs, and
// keeps the status of every row as each scan left it (MAC -> status) and when the scan ended.
class ScanWatch {
public:
    explicit ScanWatch(vl::app::frmSelectVL& list) : m_list(&list)
    {
        m_connection = QObject::connect(&list, &QWidget::windowTitleChanged, &list, [this](const QString& caption) {
            if (caption == QLatin1String("Scanning......")) {
                ++m_started;
                return;
            }
            QMap<QString, QString> rows;
            for (int row = 1; row < m_list->flxVL->Rows(); ++row)
                rows.insert(m_list->flxVL->TextMatrix(row, vl::app::kColMACAddress),
                            m_list->flxVL->TextMatrix(row, vl::app::kColStatus));
            m_afterScan.append(rows);
            m_endedAt.append(TickCount());
        });
    }
    ~ScanWatch() { QObject::disconnect(m_connection); }
    ScanWatch(const ScanWatch&) = delete;
    ScanWatch& operator=(const ScanWatch&) = delete;

    // Scans begun so far, and the rows after each finished one (index 0 = the first).
    int Started() const { return m_started; }
    int Ended() const { return static_cast<int>(m_afterScan.size()); }
    const QMap<QString, QString>& RowsAfterScan(int scan) const { return m_afterScan[scan - 1]; }
    // The tick count (TickCount) at which the scan ended.
    std::uint32_t EndedAt(int scan) const { return m_endedAt[scan - 1]; }

    // The 1-based number of the first finished scan after which `mac` had `status`, 0 for none.
    int FirstScanWith(const QString& mac, const QString& status) const
    {
        for (int k = 0; k < m_afterScan.size(); ++k)
            if (m_afterScan[k].value(mac) == status)
                return k + 1;
        return 0;
    }

    bool WaitFor(const QString& mac, const QString& status, int limitMs = 20000) const
    {
        return WaitUntil([&] { return FirstScanWith(mac, status) != 0; }, limitMs);
    }

private:
    QPointer<vl::app::frmSelectVL> m_list;
    QMetaObject::Connection m_connection;
    int m_started = 0;
    QVector<QMap<QString, QString>> m_afterScan;
    QVector<std::uint32_t> m_endedAt;
};

// Runs `script` on the device list as soon as the program opens it, from the moment this object
// is made: around the program's start, or around an action after which the list reopens.
//
// The list is modal inside the connect sequencer's tick, so the script runs from a timer in the
// list's own loop; it may wait there, and the list's scans run inside its waits. It starts
// between two scans only, so that no scan is left suspended beneath it. A script that ends with
// the list still open (a failed assertion) closes it, so that the tick can finish.
class DeviceListScript {
public:
    explicit DeviceListScript(std::function<void(vl::app::frmSelectVL&)> script) : m_script(std::move(script))
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start();
    }
    DeviceListScript(const DeviceListScript&) = delete;
    DeviceListScript& operator=(const DeviceListScript&) = delete;

    bool Ran() const { return m_ran; }
    bool WaitUntilRan(int limitMs) const
    {
        return WaitUntil([this] { return m_ran; }, limitMs);
    }

private:
    void Poll()
    {
        QPointer<vl::app::frmSelectVL> list = qobject_cast<vl::app::frmSelectVL*>(QApplication::activeModalWidget());
        if (!list || !list->isVisible() || list->mblnScanInProgress)
            return;
        m_poll.stop();
        m_script(*list);
        m_ran = true;
        if (list && !list->Unloaded())
            list->cmdCancel_Click();
    }

    std::function<void(vl::app::frmSelectVL&)> m_script;
    QTimer m_poll;
    bool m_ran = false;
};

}  // namespace vl::test
