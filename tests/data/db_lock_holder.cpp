// db_lock_holder read|write <database> <milliseconds>
// Opens the database, starts a read transaction (read) or takes the write lock and adds a
// webList row (write), prints "holding", waits, commits and prints "done".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <thread>

static int fail(sqlite3 *db, const char *what)
{
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "no database");
    return 2;
}

int main(int argc, char **argv)
{
    if (argc != 4)
        return 3;
    const bool write = std::strcmp(argv[1], "write") == 0;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return fail(db, "open");
    sqlite3_busy_timeout(db, 5000);
    const char *begin = write ? "begin immediate; insert into webList (F_Title) values ('other');"
                              : "begin; select count(*) from QMR_TM;";
    if (sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(db, "begin");
    std::printf("holding\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
    if (sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(db, "commit");
    std::printf("done\n");
    std::fflush(stdout);
    sqlite3_close(db);
    return 0;
}
