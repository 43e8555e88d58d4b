#include "platform/forms/Window.h"

#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"

#include <QCloseEvent>
#include <QEvent>

Window::Window(QWidget *parent) : QWidget(parent, Qt::Window)
{
    if (!Application::MainForm())
        Application::setMainForm(this);
}

void Window::setStripStyle()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

void Window::setClientSize(int width, int height)
{
    resize(width, height);
}

void Window::setFrameRect(const QRect &frame)
{
    m_frameTarget = frame;
    fitFrame();
}

void Window::fitFrame()
{
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins decorations(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
    const QRect target = m_frameTarget;
    // Once a window manager has framed the window, this fit is the last: later moves and
    // resizes are the user's own. Without one there are no decorations to wait for.
    if (!decorations.isNull())
        m_frameTarget = QRect();
    if (frame.topLeft() != target.topLeft())
        move(target.topLeft());
    const QSize size = target.size().shrunkBy(decorations);
    if (client.size() != size)
        resize(size);
}

void Window::placeAtFirstShow()
{
    if (!m_centreAtFirstShow)
        return;
    Window *main = Application::MainForm();
    if (!main || main == this)
        return;
    const QRect over = main->frameGeometry();
    const int x = over.x() + (over.width() - frameGeometry().width()) / 2;
    const int y = over.y() + (over.height() - frameGeometry().height()) / 2;
    move(qMax(0, x), qMax(0, y));
}

void Window::Show()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    if (!m_shownOnce)
        placeAtFirstShow();
    m_shownOnce = true;
    if (OnShow)
        Guard::run(OnShow);
    show();
    raise();
    activateWindow();
}

void Window::Close()
{
    close();
}

void Window::closeEvent(QCloseEvent *event)
{
    if (Application::MainForm() == this) {
        if (OnClose)
            Guard::run(OnClose);
        event->accept();
        return;
    }
    event->ignore();
    hide();
}

bool Window::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && OnActivate)
        Guard::run(OnActivate);
    // A platform that knows its decorations at once tells at the showing; a window
    // manager tells by moving the window into its frame.
    const bool placed = event->type() == QEvent::Show || event->type() == QEvent::Move ||
                        event->type() == QEvent::Resize;
    if (placed && m_frameTarget.isValid() && isVisible())
        fitFrame();
    return QWidget::event(event);
}
