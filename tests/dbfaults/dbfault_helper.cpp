// A second program on the test's database file.
//   dbfault_helper hold <database>
//       prints "ready", waits for a line on its input, takes the write lock and prints
//       "holding", holds it until the next line or the end of its input, commits and
//       prints "done". Every step waits for the test's word, never for a time; only a
//       program that never lets go of its wait for the lock meets a limit of two
//       minutes, after which the lock is let go and the exit code is 7.
//   dbfault_helper import <folder> <count> <tag>
//       in <folder> as working directory, inserts <count> catalogue rows the way the
//       import does (a one-row query, append, set the fields, post), printing "started"
//       first and "done" or the failure's text at the end.
//   dbfault_helper open <folder>
//       without any capability (so root too meets the file modes), opens "data/data.mdb"
//       in <folder> and posts a row; prints "opened" or the failure's text; exits with 5
//       when the capabilities cannot be dropped.
#include "platform/core/Error.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QDir>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/capability.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
const QString ConnectionString = QStringLiteral("Data Source=data/data.mdb");

void say(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

enum class Input { Line, End, Timeout };

// Waits for the next line of input, or its end, at most `timeoutMs` between two bytes
// (-1: no limit). Reads the descriptor itself, so nothing waits in a buffer unseen.
Input nextLine(int timeoutMs = -1)
{
    for (;;) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, timeoutMs);
        if (ready == 0)
            return Input::Timeout;
        char c = 0;
        const ssize_t got = ready < 0 ? -1 : ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return Input::End;
        if (c == '\n')
            return Input::Line;
    }
}

int hold(const char *path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    // The test pauses its import before it asks for the lock, so the lock is free; the
    // long timeout only covers a machine too loaded to get there at once.
    sqlite3_busy_timeout(db, 60'000);
    say(QStringLiteral("ready"));
    if (nextLine() != Input::Line)
        return 6;
    if (sqlite3_exec(db, "begin immediate; insert into webList (F_Title) values ('lock')", nullptr,
                     nullptr, nullptr) != SQLITE_OK) {
        say(QString::fromUtf8(sqlite3_errmsg(db)));
        return 3;
    }
    say(QStringLiteral("holding"));
    // The test's word comes once its import has given up on the lock.
    const bool released = nextLine(120'000) != Input::Timeout;
    if (sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 4;
    sqlite3_close(db);
    say(QStringLiteral("done"));
    return released ? 0 : 7;
}

int import(int count, const QString &tag)
{
    try {
        DbConnection connection(ConnectionString);
        DbQuery query(&connection);
        say(QStringLiteral("started"));
        for (int i = 1; i <= count; ++i) {
            query.Close();
            query.SetSQL(QStringLiteral("select top 1 * from QMR_TM"));
            query.Open();
            query.Append();
            query.SetFieldAsString(QStringLiteral("F_bh"), QString::number(i));
            query.SetFieldAsString(QStringLiteral("F_SJMC"), tag);
            query.SetFieldAsString(QStringLiteral("F_ZT"), QStringLiteral(u"下载"));
            query.Post();
        }
    } catch (const PlatformError &e) {
        say(e.message());
        return 1;
    }
    say(QStringLiteral("done"));
    return 0;
}

int openAndPost()
{
    // Root writes any file whatever its mode only through its capabilities: without them
    // it meets the file's mode like any user, in any container, with no other user needed.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capset, &header, none) != 0)
        return 5;
    try {
        DbConnection connection(ConnectionString);
        connection.Open();
        DbQuery query(&connection);
        query.SetSQL(QStringLiteral("select top 1 * from QMR_TM"));
        query.Open();
        query.Append();
        query.SetFieldAsString(QStringLiteral("F_SJMC"), QStringLiteral("written"));
        query.Post();
    } catch (const PlatformError &e) {
        say(e.message());
        return 1;
    }
    say(QStringLiteral("opened"));
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "hold") == 0)
        return hold(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "import") == 0 &&
        QDir::setCurrent(QString::fromLocal8Bit(argv[2])))
        return import(std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc == 3 && std::strcmp(argv[1], "open") == 0 &&
        QDir::setCurrent(QString::fromLocal8Bit(argv[2])))
        return openAndPost();
    return 9;
}
