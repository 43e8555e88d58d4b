#include "main/HideAnimation.h"

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace HideAnimation {
namespace {
// Time between two frames of the animation.
constexpr int FrameMs = 15;

// The window as the user sees it: read back from the screen, the window manager's frame
// included; the window's own drawing where the screen cannot be read back.
QPixmap pictureOf(QWidget *window, const QRect &frame)
{
    QPixmap picture;
    if (QScreen *screen = window->screen())
        picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (picture.isNull() || picture.size() != frame.size())
        picture = window->grab();
    return picture;
}

// A bare window of the platform, passed by the window manager, that shows the picture
// shrunk to its own size. Its frames reach the screen without the event loop: the window
// system maps and moves it at once, and each frame is drawn and sent straight away.
class Overlay {
public:
    explicit Overlay(const QPixmap &picture) : m_picture(picture), m_store(&m_window)
    {
        m_window.setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
                          Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowTransparentForInput);
        m_window.setSurfaceType(QSurface::RasterSurface);
    }

    void show(const QRect &geometry)
    {
        m_window.setGeometry(geometry);
        m_window.setVisible(true);
        draw(geometry.size());
    }

    void moveTo(const QRect &geometry)
    {
        m_window.setGeometry(geometry);
        draw(geometry.size());
    }

    void hide() { m_window.setVisible(false); }

private:
    void draw(const QSize &size)
    {
        const QRect area(QPoint(0, 0), size);
        m_store.resize(size);
        m_store.beginPaint(area);
        {
            QPainter painter(m_store.paintDevice());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(area, m_picture);
        }
        m_store.endPaint();
        m_store.flush(area);
    }

    QPixmap m_picture;
    QWindow m_window;
    QBackingStore m_store;
};
} // namespace

void play(QWidget *window, int durationMs)
{
    if (!window->isVisible()) {
        QThread::msleep(qMax(0, durationMs));
        return;
    }
    const QRect from = window->frameGeometry();
    Overlay overlay(pictureOf(window, from));
    // The overlay covers the frame before the window goes, so the picture never blinks.
    overlay.show(from);
    window->hide();
    // The program's other windows, in the picture if they lay over the window, cannot
    // draw themselves again while no events are handled: left on screen they would show
    // the frames smeared across them.
    for (QWidget *other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible())
            other->hide();

    QElapsedTimer clock;
    clock.start();
    for (qint64 elapsed = 0; elapsed < durationMs; elapsed = clock.elapsed()) {
        const double left = 1.0 - double(elapsed) / durationMs;
        QRect frame(0, 0, qMax(1, qRound(from.width() * left)),
                    qMax(1, qRound(from.height() * left)));
        frame.moveCenter(from.center());
        overlay.moveTo(frame);
        QThread::msleep(FrameMs);
    }
    overlay.hide();
}

} // namespace HideAnimation
