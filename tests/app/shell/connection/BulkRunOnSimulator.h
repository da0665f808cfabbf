#pragma once

// The main window over simulated units, set up for bulk firmware update runs: the image file in
// the data folder, the device-list script that starts a run, the units' flashes noted just
// before it, and the checks of the units and the run's log afterwards.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"

#include "program/AppState.h"
#include "tests/support/ImageFiles.h"

#include <vl_link/Protocol.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidgetSelectionRange>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vl::test {

inline constexpr int kMainPages = 6;
inline const QString kImageName = QStringLiteral("VL_316A.mem");

class BulkRunOnSimulator : public MainWindowOnSimulator {
public:
    void SetUp() override
    {
        MainWindowOnSimulator::SetUp();
        ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("ImageData")));
        image = ImageFileBytes(kMainPages * 256);
        ASSERT_TRUE(WriteFile(home.FilePath(QStringLiteral("ImageData/") + kImageName), image));
    }

    // The list script of a run's start: bulk mode, the rows of `units` (adjacent in the list;
    // found by `macs` where given), the image, `password`, Update. Every unit's flash is noted
    // just before.
    std::function<void(vl::app::frmSelectVL&)> StartRun(std::vector<int> units, QString password = {},
                                                          std::vector<QString> macs = {})
    {
        return [this, units, password, macs](vl::app::frmSelectVL& list) {
            for (const int n : units)
                if (!EveryDeviceList::WaitUntilListed(list, n))
                    return;
            list.optSelectionMode[3]->click();
            list.optBFU[0]->click();
            std::vector<int> rows;
            for (std::size_t i = 0; i < units.size(); ++i)
                rows.push_back(RowOfMAC(*list.flxVL, i < macs.size() ? macs[i] : DeviceMAC(units[i])));
            const auto [low, high] = std::minmax_element(rows.begin(), rows.end());
            ASSERT_GT(*low, 0);
            ASSERT_EQ(*high - *low + 1, static_cast<int>(rows.size())) << "the rows are not adjacent";
            list.flxVL->clearSelection();
            list.flxVL->setRangeSelected(QTableWidgetSelectionRange(*low - 1, 0, *high - 1, list.flxVL->columnCount() - 1),
                                         true);
            list.cboFirmwareImage->setCurrentIndex(list.cboFirmwareImage->findText(QStringLiteral("VL 3.16A")));
            ASSERT_GE(list.cboFirmwareImage->currentIndex(), 0);
            list.txtPassword->setText(password);
            NoteFlashes();
            list.cmdUpdate->click();
        };
    }

    void NoteFlashes()
    {
        for (int n = 1; n <= simulator.Count(); ++n)
            before[n] = Unit(n).GetFlash().Bytes();
    }

    // The log's lines without their times.
    QStringList LogLines() const
    {
        QFile file(vl::app::BFUState().gstrBFULogFile);
        QStringList lines;
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines << line.mid(11).trimmed();
        return lines;
    }

    // The whole log: the run's start and image lines, then `afterStart`.
    void ExpectLog(const QStringList& afterStart)
    {
        const QStringList expected =
            QStringList{QStringLiteral("BFU Started"),
                        QStringLiteral("Firmware image - ")
                            + QDir::toNativeSeparators(home.FilePath(QStringLiteral("ImageData/") + kImageName))}
            + afterStart;
        EXPECT_EQ(LogLines().join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    }

    // Unit n holds the image, with its own parameter record and boot area.
    void ExpectFlashed(int n)
    {
        SCOPED_TRACE("unit " + std::to_string(n));
        const QByteArray main = *Unit(n).GetFlash().Read(vl::protocol::kMainBase, kMainPages * 256);
        EXPECT_EQ(main, image.mid(kFileMainOffset, kMainPages * 256)) << "the image's MAIN pages";
        EXPECT_EQ(Unit(n).GetFlash().Area(vl::protocol::Area_Par1).left(512), before[n].mid(16384, 512))
            << "the unit's own parameter record";
        EXPECT_EQ(Unit(n).GetFlash().Area(vl::protocol::Area_Boot), before[n].left(16384)) << "the unit's own boot area";
    }

    void ExpectUntouched(int n) { EXPECT_EQ(Unit(n).GetFlash().Bytes(), before[n]) << "unit " << n << " was written"; }

    QByteArray image;
    std::map<int, QByteArray> before;
};

}  // namespace vl::test
