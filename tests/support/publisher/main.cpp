// A local stand-in for the publisher's catalogue and version servers, for trying the
// program on one machine: serves the sample catalogue on 127.0.0.1.
//
//     zelvano-local-publisher [--port N]
//
// Without a port (or with 0) it takes a free one. Once it listens it prints
// "listening on 127.0.0.1:<port>" and runs until it is stopped (a signal ends
// it: it keeps nothing that would need saving); a port it cannot have
// ends it at once with exit code 1.
#include "tests/support/ScriptedServer.h"
#include "tests/support/publisher/SampleCatalogue.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    quint16 port = 0;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        bool ok = false;
        if (args[i] == QLatin1String("--port") && i + 1 < args.size()) {
            const uint value = args[++i].toUInt(&ok);
            ok = ok && value <= 65535;
            port = quint16(value);
        }
        if (!ok) {
            err << "usage: zelvano-local-publisher [--port N]\n";
            return 2;
        }
    }

    ScriptedServer server(port);
    if (!server.listening()) {
        err << "zelvano-local-publisher: cannot listen on 127.0.0.1:" << port
            << " (is the port taken?)\n";
        return 1;
    }
    server.respond(&SampleCatalogue::answer);
    QTextStream(stdout) << "listening on " << server.address() << Qt::endl;
    return app.exec();
}
