#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <optional>

namespace meterix {

// The file system calls a store's write is made of. The app writes through
// posix(); a test derives from it to make one call fail as a full disk, a
// read-only folder or an interrupted write would.
class StoreFileSystem {
  public:
    virtual ~StoreFileSystem() = default;
    virtual int open(const char* path, int flags, mode_t mode) const;
    virtual ssize_t write(int fd, const void* data, size_t size) const;
    virtual int fsync(int fd) const;
    virtual int close(int fd) const;
    virtual int rename(const char* from, const char* to) const;
    virtual int unlink(const char* path) const;
    // Takes the exclusive lock of an open lock file (flock), waiting at most a
    // second while another process holds it; 0, or -1 with errno.
    virtual int lock(int fd) const;

    static const StoreFileSystem& posix();
};

// Our own small JSON stores (account switches, last good readings): one object
// per file, pretty-printed with sorted keys, replaced atomically and readable by
// the owner only, in an owner-only folder. The first write of a store removes
// the new copies that earlier writes cut short (a kill, a power cut) left
// beside it: only names of its own pattern, and only copies untouched for ten
// minutes, so no write under way loses its copy. A file that exists but does not load
// is moved aside before the next write rather than overwritten, so what it held
// can still be recovered. A write that fails leaves the file as it was and says
// so in the log, once until a write succeeds again. Blocking file work: call off
// the GUI thread (the stores do so on their own serial executors).
class JsonStoreFile {
  public:
    explicit JsonStoreFile(QString path, const StoreFileSystem& files = StoreFileSystem::posix());

    // The stored object. Nothing when the file is missing or does not parse as
    // one JSON object; in the latter case the file is marked for setting aside.
    // What it loads is what the next update tells another writer's changes by.
    std::optional<QJsonObject> load();

    // Marks the file for setting aside (a caller whose decoding of the object
    // failed): none of it counts as seen.
    void markUnreadable() {
        setAsidePending_ = true;
        lastSeen_ = QJsonObject();
    }

    // Replaces the file with the object contents gives, under the file's lock
    // ("<folder>/.<name>.lock", an flock another process writing the same file
    // takes too) and after reading the file as it is now: takeIn folds what
    // another writer changed into the caller's state, given the file now and
    // as this process last loaded or wrote it (false when it does not decode:
    // the file is then set aside like an unreadable one, and a file marked
    // unreadable that now decodes stays). Two processes updating one file in
    // turn so never lose what the other wrote. Makes the folder, moves an
    // unreadable file aside (once), follows a link (it stays a link). False
    // when anything failed; the old file is then as it was, and a failed
    // set-aside blocks the write so the old contents are never lost.
    using TakeIn = std::function<bool(const QJsonObject& onDisk, const QJsonObject& lastSeen)>;
    bool update(const TakeIn& takeIn, const std::function<QJsonObject()>& contents, const QDateTime& now);

    static QString lockPath(const QString& path);

    // Where an unreadable file goes: "<path>.unreadable-<yyyyMMddTHHmmssZ>", with
    // "-2", "-3", ... added when that name is taken.
    static QString setAsidePath(const QString& path, const QDateTime& now);

  private:
    struct Failure {
        const char* step;
        int error;
    };
    std::optional<Failure> replace(const QJsonObject& object, const QDateTime& now);
    std::optional<Failure> replaceWhole(const QString& target, const QByteArray& bytes, const QDateTime& now);
    std::optional<QJsonObject> read();
    std::optional<Failure> updateLocked(const TakeIn& takeIn, const std::function<QJsonObject()>& contents,
                                        const QDateTime& now);
    void removeStaleCopies(const QString& target, const QDateTime& now);
    void report(const std::optional<Failure>& failure);

    QString path_;
    const StoreFileSystem& files_;
    bool setAsidePending_ = false;
    bool failing_ = false; // the last write failed and was logged
    bool staleCopiesRemoved_ = false;
    QJsonObject lastSeen_; // the file as this process last loaded or wrote it
};

// What another writer changed in a keyed store's file since this process last
// loaded or wrote it, folded into this process's entries key by key: a key only
// the other changed takes its entry; one both changed keeps theirs only when
// theirsIsLater(theirs, ours) (ours on a tie). decode reads one entry (the
// stores read their stamps at now there). False, with ours untouched, when a
// changed entry does not decode.
template <typename Entry, typename Decode, typename TheirsIsLater>
bool takeInChanges(QHash<QString, Entry>& ours, const QJsonObject& onDisk, const QJsonObject& lastSeen,
                   Decode decode, TheirsIsLater theirsIsLater) {
    QHash<QString, Entry> changed;
    for (auto it = onDisk.constBegin(); it != onDisk.constEnd(); ++it) {
        if (it.value() == lastSeen.value(it.key())) continue;
        std::optional<Entry> entry = it.value().isObject() ? decode(it.value().toObject()) : std::nullopt;
        if (!entry) return false;
        changed.insert(it.key(), std::move(*entry));
    }
    for (auto it = changed.constBegin(); it != changed.constEnd(); ++it) {
        const auto held = ours.constFind(it.key());
        const bool oursChanged =
            held != ours.constEnd() && QJsonValue(held->toJson()) != lastSeen.value(it.key());
        if (!oursChanged || theirsIsLater(*it, *held)) ours.insert(it.key(), *it);
    }
    return true;
}

} // namespace meterix
