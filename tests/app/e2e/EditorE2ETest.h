#pragma once

#include "tests/app/e2e/ProgramE2ETest.h"

#include "reports/frmParameterList.h"

#include "sim/DeviceConfig.h"
#include "sim/Flash.h"
#include "sim/FlashRecords.h"
#include "sim/RecordScope.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsParameter_1.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace vl::test {

// Runs `script` on the modal window named `name` as soon as the program opens it, from the moment
// this object is made: around the action that opens it. The window is modal inside that action,
// so the script runs from a timer in the window's own loop. A window the script leaves open is
// closed, so that the action can finish.
class ModalWindowScript {
public:
    ModalWindowScript(QString name, std::function<void(QWidget&)> script)
        : m_name(std::move(name)), m_script(std::move(script))
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start();
    }
    ModalWindowScript(const ModalWindowScript&) = delete;
    ModalWindowScript& operator=(const ModalWindowScript&) = delete;

    bool Ran() const { return m_ran; }

private:
    void Poll()
    {
        QPointer<QWidget> window = QApplication::activeModalWidget();
        if (!window || window->objectName() != m_name || !window->isVisible())
            return;
        m_poll.stop();
        m_script(*window);
        m_ran = true;
        if (window && window->isVisible())
            window->close();
    }

    QString m_name;
    std::function<void(QWidget&)> m_script;
    QTimer m_poll;
    bool m_ran = false;
};

// The main window against a vexlo-sim device whose boot block a test shapes, for the editor's
// panels: the simulator's own boot block has no Ethernet or serial options, which the panels
// look at before they let anything be edited. The device runs with the program's own link
// timings, so that its restart after a save is met as the operator's program meets it.
class EditorE2ETest : public ProgramE2ETest {
protected:
    void SetUp() override
    {
        ProgramE2ETest::SetUp();
        vl::link::ResetTimings();
    }

    // Starts vexlo-sim with one device: the simulator's defaults for device 1 (10.77.0.11,
    // "VL-1"), its boot block then changed by `adjustBoot`, loaded from an image file.
    void StartSimWithBootBlock(const std::function<void(clsBoot_Block&)>& adjustBoot, QStringList arguments = {})
    {
        StartSimWithRecords(adjustBoot, {}, std::move(arguments));
    }

    // The same with its parameter record (PAR1, and PAR2 as its backup) changed by `adjustParameters`.
    void StartSimWithParameters(const std::function<void(clsParameter_1&)>& adjustParameters,
                                QStringList arguments = {})
    {
        StartSimWithRecords({}, adjustParameters, std::move(arguments));
    }

    void StartSimWithRecords(const std::function<void(clsBoot_Block&)>& adjustBoot,
                             const std::function<void(clsParameter_1&)>& adjustParameters, QStringList arguments)
    {
        vl::sim::Flash flash;
        vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0);
        config.FillIdentityFromAddress();
        vl::sim::FlashRecords::WriteDefaults(flash, config);
        if (adjustBoot) {
            const QByteArray boot = AdjustedArea(flash.Area(1), bytBootImage, adjustBoot);
            ASSERT_TRUE(flash.Erase(1));
            ASSERT_TRUE(flash.Program(protocol::kBootBase, boot));
        }
        if (adjustParameters) {
            const QByteArray parameters = AdjustedArea(flash.Area(2), bytPar1Image, adjustParameters);
            for (const auto& [area, base] : {std::pair{2, protocol::kPar1Base}, std::pair{3, protocol::kPar2Base}}) {
                ASSERT_TRUE(flash.Erase(area));
                ASSERT_TRUE(flash.Program(base, parameters));
            }
        }
        const QString image = home.FilePath(QStringLiteral("device-1.mem"));
        QString error;
        ASSERT_TRUE(flash.SaveMem(image, &error)) << error.toStdString();
        arguments << QStringLiteral("--image") << image;
        StartSim(arguments);
    }

    // Area `area` (2 PAR1, 3 PAR2) of device `n`'s flash, as the simulator holds it now.
    QByteArray FlashArea(int n, int area)
    {
        const QString path = home.FilePath(QStringLiteral("flash-%1.mem").arg(n));
        bool ok = false;
        sim->Command(QStringLiteral("save %1 %2").arg(n).arg(path), &ok);
        EXPECT_TRUE(ok) << "the simulator did not save the flash";
        vl::sim::Flash flash;
        if (!ok || !flash.LoadMem(path))
            return {};
        return flash.Area(area);
    }

    // A property of the parameter record in area `area` of device `n`'s flash, read as the
    // record class reads it.
    QVariant FlashParameter(int n, int area, const char* property)
    {
        QVariant value;
        ReadFlashParameters(n, area, [&](const clsParameter_1& record) {
            value = record.Property(QString::fromLatin1(property));
        });
        return value;
    }

    // Runs `read` over the parameter record in area `area` of device `n`'s flash; not at all when
    // the flash could not be read.
    void ReadFlashParameters(int n, int area, const std::function<void(const clsParameter_1&)>& read)
    {
        const QByteArray bytes = FlashArea(n, area);
        if (bytes.isEmpty())
            return;
        vl::sim::RecordScope scope;
        LoadArea(bytPar1Image, bytes);
        read(clsParameter_1());
    }

    // The bytes of a parameter field in area `area` of device `n`'s flash, as they are stored.
    QByteArray FlashParameterBytes(int n, int area, const char* property)
    {
        const FieldDescriptor* field = clsParameter_1().FindField(QLatin1String(property));
        EXPECT_NE(field, nullptr) << "no parameter " << property;
        return field ? FlashArea(n, area).mid(field->offset, field->size) : QByteArray();
    }

    // A firmware image made by the simulator, in the program's image folder, where the
    // Parameter List finds the images it re-flashes the device with.
    void WriteFirmwareImage(const QString& name)
    {
        ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("ImageData")));
        const QString path = home.FilePath(QStringLiteral("ImageData/") + name);
        ASSERT_EQ(QProcess::execute(QStringLiteral(VL_E2E_SIM), {QStringLiteral("--write-image"), path}), 0);
        ASSERT_TRUE(QFile::exists(path));
    }

    // Opens the Parameter List from the Tools menu, as the operator does (the program needs the
    // engineering switch for it).
    vl::app::frmParameterList* OpenParameterList()
    {
        auto* item = window->findChild<QAction*>(QStringLiteral("mnuToolsParameterList"));
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        EXPECT_TRUE(item->isVisible());
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<vl::app::frmParameterList*>(w); list && list->isVisible())
                return list;
        return nullptr;
    }

    // Chooses the main window's menu item named `name`, as the operator does.
    void ChooseMenuItem(const char* name)
    {
        auto* item = window->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << "no menu item " << name;
        item->trigger();
    }

private:
    // The bytes of a flash area after `adjust` has changed its record, read and written with the
    // record class through the component's image.
    template <typename Record, typename Image>
    static QByteArray AdjustedArea(const QByteArray& area, Image& image, const std::function<void(Record&)>& adjust)
    {
        vl::sim::RecordScope scope;
        LoadArea(image, area);
        Record record;
        adjust(record);
        return AreaBytes(image);
    }

    template <typename Image>
    static void LoadArea(Image& image, const QByteArray& bytes)
    {
        for (std::size_t page = 0; page < image.size(); ++page) {
            const auto from = static_cast<qsizetype>(page) * kImagePageSize;
            if (from + kImagePageSize <= bytes.size())
                std::copy_n(reinterpret_cast<const quint8*>(bytes.constData()) + from, kImagePageSize, image[page].begin());
        }
    }

    template <typename Image>
    static QByteArray AreaBytes(const Image& image)
    {
        QByteArray bytes;
        for (const ImagePage& page : image)
            bytes.append(reinterpret_cast<const char*>(page.data()), kImagePageSize);
        return bytes;
    }
};

}  // namespace vl::test
