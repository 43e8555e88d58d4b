#pragma once

#include <QString>
#include <functional>

class QWidget;
class Window;

// The application object: its title, pending-event processing, the message boxes, the
// error box and the end of the process. Every box shows its text as plain text. Tests
// replace the boxes and the process end through a hook, so nothing modal blocks a test
// and nothing ends the test process.
class Application {
public:
    enum class BoxKind { Message, Error, Confirm, StartupError };

    struct Hook {
        // Called in place of showing a box; for Confirm its result is the answer (true: OK).
        std::function<bool(BoxKind kind, const QString &caption, const QString &text)> box;
        // Called in place of ending the process.
        std::function<void(int exitCode)> endProcess;
    };

    // The executable's file name without its extension ("Zelvano" for "Zelvano.exe").
    static QString Title();

    // Handles every pending event once and returns.
    static void ProcessMessages();

    // Plain box: modal, no icon, one OK button, captioned with the title.
    static void ShowMessage(const QString &text);
    // Error box: error icon, one OK; "." is added when the text's last character sorts
    // after ".".
    static void ShowError(const QString &text);
    // OK/Cancel question; true for OK.
    static bool Confirm(const QString &text);
    // The box for an error that escaped start-up: titled "Application Error".
    static void ShowStartupError(const QString &kind, const QString &message);

    // Ends the process at once, without clean-up.
    static void EndProcess(int exitCode);

    // The main window: the first window created.
    static Window *MainForm();
    static void setMainForm(Window *window);

    static void setHook(Hook hook);
    static void clearHook();

    // The error box's text for an error message.
    static QString errorBoxText(const QString &message);
};
