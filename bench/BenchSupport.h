#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Small helpers the benchmark programs share: clocks, memory figures of this process and
// the result lines that scripts/bench.sh gathers into its table.
namespace Bench {

// Monotonic time in seconds.
double now();

// Median of the samples (0 for none).
double median(std::vector<double> samples);

// Resident memory of this process now, and its peak since the last resetPeak(), in bytes
// (/proc/self/status: VmRSS, VmHWM).
qint64 residentBytes();
qint64 peakResidentBytes();
// Starts a new peak (writes "5" to /proc/self/clear_refs); false where the kernel refuses.
bool resetPeak();
// Hands freed heap memory back to the system, so resident figures show what is in use.
void trimHeap();

// Runs a program with `input` on its standard input and its output thrown away; returns
// the wall time in seconds, or -1 when it could not run or failed.
double timeProcess(const QString &program, const QStringList &arguments, const QByteArray &input);

// One line of the table: figure, ours, reference, ratio, goal, met. Printed on standard
// output as "RESULT" and tab-separated fields.
void result(const QString &figure, const QString &ours, const QString &reference,
            const QString &ratio, const QString &goal, const QString &met);
// A line of detail printed beside the table ("NOTE" and the text).
void note(const QString &text);

QString seconds(double s);   // "123.4 ms" or "1.23 s"
QString mebibytes(double b); // "12.3 MiB"
QString times(double ratio); // "0.93x"

} // namespace Bench
