#include "main/HideAnimation.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QThread>
#include <QWidget>

namespace HideAnimation {

void play(QWidget *window, int durationMs)
{
    const QRect from = window->frameGeometry();
    const QPixmap picture = window->isVisible() ? window->grab() : QPixmap();
    window->hide();

    QLabel overlay(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                Qt::WindowDoesNotAcceptFocus);
    overlay.setAttribute(Qt::WA_ShowWithoutActivating);
    overlay.setScaledContents(true);
    overlay.setPixmap(picture);
    const bool animate = !picture.isNull();
    if (animate) {
        overlay.setGeometry(from);
        overlay.show();
    }

    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < durationMs) {
        if (animate) {
            const double left = 1.0 - double(clock.elapsed()) / durationMs;
            QRect r(0, 0, qMax(1, int(from.width() * left)), qMax(1, int(from.height() * left)));
            r.moveCenter(from.center());
            overlay.setGeometry(r);
            overlay.repaint();
        }
        QThread::msleep(15);
    }
    overlay.hide();
}

} // namespace HideAnimation
