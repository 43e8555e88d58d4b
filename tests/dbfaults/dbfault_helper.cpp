// A second program on the test's database file.
//   dbfault_helper lock-after <database> <rows> <ms>
//       prints "watching", waits until QMR_TM holds <rows> rows, takes the write lock,
//       prints "holding",
//       holds it <ms> ms, commits and prints "done".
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
#include <chrono>
#include <cstdio>
#include <cstring>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {
const QString ConnectionString = QStringLiteral("Data Source=data/data.mdb");

void say(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

int lockAfter(const char *path, int rows, int ms)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_busy_timeout(db, 5000);
    say(QStringLiteral("watching"));
    for (;;) {
        sqlite3_stmt *count = nullptr;
        sqlite3_prepare_v2(db, "select count(*) from QMR_TM", -1, &count, nullptr);
        const int n = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : 0;
        sqlite3_finalize(count);
        if (n >= rows)
            break;
    }
    if (sqlite3_exec(db, "begin immediate; insert into webList (F_Title) values ('lock')", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
        return 3;
    say(QStringLiteral("holding"));
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 4;
    sqlite3_close(db);
    say(QStringLiteral("done"));
    return 0;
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
    if (argc == 5 && std::strcmp(argv[1], "lock-after") == 0)
        return lockAfter(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 5 && std::strcmp(argv[1], "import") == 0 &&
        QDir::setCurrent(QString::fromLocal8Bit(argv[2])))
        return import(std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc == 3 && std::strcmp(argv[1], "open") == 0 &&
        QDir::setCurrent(QString::fromLocal8Bit(argv[2])))
        return openAndPost();
    return 9;
}
