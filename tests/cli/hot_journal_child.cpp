// Leaves a SQLite database as a power cut in the middle of a long write leaves it: a write
// transaction large enough that SQLite writes pages into the file before the end, and the
// process killed before it commits. The journal beside the file is then "hot": the next
// opening rolls it back into whatever file has the database's name.
#include <sqlite3.h>

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    sqlite3 *db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK)
        return 1;
    // A tiny cache: the pages changed go into the file long before the commit.
    const char *sql = "PRAGMA cache_size = 8;"
                      "BEGIN;"
                      "CREATE TABLE ingombro (testo TEXT);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                      "INSERT INTO ingombro SELECT printf('%0500d', i) FROM n;"
                      "UPDATE clienti SET cognome = 'SCRITTURA INTERROTTA';";
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        return 1;
    }
    std::raise(SIGKILL);
    return 0;
}
