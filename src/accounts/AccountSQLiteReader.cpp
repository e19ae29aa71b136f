#include "accounts/AccountSQLiteReader.h"

#include "core/MeterixLog.h"
#include "core/SafeFile.h"
#include "core/TextUtil.h"

#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <optional>
#include <type_traits>

namespace meterix {

namespace {

// The SQLite calls the reader makes. The library is loaded the first time a
// database is there to read, not at start: most homes have no such database,
// and a linked library would be mapped into every start. It stays loaded.
struct SQLiteCalls {
    decltype(&sqlite3_open_v2) open;
    decltype(&sqlite3_close) close;
    decltype(&sqlite3_db_config) dbConfig;
    decltype(&sqlite3_limit) limit;
    decltype(&sqlite3_progress_handler) progressHandler;
    decltype(&sqlite3_prepare_v2) prepare;
    decltype(&sqlite3_bind_text) bindText;
    decltype(&sqlite3_step) step;
    decltype(&sqlite3_column_text) columnText;
    decltype(&sqlite3_column_bytes) columnBytes;
    decltype(&sqlite3_finalize) finalize;
};

std::optional<SQLiteCalls> loadSQLite() {
    void* library = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        qCWarning(logAccounts, "SQLite databases cannot be read: %s", ::dlerror());
        return std::nullopt;
    }
    SQLiteCalls calls{};
    bool all = true;
    const auto find = [&](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(library, name));
        all = all && call;
    };
    find(calls.open, "sqlite3_open_v2");
    find(calls.close, "sqlite3_close");
    find(calls.dbConfig, "sqlite3_db_config");
    find(calls.limit, "sqlite3_limit");
    find(calls.progressHandler, "sqlite3_progress_handler");
    find(calls.prepare, "sqlite3_prepare_v2");
    find(calls.bindText, "sqlite3_bind_text");
    find(calls.step, "sqlite3_step");
    find(calls.columnText, "sqlite3_column_text");
    find(calls.columnBytes, "sqlite3_column_bytes");
    find(calls.finalize, "sqlite3_finalize");
    if (!all) {
        qCWarning(logAccounts, "SQLite databases cannot be read: the SQLite library lacks a call");
        return std::nullopt;
    }
    return calls;
}

const SQLiteCalls* sqlite() {
    static const std::optional<SQLiteCalls> calls = loadSQLite(); // once, from any thread
    return calls ? &*calls : nullptr;
}

// Counts SQLite's virtual-machine steps through its progress handler, which is
// called every `every` steps, and interrupts the statement running before the
// count could pass the limit or once the clock has passed the deadline. The
// handler runs often enough that no run of steps between two calls takes a
// noticeable time: no step here computes anything (see itemTableShape).
struct ReadBudget {
    ReadBudget(const AccountSQLiteReader::Limits& limits, const Clock& clock,
               std::chrono::steady_clock::time_point start)
        : limit(limits.steps), every(static_cast<int>(std::clamp<qint64>(limits.steps, 1, 100))), clock(clock),
          deadline(start + limits.time) {}
    bool stepsSpent() const { return taken + every > limit; }
    bool spent() {
        late = late || clock.monotonicNow() >= deadline;
        return late || stepsSpent();
    }
    static int check(void* self) {
        auto* budget = static_cast<ReadBudget*>(self);
        budget->taken += budget->every;
        return budget->spent() ? 1 : 0;
    }
    const qint64 limit;
    const int every;
    const Clock& clock;
    const std::chrono::steady_clock::time_point deadline;
    qint64 taken = 0;
    bool late = false;
};

class Statement {
  public:
    Statement(const SQLiteCalls& sql, sqlite3* db, const char* text) : sql_(sql) {
        if (sql.prepare(db, text, -1, &statement_, nullptr) != SQLITE_OK) {
            sql.finalize(statement_);
            statement_ = nullptr;
        }
    }
    ~Statement() { sql_.finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

  private:
    const SQLiteCalls& sql_;
    sqlite3_stmt* statement_ = nullptr;
};

// Sets the connection up for a file nobody vouches for. SQLite's heap limits
// are the whole process's, so memory is bounded here per connection instead:
// values and schema texts by the length limit, the page cache by its size.
bool distrust(const SQLiteCalls& sql, sqlite3* db, const AccountSQLiteReader::Limits& limits, ReadBudget& budget) {
    // No view computes a row and no trigger fires; the schema may name only
    // functions and virtual tables SQLite deems harmless; nothing is loaded.
    // A library too old for these switches or for the table list below (3.37
    // and later have both; Debian 12 has 3.40) reads nothing.
    const std::pair<int, int> switches[] = {
        {SQLITE_DBCONFIG_ENABLE_VIEW, 0},    {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0}, {SQLITE_DBCONFIG_DEFENSIVE, 1},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
    };
    for (const auto& [option, wanted] : switches) {
        int now = -1;
        if (sql.dbConfig(db, option, wanted, &now) != SQLITE_OK || now != wanted) return false;
    }
    sql.limit(db, SQLITE_LIMIT_LENGTH, limits.valueBytes);
    sql.limit(db, SQLITE_LIMIT_SQL_LENGTH, limits.valueBytes);
    sql.limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sql.limit(db, SQLITE_LIMIT_WORKER_THREADS, 0);
    sql.progressHandler(db, budget.every, &ReadBudget::check, &budget);
    const Statement cache(sql, db, "PRAGMA main.cache_size = -1024"); // KiB
    return cache && sql.step(cache.get()) == SQLITE_DONE;
}

// The name must stand for a table whose rows are on disk, every column of them:
// a view would compute its rows (without end, or gigabytes of them), a virtual
// table would run a module, and a generated column computes its value in one
// step, a function call the step budget never sees (instr or replace on texts
// made a megabyte long in the expression run for hours). The app that owns
// such a database writes none of them.
AccountSQLiteReader::Ending itemTableShape(const SQLiteCalls& sql, sqlite3* db) {
    using Ending = AccountSQLiteReader::Ending;
    const Statement list(sql, db, "PRAGMA main.table_list('ItemTable')");
    if (!list) return Ending::unreadable;
    int rows = 0;
    bool table = false;
    int result = SQLITE_ROW;
    while ((result = sql.step(list.get())) == SQLITE_ROW) {
        ++rows;
        const auto* type = reinterpret_cast<const char*>(sql.columnText(list.get(), 2));
        table = type && std::strcmp(type, "table") == 0;
    }
    if (result != SQLITE_DONE) return Ending::unreadable;
    if (rows == 0) return Ending::noTable;
    if (rows > 1 || !table) return Ending::notATable;

    // cid, name, type, notnull, dflt_value, pk, hidden: 2 and 3 are generated
    // columns (virtual, stored), 1 a virtual table's hidden one.
    const Statement columns(sql, db, "PRAGMA main.table_xinfo('ItemTable')");
    if (!columns) return Ending::unreadable;
    bool computed = false;
    while ((result = sql.step(columns.get())) == SQLITE_ROW) {
        const auto* hidden = reinterpret_cast<const char*>(sql.columnText(columns.get(), 6));
        computed = computed || !hidden || std::strcmp(hidden, "0") != 0;
    }
    if (result != SQLITE_DONE) return Ending::unreadable;
    return computed ? Ending::computedColumns : Ending::read;
}

// SQLite's file format: a header of 100 bytes (the magic text, then among
// others the page size at 16 and the bytes each page reserves at its end at 20),
// then the b-tree header of page 1, the root of the schema table: its type at 0
// (13 for a leaf of a table, 5 for an inner page, whose schema goes on in other
// pages), its cell count at 3 and the cells' offsets from 8 on. A leaf's cell
// starts with its payload's length, which spills to overflow pages when longer
// than the usable page less 35 bytes.
constexpr qsizetype kFileHeaderBytes = 100;
constexpr qsizetype kLargestPage = 65536;

unsigned bigEndian16(QByteArrayView bytes, qsizetype at) {
    return (static_cast<unsigned>(static_cast<uchar>(bytes[at])) << 8) | static_cast<uchar>(bytes[at + 1]);
}

// A payload length (SQLite's varint: seven bits a byte while the top bit is set,
// all eight of a ninth), or nothing when it runs past the end.
std::optional<quint64> varint(QByteArrayView bytes, qsizetype at) {
    quint64 value = 0;
    for (int i = 0; i < 9 && at + i < bytes.size(); ++i) {
        const auto byte = static_cast<uchar>(bytes[at + i]);
        if (i == 8) return (value << 8) | byte;
        value = (value << 7) | (byte & 0x7fU);
        if ((byte & 0x80U) == 0) return value;
    }
    return std::nullopt;
}

// Whether the schema lies whole in the first page (read or largeSchema), from
// that page as the file holds it; unreadable for what is no SQLite database.
// SQLite parses every schema text when the first statement is prepared and
// plans a lookup over every index: an unbounded schema (a thousand partial
// indexes with megabyte conditions) keeps it busy for seconds before its first
// step, where neither the step nor the time budget can stop it.
AccountSQLiteReader::Ending schemaShape(QByteArrayView page) {
    using Ending = AccountSQLiteReader::Ending;
    if (page.isEmpty()) return Ending::read; // an empty file is an empty database
    static constexpr char kMagic[] = "SQLite format 3"; // 16 bytes with its zero
    if (page.size() < kFileHeaderBytes + 8 || std::memcmp(page.data(), kMagic, sizeof kMagic) != 0)
        return Ending::unreadable;
    const unsigned sizeField = bigEndian16(page, 16);
    const qsizetype pageSize = sizeField == 1 ? kLargestPage : sizeField;
    const qsizetype usable = pageSize - static_cast<uchar>(page[20]);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || usable < 480) return Ending::unreadable;
    if (static_cast<uchar>(page[kFileHeaderBytes]) != 13) return Ending::largeSchema;
    const QByteArrayView cells = page.first(std::min(usable, page.size()));
    const qsizetype count = bigEndian16(page, kFileHeaderBytes + 3);
    const qsizetype pointers = kFileHeaderBytes + 8;
    if (pointers + 2 * count > cells.size()) return Ending::unreadable;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype cell = bigEndian16(cells, pointers + 2 * i);
        const std::optional<quint64> length = cell < pointers + 2 * count ? std::nullopt : varint(cells, cell);
        if (!length) return Ending::unreadable;
        if (*length > static_cast<quint64>(usable - 35)) return Ending::largeSchema;
    }
    return Ending::read;
}

std::optional<QString> lookUp(const SQLiteCalls& sql, sqlite3* db, const QString& key, int valueBytes) {
    const Statement select(sql, db, "SELECT value FROM ItemTable WHERE key = ? LIMIT 1");
    if (!select) return std::nullopt;
    const QByteArray keyBytes = key.toUtf8();
    sql.bindText(select.get(), 1, keyBytes.constData(), -1, SQLITE_TRANSIENT);
    if (sql.step(select.get()) != SQLITE_ROW) return std::nullopt;
    // Text conversion of the column; a blob counts up to its first zero byte. A
    // value that is not UTF-8 throughout is no value.
    const auto* chars = reinterpret_cast<const char*>(sql.columnText(select.get(), 0));
    const int bytes = sql.columnBytes(select.get(), 0); // of the converted text
    if (!chars || bytes < 0 || bytes > valueBytes) return std::nullopt;
    return strictUtf8(QByteArrayView(chars, static_cast<qsizetype>(::strnlen(chars, static_cast<size_t>(bytes)))));
}

} // namespace

QString AccountSQLiteReader::immutableUri(const QString& databasePath) {
    // The characters a URL path may hold stay as they are; "?", "#", "%", blanks
    // and everything beyond ASCII are percent-encoded.
    const QByteArray encoded = QUrl::toPercentEncoding(databasePath, QByteArrayLiteral("/!$&'()*+,;=:@"));
    return QStringLiteral("file:") + QString::fromLatin1(encoded) + QStringLiteral("?immutable=1");
}

QMap<QString, QString> AccountSQLiteReader::itemTableValues(const QString& databasePath,
                                                            const QStringList& keys, const Clock& clock) {
    return readItemTable(databasePath, keys, Limits{}, clock).values;
}

AccountSQLiteReader::Read AccountSQLiteReader::readItemTable(const QString& databasePath, const QStringList& keys,
                                                             const Limits& limits, const Clock& clock) {
    Read read;
    // Only a regular file: SQLite would block opening a FIFO.
    if (keys.isEmpty() || !regularFileInfo(databasePath)) return read;
    const SQLiteCalls* const sql = sqlite();
    if (!sql) return read;

    const auto start = clock.monotonicNow();
    ReadBudget budget(limits, clock, start);
    sqlite3* db = nullptr;
    const QByteArray uri = immutableUri(databasePath).toUtf8();
    const std::optional<QByteArray> firstPage = readRegularFileHead(databasePath, kLargestPage);
    if (const Ending shape = firstPage ? schemaShape(*firstPage) : Ending::unreadable; shape != Ending::read) {
        read.ending = shape;
    } else if (sql->open(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        read.ending = Ending::unreadable;
    } else {
        read.ending = distrust(*sql, db, limits, budget) ? itemTableShape(*sql, db) : Ending::unreadable;
        for (qsizetype i = 0; read.ending == Ending::read && i < keys.size() && !budget.spent(); ++i) {
            if (std::optional<QString> value = lookUp(*sql, db, keys[i], limits.valueBytes))
                read.values.insert(keys[i], std::move(*value));
        }
        // A statement the budget interrupted fails as if the file were bad.
        if (budget.spent()) read.ending = budget.late ? Ending::outOfTime : Ending::outOfSteps;
    }
    sql->close(db);
    read.steps = budget.taken;
    read.took = std::chrono::duration_cast<std::chrono::milliseconds>(clock.monotonicNow() - start);
    if (const std::optional<QString> why = reason(read.ending, QFileInfo(databasePath).fileName(), limits))
        qCInfo(logAccounts).noquote() << *why;
    return read;
}

std::optional<QString> AccountSQLiteReader::reason(Ending ending, const QString& fileName, const Limits& limits) {
    switch (ending) {
    case Ending::read:
    case Ending::nothing:
    case Ending::unreadable:
    case Ending::noTable:
        return std::nullopt;
    case Ending::notATable:
        return QStringLiteral("%1 was not read: its ItemTable is a view or a virtual table, which its app never "
                              "writes and which is not run here. Something else changed the file; restoring it "
                              "from a backup, or moving it away and signing in to its app again, lets its "
                              "account be read.")
            .arg(fileName);
    case Ending::computedColumns:
        return QStringLiteral("%1 was not read: its ItemTable has generated columns, which its app never writes "
                              "and which are not computed here (one could keep a processor busy for hours). "
                              "Something else changed the file; restoring it from a backup, or moving it away "
                              "and signing in to its app again, lets its account be read.")
            .arg(fileName);
    case Ending::largeSchema:
        return QStringLiteral("%1 was not read: its tables and indexes take more than its first page, where its "
                              "app keeps them in a few hundred bytes, and SQLite would parse and weigh all of them "
                              "before its first step, beyond any time limit. Something else changed the file; "
                              "restoring it from a backup, or moving it away and signing in to its app again, lets "
                              "its account be read.")
            .arg(fileName);
    case Ending::outOfSteps:
        return QStringLiteral("%1 was read only in part: its ItemTable takes more than %2 steps to search, far "
                              "more than its app's own table does. The keys not reached are not shown; a copy "
                              "from its app with fewer entries is read in full.")
            .arg(fileName)
            .arg(limits.steps);
    case Ending::outOfTime:
        return QStringLiteral("%1 was read only in part: reading it took longer than %2 ms (a slow or busy "
                              "disk, or a very large file). The keys not reached are not shown until a later "
                              "account scan reads it in time.")
            .arg(fileName)
            .arg(limits.time.count());
    }
    return std::nullopt;
}

} // namespace meterix
