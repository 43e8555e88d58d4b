/*
 * Reads the process's resident memory in bytes: the current size from the resident page count in
 * /proc/self/statm, the peak from getrusage's kilobyte figure.
 */
#include "tests/hostile/Rss.h"

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace Rss {
qint64 current()
{
    long size = 0, resident = 0;
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

qint64 peak()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}
} // namespace Rss
