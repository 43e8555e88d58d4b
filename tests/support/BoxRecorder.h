#pragma once

#include "platform/forms/Application.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

// Answers the application's boxes and records them, records EndProcess, and records
// what the shell would have opened or started. Installed for the fixture's lifetime.
class BoxRecorder {
public:
    struct Box {
        Application::BoxKind kind;
        QString caption;
        QString text;
    };

    BoxRecorder();
    ~BoxRecorder();

    QList<Box> boxes;
    QList<int> endedWith;      // exit codes passed to EndProcess
    QStringList opened;        // Shell::OpenFile (the local path) and Shell::OpenAddress
    QList<QUrl> openedUrls;    // the URLs the opener was handed, in the same order
    QStringList started;       // Shell::StartByBareName
    bool confirmAnswer = true; // answer to OK/Cancel questions
    bool startResult = true;
    // Runs while a box is "open", as a modal box's event loop would (optional).
    std::function<void(const Box &)> whileOpen;
    // Runs where the process would end, to see what had happened by then (optional).
    std::function<void(int exitCode)> whileEnding;

    QStringList texts(Application::BoxKind kind) const;
    QStringList messages() const { return texts(Application::BoxKind::Message); }
    QStringList errors() const { return texts(Application::BoxKind::Error); }
};
