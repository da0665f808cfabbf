/*
 * Builds the start-up window from a picture painted in code and a version label, and runs the
 * start-up sequence around it. The constructor creates both labels, fills the version through
 * Form_Load, sizes the dialog to its contents and centres it on the primary screen's available
 * area. ShowSplashWhile owns the window for the main window's loading plus a pause, then closes
 * it; with delete-on-close off, the unique_ptr alone ends its life.
 */
#include "shell/frmSplash.h"

#include "common/Delay.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace vl::app {

namespace {

// The picture's size in pixels; the label is fixed to the same size, so every drawing coordinate
// below lies in this 460 by 240 space.
constexpr int kPictureWidth = 460;
constexpr int kPictureHeight = 240;

// A few linked appliance nodes behind the program's name.
void drawNetwork(QPainter& p)
{
    // The nodes sit between x 320 and 440, in the right part of the picture, while the title text
    // starts at the left edge.
    const std::array<QPointF, 5> nodes{QPointF(350, 70), QPointF(410, 36), QPointF(440, 120),
                                       QPointF(395, 190), QPointF(320, 160)};
    // Each pair indexes two nodes: a ring 0-1-2-3-4-0 plus a chord from node 0 to node 3.
    const std::array<std::pair<int, int>, 6> links{{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {0, 3}}};
    // Links are drawn before the nodes, so the filled circles cover the line ends.
    p.setPen(QPen(QColor(255, 255, 255, 110), 2));
    for (const auto& [a, b] : links)
        p.drawLine(nodes[static_cast<size_t>(a)], nodes[static_cast<size_t>(b)]);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.setBrush(QColor(80, 170, 230));
    for (const QPointF& n : nodes)
        p.drawEllipse(n, 9, 9);
}

QPixmap splashPicture()
{
    // The pixmap's contents start undefined; the gradient fill below covers the whole rect before
    // anything else is drawn.
    QPixmap pixmap(kPictureWidth, kPictureHeight);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs diagonally from the top-left to the bottom-right corner.
    QLinearGradient sky(0, 0, kPictureWidth, kPictureHeight);
    sky.setColorAt(0, QColor(12, 42, 84));
    sky.setColorAt(1, QColor(28, 96, 150));
    p.fillRect(pixmap.rect(), sky);
    drawNetwork(p);

    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 80, kPictureWidth - 48, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Vantelo"));
    QFont subtitle(QStringLiteral("Sans Serif"));
    subtitle.setPixelSize(16);
    p.setFont(subtitle);
    p.setPen(QColor(200, 225, 245));
    p.drawText(QRect(26, 130, kPictureWidth - 52, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Vexlo appliance configuration"));
    return pixmap;
}

}  // namespace

QString ProgramVersionText(ProgramBuild version)
{
    // Minor and revision are joined with no separator: 3, 1, 5 gives "3.15", and 3, 1, 12 gives
    // "3.112".
    return QString::number(version.major) + QLatin1Char('.') + QString::number(version.minor)
         + QString::number(version.revision);
}

frmSplash::frmSplash(ProgramBuild version, QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Closing only hides the window, so the unique_ptr in ShowSplashWhile remains its one owner
    // and deletes it once.
    setAttribute(Qt::WA_DeleteOnClose, false);

    picSplash = new QLabel(this);
    picSplash->setObjectName(QStringLiteral("picSplash"));
    picSplash->setPixmap(splashPicture());
    picSplash->setFixedSize(kPictureWidth, kPictureHeight);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(picSplash);
    layout->addWidget(lblVersion);

    // The text is set before adjustSize so the label's height counts in the size, and the centring
    // below uses that final rect.
    Form_Load(version);
    adjustSize();
    // Without a primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmSplash::Form_Load(ProgramBuild version)
{
    // For 3.1 revision 5 the label reads "Version: 3.15A".
    lblVersion->setText(QStringLiteral("Version: ") + ProgramVersionText(version)
                        + QLatin1Char('A'));
}

void ShowSplashWhile(const std::function<void()>& loadMain, int pauseMs, ProgramBuild version)
{
    // No parent is given, so the splash is a top-level window of its own.
    auto splash = std::make_unique<frmSplash>(version);
    splash->show();
    // The window is painted at once, so the picture is visible before loadMain holds up the event
    // loop.
    splash->repaint();
    if (loadMain)
        loadMain();
    // The splash stays up for pauseMs after loading, with the event loop running.
    vl::Delay(pauseMs);
    splash->close();
}

}  // namespace vl::app
