/*
 * Implements the application services over two function-local statics: an optional test hook and a
 * guarded pointer to the main window. Every box goes through showBox(), which hands the request to
 * the hook's box function when one is set and otherwise runs a modal QMessageBox whose icon and
 * buttons follow the box kind. EndProcess() likewise defers to the hook's endProcess before ending
 * the process itself.
 */
#include "platform/forms/Application.h"

#include "platform/forms/Window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {
std::optional<Application::Hook> &hook()
{
    // Created on first use and empty until setHook() fills it.
    static std::optional<Application::Hook> h;
    return h;
}
QPointer<Window> &mainForm()
{
    // The QPointer turns null when the window is destroyed, so MainForm() then returns nullptr.
    static QPointer<Window> w;
    return w;
}

bool anyStayingOnTop()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *window) {
        // Only visible top-level windows with the stay-on-top hint count.
        return window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

bool showBox(Application::BoxKind kind, const QString &caption, const QString &text)
{
    // A hook whose box function is empty still lets the real box appear.
    if (hook() && hook()->box)
        return hook()->box(kind, caption, text);
    QMessageBox box;
    // Above the program's strips, which stay on top: a window manager would otherwise
    // stack the box under the strip that asked it, its button out of reach.
    if (anyStayingOnTop())
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setWindowTitle(caption);
    // Texts can carry a server's words (an answer's status line, say): never let Qt take
    // them for rich text with live links.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (kind) {
    case Application::BoxKind::Message:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Application::BoxKind::Error:
    case Application::BoxKind::StartupError:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Application::BoxKind::Confirm:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    }
    // True only for OK; for Confirm, Cancel gives false.
    return box.exec() == QMessageBox::Ok;
}
} // namespace

QString Application::Title()
{
    // completeBaseName() cuts at the last dot, so "a.b.exe" gives "a.b".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void Application::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Application::ShowMessage(const QString &text)
{
    showBox(BoxKind::Message, Title(), text);
}

QString Application::errorBoxText(const QString &message)
{
    // "failed" becomes "failed."; "done!" and "(x)" stay as they are, since '!' and ')' sort
    // before '.'.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void Application::ShowError(const QString &text)
{
    showBox(BoxKind::Error, Title(), errorBoxText(text));
}

bool Application::Confirm(const QString &text)
{
    return showBox(BoxKind::Confirm, Title(), text);
}

void Application::ShowStartupError(const QString &kind, const QString &message)
{
    // The caption is fixed here, and the module is named with its extension, unlike Title().
    showBox(BoxKind::StartupError, QStringLiteral("Application Error"),
            QStringLiteral("Exception %1 in module %2.\n%3")
                .arg(kind, QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                     errorBoxText(message)));
}

void Application::EndProcess(int exitCode)
{
    if (hook() && hook()->endProcess) {
        hook()->endProcess(exitCode);
        return;
    }
    // std::_Exit ends the process without running destructors or atexit handlers.
    std::_Exit(exitCode);
}

Window *Application::MainForm()
{
    return mainForm();
}

void Application::setMainForm(Window *window)
{
    mainForm() = window;
}

void Application::setHook(Hook h)
{
    // Replaces both hook functions at once; a part left empty falls back to the real behaviour.
    hook() = std::move(h);
}

void Application::clearHook()
{
    hook().reset();
}
