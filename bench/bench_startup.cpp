// Zelvano.exe's start as the program runs it, ended as soon as the grid has painted the
// rows of the first exam (the exam the tree selects when it first takes the focus).
// Timed from outside by scripts/bench.sh; run in a program folder.
#include "main/IndexUnit2.h"
#include "main/Startup.h"
#include "platform/data/DbQuery.h"
#include "platform/data/widgets/DBGrid.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>

namespace {
// Ends the process once the grid has painted after the exam filter opened its query.
class FirstExamPainted : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && Form2 &&
            Form2->ADOQuery1->SQL().contains(QLatin1String("F_KM"))) {
            m_seen = true;
            // Posted, so it runs when this paint has finished.
            QTimer::singleShot(0, [] {
                std::printf("%d\n", Form2->ADOQuery1->RecordCount());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (!StartZelvano())
        return 1;
    FirstExamPainted watcher;
    Form2->DBGrid1->viewport()->installEventFilter(&watcher);
    // What the window manager does with a new main window: it activates it.
    Form2->activateWindow();
    return app.exec();
}
