#include "accounts/AccountSQLiteReader.h"

#include "support/FakeClock.h"
#include "support/TempHome.h"

#include <QFile>
#include <QFileInfo>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <optional>
#include <string>

using namespace meterix;
using meterix::test::FakeClock;
using meterix::test::TempHome;

namespace {

// Builds a small key-value database the way VS Code style apps keep theirs.
void makeDatabase(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_close(db);
}

const char* kItems = "CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB);"
                     "INSERT INTO ItemTable VALUES ('cursorAuth/cachedEmail', 'kim@example.com');"
                     "INSERT INTO ItemTable VALUES ('plan', 'pro');"
                     "INSERT INTO ItemTable VALUES ('nullValue', NULL);"
                     "INSERT INTO ItemTable VALUES ('blob', X'6869006A6B');"
                     "INSERT INTO ItemTable VALUES ('number', 42);"
                     "INSERT INTO ItemTable VALUES ('badUtf8', CAST(X'61FF62' AS TEXT));";

// Some fifty thousand rows before "k", unindexed.
const char* kLongTable = "CREATE TABLE ItemTable (key TEXT, value BLOB);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 50000)"
                         " INSERT INTO ItemTable SELECT 'x' || i, 'v' FROM n;"
                         "INSERT INTO ItemTable VALUES ('k', 'last');";

} // namespace

TEST(AccountSQLiteReader, ReadsTextValuesOfRequestedKeysThroughAnEncodedUri) {
    const FakeClock clock;
    TempHome home;
    home.mkdir(QStringLiteral("User Data/globalStorage"));
    const QString path = home.file(QStringLiteral("User Data/globalStorage/state #1?.vscdb"));
    makeDatabase(path, kItems);
    const auto values = AccountSQLiteReader::itemTableValues(
        path,
        {QStringLiteral("cursorAuth/cachedEmail"), QStringLiteral("plan"), QStringLiteral("missing"),
         QStringLiteral("nullValue"), QStringLiteral("blob"), QStringLiteral("number"),
         QStringLiteral("badUtf8")},
        clock);
    EXPECT_EQ(values.value(QStringLiteral("cursorAuth/cachedEmail")), QStringLiteral("kim@example.com"));
    EXPECT_EQ(values.value(QStringLiteral("plan")), QStringLiteral("pro"));
    EXPECT_FALSE(values.contains(QStringLiteral("missing")));
    EXPECT_FALSE(values.contains(QStringLiteral("nullValue")));
    EXPECT_EQ(values.value(QStringLiteral("blob")), QStringLiteral("hi"))
        << "a blob counts up to its first zero byte";
    EXPECT_EQ(values.value(QStringLiteral("number")), QStringLiteral("42"));
    EXPECT_FALSE(values.contains(QStringLiteral("badUtf8"))) << "a value not UTF-8 throughout is no value";
    EXPECT_EQ(values.size(), 4);
}

TEST(AccountSQLiteReader, UriPercentEncodesWhatAUrlPathCannotHold) {
    EXPECT_EQ(AccountSQLiteReader::immutableUri(QStringLiteral("/a b/c#d?e%f/ü:@=+~.db")),
              QStringLiteral("file:/a%20b/c%23d%3Fe%25f/%C3%BC:@=+~.db?immutable=1"));
}

TEST(AccountSQLiteReader, BadDatabasesGiveNothing) {
    const FakeClock clock;
    TempHome home;
    const QStringList keys{QStringLiteral("plan")};
    EXPECT_TRUE(
        AccountSQLiteReader::itemTableValues(home.file(QStringLiteral("none.db")), keys, clock).isEmpty());
    const QString good = home.file(QStringLiteral("good.db"));
    makeDatabase(good, kItems);
    EXPECT_TRUE(AccountSQLiteReader::itemTableValues(good, {}, clock).isEmpty());
    const QString noTable = home.file(QStringLiteral("other.db"));
    makeDatabase(noTable,
                 "CREATE TABLE Other (key TEXT, value TEXT); INSERT INTO Other VALUES ('plan','x');");
    EXPECT_TRUE(AccountSQLiteReader::itemTableValues(noTable, keys, clock).isEmpty());
    EXPECT_TRUE(AccountSQLiteReader::itemTableValues(
                    home.write(QStringLiteral("garbage.db"), QByteArray(4096, 'x')), keys, clock)
                    .isEmpty());
    // A real header followed by garbage pages.
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray header = f.read(100);
    EXPECT_TRUE(AccountSQLiteReader::itemTableValues(
                    home.write(QStringLiteral("corrupt.db"), header + QByteArray(8192, '\xA5')), keys, clock)
                    .isEmpty());
    EXPECT_TRUE(AccountSQLiteReader::itemTableValues(home.makeFifo(QStringLiteral("fifo.db")), keys, clock)
                    .isEmpty());
    EXPECT_TRUE(
        AccountSQLiteReader::itemTableValues(home.mkdir(QStringLiteral("dir.db")), keys, clock).isEmpty());
}

TEST(AccountSQLiteReader, NeverWritesTheDatabase) {
    const FakeClock clock;
    TempHome home;
    const QString path = home.file(QStringLiteral("state.vscdb"));
    makeDatabase(path, kItems);
    const qint64 before = TempHome::modifiedNs(path);
    const qint64 size = QFileInfo(path).size();
    AccountSQLiteReader::itemTableValues(path, {QStringLiteral("plan")}, clock);
    EXPECT_EQ(TempHome::modifiedNs(path), before);
    EXPECT_EQ(QFileInfo(path).size(), size);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
}

namespace {
// Partial indexes whose conditions list many keys. SQLite parses and weighs
// every one of them before a lookup's first step; made 83 MB, such a schema
// kept a read busy for seconds past its time budget.
std::string partialIndexes(int indexes, int keysEach) {
    std::string sql = "CREATE TABLE ItemTable (key TEXT, value BLOB); INSERT INTO ItemTable VALUES ('k', 'v');";
    for (int i = 0; i < indexes; ++i) {
        sql += "CREATE INDEX p" + std::to_string(i) + " ON ItemTable (value) WHERE key IN ('k'";
        for (int j = 0; j < keysEach; ++j)
            sql += ", 'key" + std::to_string(j) + "'";
        sql += ");";
    }
    return sql;
}

// Moves a millisecond each time it is read: a read's time is how often it looked.
class SteppingClock final : public Clock {
  public:
    QDateTime now() const override { return {}; }
    std::chrono::steady_clock::time_point monotonicNow() const override {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(++ms_));
    }
    mutable std::atomic<qint64> ms_{0};
};
} // namespace

// What a crafted state file could define as ItemTable, each holding a row for
// "k" that SQLite would reach: only the plain table's value is read, and no
// read takes more steps or time than its budget. A generated column is refused
// unread: one function call is one step, so instr on the megabyte texts its
// expression makes would run for hours where no step budget sees it.
TEST(AccountSQLiteReader, ReadsOnlyAPlainTableAndStopsAtItsBudget) {
    using Ending = AccountSQLiteReader::Ending;
    using std::chrono::milliseconds;
    const std::string manyIndexes = partialIndexes(20, 100);
    const std::string longIndex = partialIndexes(1, 600);
    const struct {
        const char* what;
        const char* sql;
        std::optional<QString> value;
        Ending ending;
        milliseconds time = milliseconds(5000);
    } rows[] = {
        {"a plain table", "CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB);"
                          "CREATE TABLE cursorDiskKV (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB);"
                          "INSERT INTO ItemTable VALUES ('k', 'kim@example.com');",
         QStringLiteral("kim@example.com"), Ending::read},
        {"a recursive view", "CREATE VIEW ItemTable (key, value) AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                             "SELECT i + 1 FROM n LIMIT 200000) SELECT iif(i = 200000, 'k', 'x'), 'late' FROM n;",
         std::nullopt, Ending::notATable},
        {"a view of a huge value", "CREATE VIEW ItemTable (key, value) AS SELECT 'k', printf('%.*c', 3000000, 'x');",
         std::nullopt, Ending::notATable},
        {"a table value over the length limit", "CREATE TABLE ItemTable (key TEXT, value BLOB);"
                                                "INSERT INTO ItemTable VALUES ('k', printf('%.*c', 4097, 'x'));",
         std::nullopt, Ending::read},
        {"a virtual table", "CREATE VIRTUAL TABLE ItemTable USING fts5(key, value);"
                            "INSERT INTO ItemTable VALUES ('k', 'v');",
         std::nullopt, Ending::notATable},
        // The column added after the row, so that making the file computes nothing either.
        {"a generated column", "CREATE TABLE ItemTable (key TEXT); INSERT INTO ItemTable VALUES ('k'); ALTER TABLE "
                               "ItemTable ADD value TEXT AS (instr(hex(zeroblob(500000)), hex(zeroblob(250000)) || 'y'));",
         std::nullopt, Ending::computedColumns},
        {"partial indexes over more than a page", manyIndexes.c_str(), std::nullopt, Ending::largeSchema},
        {"one index spilling out of the first page", longIndex.c_str(), std::nullopt, Ending::largeSchema},
        {"a table searched past the budget", kLongTable, std::nullopt, Ending::outOfSteps},
        {"a table searched past the time", kLongTable, std::nullopt, Ending::outOfTime, milliseconds(50)},
    };
    TempHome home;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = home.file(QString::fromLatin1(row.what) + QStringLiteral(".vscdb"));
        makeDatabase(path, row.sql);
        const AccountSQLiteReader::Limits limits{.steps = 20'000, .valueBytes = 4096, .time = row.time};
        const AccountSQLiteReader::Read read =
            AccountSQLiteReader::readItemTable(path, {QStringLiteral("k")}, limits, SteppingClock());
        EXPECT_EQ(read.values.contains(QStringLiteral("k")), row.value.has_value());
        EXPECT_EQ(read.values.value(QStringLiteral("k")).left(64), row.value.value_or(QString()));
        EXPECT_EQ(read.ending, row.ending);
        EXPECT_LE(read.steps, limits.steps);
        EXPECT_LE(read.took, limits.time + milliseconds(1));
    }
}
