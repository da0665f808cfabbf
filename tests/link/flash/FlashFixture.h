/*
 * Gives each test a fresh link setup. The home variable is pointed at a temporary folder, both
 * waits are cut to 400 ms, link state, diagnostics and file images are reset, the fake device
 * listens on a fixed address, and a client socket is connected and handed to the link layer.
 * TearDown detaches the socket and restores the default timings. The helpers read back the log
 * lines and the sequence of received commands.
 */
#pragma once

#include "FakeFlashDevice.h"
#include "FlashTestHelpers.h"

#include "controller/FirmwareFileImages.h"
#include "controller/Packets.h"
#include "controller/Timings.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>

#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vl::test {

// A connected fake device, short waits and a private data folder for the log.
class FlashFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // This points the log.txt that FlashLogLines reads into this test's temporary folder.
        qputenv("VANTELO_HOME", QFile::encodeName(m_home.path()));
        link::LinkTimings t;
        t.requestWait = 400;
        t.eraseWait = 400;
        link::SetTimings(t);
        link::ResetCommunicationState();
        link::blnDiagnostics = false;
        link::ClearFirmwareFileImages();
        // If the fixed address cannot be bound, the test stops here before any connection is
        // tried.
        ASSERT_TRUE(m_device.Listen(QHostAddress("10.77.0.11")));
        m_client.connectToHost("10.77.0.11", protocol::kCommandPort);
        ASSERT_TRUE(WaitUntil([this] { return m_client.state() == QAbstractSocket::ConnectedState; }));
        link::AttachCommandSocket(&m_client);
    }

    void TearDown() override
    {
        // The socket is detached first, because m_client is destroyed along with the fixture.
        link::AttachCommandSocket(nullptr);
        link::ResetCommunicationState();
        link::blnDiagnostics = false;
        link::ResetTimings();
    }

    // The flash lines of the communication log, without their tick stamps and without the
    // request layer's TX/RX lines.
    QStringList FlashLogLines() const
    {
        QFile file(m_home.filePath("log.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            // Each log line is a stamp, then ": ", then text; lines without that separator are
            // skipped. Text that starts with a tab belongs to the request layer and is dropped.
            const qsizetype colon = raw.indexOf(": ");
            if (colon < 0)
                continue;
            const QString text = QString::fromLatin1(raw.mid(colon + 2));
            if (!text.startsWith(u'\t'))
                lines << text;
        }
        return lines;
    }

    bool LogExists() const { return QFile::exists(m_home.filePath("log.txt")); }

    // Commands of the requests the device received, in order.
    QVector<int> Commands() const
    {
        QVector<int> commands;
        for (const auto& r : m_device.requests())
            commands << r.command;
        return commands;
    }

    // m_home is declared first, so it is built before the device and client and destroyed after
    // them.
    QTemporaryDir m_home;
    FakeFlashDevice m_device;
    QTcpSocket m_client;
};

}  // namespace vl::test
