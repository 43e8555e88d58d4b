// The paper download: a Stream fetch of a large file from a loopback server while the
// events keep running (as the download strip does), then the save into DownLoad/.
// Usage: bench_download URL LOCAL-NAME.
#include "bench/BenchSupport.h"
#include "main/sync/PaperFolder.h"
#include "platform/forms/ProgressBar.h"
#include "platform/net/AntiFreeze.h"
#include "platform/net/HttpClient.h"

#include <QApplication>
#include <cstdio>
#include <sys/resource.h>

using namespace Bench;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_download URL LOCAL-NAME\n");
        return 2;
    }
    ProgressBar bar;
    bar.resize(677, 49);
    bar.show();
    HttpClient client;
    AntiFreeze companion;
    companion.OnlyWhenIdle = false;
    client.OnWorkBegin = [&](qint64 max) {
        bar.SetMax(max);
        bar.SetMin(0);
        bar.SetPosition(0);
    };
    client.OnWork = [&](qint64 count) { bar.SetPosition(count); };

    const double start = now();
    QByteArray paper;
    client.Get(QByteArray(argv[1]), paper);
    const double fetched = now();
    const qint64 peakAfterFetch = peakResidentBytes();
    PaperFolder::save(QString::fromUtf8(argv[2]), paper);
    const double saved = now();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds of the fetch and of the save, peak resident bytes, body bytes, and the peak
    // when the body had arrived.
    std::printf("%.6f %.6f %lld %lld %lld\n", fetched - start, saved - fetched,
                static_cast<long long>(usage.ru_maxrss) * 1024,
                static_cast<long long>(paper.size()), static_cast<long long>(peakAfterFetch));
    return 0;
}
