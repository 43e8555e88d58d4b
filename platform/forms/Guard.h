#pragma once

#include <functional>

// Runs an event handler so that no exception crosses a Qt frame: an escaping exception
// goes to the application's error box and the event loop simply goes on.
namespace Guard {
void run(const std::function<void()> &handler);
}

#include <QObject>

namespace Guard {
// Connects a signal to a handler that runs guarded.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection bind(Sender *sender, Signal signal, QObject *context, Handler handler)
{
    return QObject::connect(sender, signal, context,
                            [handler](auto &&...args) { run([&] { handler(args...); }); });
}
} // namespace Guard
