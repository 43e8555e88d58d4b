#pragma once

#include <QWidget>
#include <functional>

// The window base. Created hidden; Show() on a hidden window makes it visible and runs
// its show handler, on a visible one only brings it to the front. Closing the main
// window runs its close handler; closing any other window hides it.
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget *parent = nullptr);

    void Show();
    void Close();
    void Hide() { hide(); }

    // Handlers, run guarded: the show handler on every change from hidden to visible,
    // the close handler when the main window closes, the activation handler on every
    // activation.
    std::function<void()> OnShow;
    std::function<void()> OnClose;
    std::function<void()> OnActivate;

    // A borderless window without caption bar that stays on top.
    void setStripStyle();
    // Centre over the main window at the first showing (a negative offset becomes 0).
    void setCentreOverMainAtFirstShow(bool on) { m_centreAtFirstShow = on; }
    void setClientSize(int width, int height);
    // Places the window so that its frame, the window manager's title bar and borders
    // included, covers `frame`. The decorations are known only once the window manager
    // has framed the shown window: the size is fitted again then, once.
    void setFrameRect(const QRect &frame);

    bool hasBeenShown() const { return m_shownOnce; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void placeAtFirstShow();
    void fitFrame();

    bool m_centreAtFirstShow = false;
    bool m_shownOnce = false;
    QRect m_frameTarget; // valid until the window manager's frame has been fitted
};
