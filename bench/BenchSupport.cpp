/*
 * Provides measures for the benchmark programs on Linux: a monotonic clock, medians,
 * resident-memory figures read from /proc/self/status, a timed child-process runner, and printers
 * and formatters for the tab-separated RESULT and NOTE lines. The memory calls are used together:
 * trim the heap, read the resident size, reset the peak, run the work, then read both figures
 * again. Each printer flushes standard output at once, so the lines keep their order even when
 * output is piped.
 */
#include "bench/BenchSupport.h"

#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>

namespace Bench {

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Takes the vector by value, so sorting leaves the caller's samples unchanged; an even count
// averages the two middle values, so {4, 1, 3, 2} gives 2.5.
double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

namespace {
qint64 statusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}
} // namespace

qint64 residentBytes()
{
    return statusField("VmRSS");
}

qint64 peakResidentBytes()
{
    return statusField("VmHWM");
}

bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs is the Linux way to reset the peak resident size (VmHWM) to the
    // current one.
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

void trimHeap()
{
    malloc_trim(0);
}

double timeProcess(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The clock starts before start(), so the figure includes the program's launch.
    const double start = now();
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return -1;
    process.write(input);
    // Closing the write channel after the input gives the child end of file, so a program reading
    // until then can finish.
    process.closeWriteChannel();
    // A crash or a nonzero exit code also gives -1, so callers can tell a failure from a time.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    return now() - start;
}

void result(const QString &figure, const QString &ours, const QString &reference,
            const QString &ratio, const QString &goal, const QString &met)
{
    std::printf("RESULT\t%s\t%s\t%s\t%s\t%s\t%s\n", figure.toUtf8().constData(),
                ours.toUtf8().constData(), reference.toUtf8().constData(),
                ratio.toUtf8().constData(), goal.toUtf8().constData(), met.toUtf8().constData());
    std::fflush(stdout);
}

void note(const QString &text)
{
    std::printf("NOTE\t%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

QString seconds(double s)
{
    // 0.0004 gives "400.0 µs", 0.25 gives "250.0 ms" and 1.234 gives "1.23 s".
    if (s < 1e-3)
        return QString::number(s * 1e6, 'f', 1) + QStringLiteral(" µs");
    if (s < 1)
        return QString::number(s * 1e3, 'f', 1) + QStringLiteral(" ms");
    return QString::number(s, 'f', 2) + QStringLiteral(" s");
}

QString mebibytes(double b)
{
    return QString::number(b / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MiB");
}

QString times(double ratio)
{
    return QString::number(ratio, 'f', 2) + QLatin1Char('x');
}

} // namespace Bench
