#pragma once

#include "core/Clock.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace meterix {

// Reads other applications' SQLite key-value stores (the "ItemTable" of
// Electron and VS Code style apps). The file is opened read-only as immutable,
// so the reader never takes a lock the owning application could wait for, and
// never writes. The SQLite library is loaded on the first read of a database
// that is there. Blocking: call off the GUI thread.
//
// The file is another program's, so its schema is not trusted: ItemTable is
// read only when it is a real table whose columns are all stored (never a view
// or a generated column, which compute when read, nor a virtual table), no
// trigger, view or extension ever runs, and the read stops past a budget of
// SQLite's steps, past a budget of time and at an over-long value. SQLite sees
// the time only between its steps, and one step that calls a function can run
// for hours on a crafted expression; with nothing computed when ItemTable is
// read, no step of this read calls one. What SQLite does before its first step
// is unseen too: it parses the whole schema when the first statement is
// prepared, and plans a lookup over every index of the table. So the schema is
// measured in the file itself before SQLite opens it, and read only when it
// lies whole in the file's first page (at most 64 KiB, where an app's state
// file keeps its one or two tables in a few hundred bytes). With that, a read
// ends within a moment of its time budget however the file is built.
class AccountSQLiteReader {
  public:
    AccountSQLiteReader() = delete;

    // What one read may spend.
    struct Limits {
        // SQLite virtual-machine steps for the whole read (schema, check and
        // every key). A key lookup in an editor's state table takes a few dozen; an
        // unindexed table of some hundred thousand rows is already given up.
        qint64 steps = 1'000'000;
        // The longest value, text or blob, that is read; a longer one is absent.
        // Account values are a few hundred bytes.
        int valueBytes = 1 << 20;
        // Time for the whole read, well inside the wait of an account scan.
        // A state file that is read in full takes milliseconds.
        std::chrono::milliseconds time{2000};
    };

    // How a read ended.
    enum class Ending {
        read,            // every key looked up (a key may have had no value)
        nothing,         // no file, no keys, or no SQLite library
        unreadable,      // not a database SQLite can open, or corrupt
        noTable,         // no ItemTable
        largeSchema,     // the schema does not lie whole in the first page
        notATable,       // ItemTable is a view or a virtual table
        computedColumns, // ItemTable has generated columns
        outOfSteps,      // the step budget was spent
        outOfTime,       // the time budget was spent
    };

    struct Read {
        QMap<QString, QString> values;
        // The steps SQLite took, as its progress handler counted them.
        qint64 steps = 0;
        Ending ending = Ending::nothing;
        // The time the read took on the clock it was given.
        std::chrono::milliseconds took{0};
    };

    // For each key that has a text value in ItemTable, that value. A missing or
    // non-regular file, an empty key list, an unopenable or corrupt database, a
    // database without the table or with something other than a table of that
    // name, all give an empty map; a key whose lookup runs out of steps or
    // whose value is too long is absent.
    static QMap<QString, QString> itemTableValues(const QString& databasePath, const QStringList& keys,
                                                  const Clock& clock);
    static Read readItemTable(const QString& databasePath, const QStringList& keys, const Limits& limits,
                              const Clock& clock);

    // Why a read that did not end as read gave less, and what the user can do
    // about it, for the log; nothing for an ending nobody needs to hear of.
    static std::optional<QString> reason(Ending ending, const QString& fileName, const Limits& limits);

    // "file:" + the percent-encoded path + "?immutable=1".
    static QString immutableUri(const QString& databasePath);
};

} // namespace meterix
