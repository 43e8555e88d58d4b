/*
 * Installs Application and Shell hooks that append boxes, exit codes, opened URLs and started
 * names to the recorder's public lists, and clears both hooks on destruction. The hooks capture
 * this, so each recorded value lands in the live recorder.
 */
#include "tests/support/BoxRecorder.h"

#include "platform/shell/Shell.h"

BoxRecorder::BoxRecorder()
{
    Application::setHook({
        [this](Application::BoxKind kind, const QString &caption, const QString &text) {
            const Box box{kind, caption, text};
            boxes << box;
            if (whileOpen)
                whileOpen(box);
            // Only Confirm boxes take the settable confirmAnswer; every other kind reports true.
            return kind == Application::BoxKind::Confirm ? confirmAnswer : true;
        },
        [this](int code) {
            endedWith << code;
            if (whileEnding)
                whileEnding(code);
        },
    });
    Shell::setHook({
        [this](const QUrl &url) {
            openedUrls << url;
            // Local files are recorded as paths and other URLs as their text, while openedUrls
            // keeps each URL in the same order.
            opened << (url.isLocalFile() ? url.toLocalFile() : url.toString());
        },
        [this](const QString &name) {
            started << name;
            return startResult;
        },
    });
}

BoxRecorder::~BoxRecorder()
{
    Application::clearHook();
    Shell::clearHook();
}

QStringList BoxRecorder::texts(Application::BoxKind kind) const
{
    QStringList out;
    for (const Box &box : boxes)
        if (box.kind == kind)
            out << box.text;
    return out;
}
