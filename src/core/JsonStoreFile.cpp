#include "core/JsonStoreFile.h"

#include "core/FileDescriptor.h"
#include "core/Json.h"
#include "core/MeterixLog.h"
#include "core/Paths.h"
#include "core/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace meterix {

int StoreFileSystem::open(const char* path, int flags, mode_t mode) const {
    return ::open(path, flags, mode);
}
ssize_t StoreFileSystem::write(int fd, const void* data, size_t size) const {
    return ::write(fd, data, size);
}
int StoreFileSystem::fsync(int fd) const {
    return ::fsync(fd);
}
int StoreFileSystem::close(int fd) const {
    return ::close(fd);
}
int StoreFileSystem::rename(const char* from, const char* to) const {
    return ::rename(from, to);
}
int StoreFileSystem::unlink(const char* path) const {
    return ::unlink(path);
}

int StoreFileSystem::lock(int fd) const {
    // Another instance holds it across one read and one write of a small file:
    // milliseconds. One that keeps it longer (stopped, or on a hung disk) costs
    // this write, not the quit.
    constexpr int kTries = 100;
    for (int tried = 1;; ++tried) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || tried == kTries) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

const StoreFileSystem& StoreFileSystem::posix() {
    static const StoreFileSystem files;
    return files;
}

namespace {
// Far above any store we write; a larger file is not ours to parse.
constexpr int64_t kStoreReadCap = 64 * 1024 * 1024;
// Links followed before a chain counts as a loop, as the kernel counts.
constexpr int kLinkHops = 40;
// A new copy untouched this long belongs to no write under way: a write takes
// milliseconds.
constexpr qint64 kStaleCopySeconds = 10 * 60;

// The file a link (or a chain of them) names; the path itself when it is no
// link. Nothing for a loop.
std::optional<QString> linkTarget(const QString& path) {
    QString current = path;
    for (int hop = 0; hop < kLinkHops; ++hop) {
        const QFileInfo info(current);
        if (!info.isSymLink()) return current;
        current = info.symLinkTarget();
    }
    return std::nullopt;
}
} // namespace

JsonStoreFile::JsonStoreFile(QString path, const StoreFileSystem& files)
    : path_(std::move(path)), files_(files) {}

std::optional<QJsonObject> JsonStoreFile::read() {
    if (!exists(path_)) return std::nullopt;
    const auto bytes = readRegularFile(path_, kStoreReadCap);
    std::optional<QJsonObject> object;
    if (bytes) object = json::parseObject(*bytes);
    if (!object) setAsidePending_ = true;
    return object;
}

std::optional<QJsonObject> JsonStoreFile::load() {
    auto object = read();
    if (object) lastSeen_ = *object;
    return object;
}

QString JsonStoreFile::setAsidePath(const QString& path, const QDateTime& now) {
    const QString base = path + QStringLiteral(".unreadable-") +
                         now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss")) + QLatin1Char('Z');
    QString candidate = base;
    for (int n = 2; exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

bool JsonStoreFile::update(const TakeIn& takeIn, const std::function<QJsonObject()>& contents,
                           const QDateTime& now) {
    const auto failure = updateLocked(takeIn, contents, now);
    report(failure);
    return !failure;
}

QString JsonStoreFile::lockPath(const QString& path) {
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

std::optional<JsonStoreFile::Failure> JsonStoreFile::updateLocked(const TakeIn& takeIn,
                                                                  const std::function<QJsonObject()>& contents,
                                                                  const QDateTime& now) {
    if (!makePrivateFolder(QFileInfo(path_).absolutePath())) return Failure{"making its folder", errno};
    // The lock file stays: removing it would let two processes lock two files.
    const Fd lock(::open(QFile::encodeName(lockPath(path_)).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                         0600));
    if (!lock) return Failure{"opening its lock", errno};
    if (files_.lock(lock.get()) != 0) return Failure{"waiting for its lock", errno};
    const bool markedUnreadable = setAsidePending_;
    if (const auto onDisk = read()) {
        setAsidePending_ = !takeIn(*onDisk, lastSeen_);
        if (!setAsidePending_) lastSeen_ = *onDisk; // taken in: a failed write must not take it in again
        if (markedUnreadable && !setAsidePending_)
            qCInfo(logAccounts, "%s reads again; what it holds is taken back",
                   qPrintable(QFileInfo(path_).fileName()));
    }
    const QJsonObject object = contents();
    auto failure = replace(object, now);
    if (!failure) lastSeen_ = object;
    return failure;
}

std::optional<JsonStoreFile::Failure> JsonStoreFile::replace(const QJsonObject& object,
                                                             const QDateTime& now) {
    if (!makePrivateFolder(QFileInfo(path_).absolutePath())) return Failure{"making its folder", errno};
    if (setAsidePending_) {
        if (exists(path_)) {
            const QByteArray from = QFile::encodeName(path_);
            const QByteArray to = QFile::encodeName(setAsidePath(path_, now));
            if (files_.rename(from.constData(), to.constData()) != 0)
                return Failure{"setting it aside", errno};
        }
        setAsidePending_ = false;
    }
    const auto target = linkTarget(path_);
    if (!target) return Failure{"following its link", ELOOP};
    return replaceWhole(*target, QJsonDocument(object).toJson(QJsonDocument::Indented), now);
}

// A new file beside the old one, written whole and on the disk before it takes
// the old one's name: until the rename the old file is untouched, and a write
// that stops short (a full disk) leaves nothing behind.
std::optional<JsonStoreFile::Failure> JsonStoreFile::replaceWhole(const QString& target, const QByteArray& bytes,
                                                                  const QDateTime& now) {
    const QFileInfo info(target);
    if (!staleCopiesRemoved_) {
        removeStaleCopies(target, now);
        staleCopiesRemoved_ = true;
    }
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = QFile::encodeName(
            info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
            QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp"));
        // Account ids and e-mails live here: owner only, whatever the umask.
        fd = files_.open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && (errno != EEXIST || attempt == 8)) return Failure{"creating its new copy", errno};
    }
    std::optional<Failure> failure;
    for (qsizetype done = 0; done < bytes.size() && !failure;) {
        const ssize_t n = files_.write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            failure = Failure{"writing", n < 0 ? errno : EIO};
    }
    if (!failure && files_.fsync(fd) != 0) failure = Failure{"syncing", errno};
    // A failed close can be the first word of a failed write (network and
    // quota-bound file systems): it counts as one.
    if (files_.close(fd) != 0 && !failure) failure = Failure{"closing", errno};
    if (!failure && files_.rename(temp.constData(), QFile::encodeName(target).constData()) != 0)
        failure = Failure{"renaming its new copy", errno};
    if (failure) files_.unlink(temp.constData());
    return failure;
}

// The copies replaceWhole names: "." + the file's name + "." + a random number
// in base 36 + ".tmp".
void JsonStoreFile::removeStaleCopies(const QString& target, const QDateTime& now) {
    const QFileInfo info(target);
    const QRegularExpression ours(QStringLiteral("^\\.") + QRegularExpression::escape(info.fileName()) +
                                  QStringLiteral("\\.[0-9a-z]{1,7}\\.tmp$"));
    const QDir folder(info.absolutePath());
    const QStringList names =
        folder.entryList({QStringLiteral(".") + info.fileName() + QStringLiteral(".*.tmp")},
                         QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QString& name : names) {
        if (!ours.match(name).hasMatch()) continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now.toSecsSinceEpoch() - static_cast<qint64>(st.st_mtim.tv_sec) < kStaleCopySeconds) continue;
        if (files_.unlink(path.constData()) == 0) ++removed;
    }
    if (removed > 0)
        qCInfo(logAccounts, "removed %d copies of %s left by writes cut short", removed,
               qPrintable(info.fileName()));
}

void JsonStoreFile::report(const std::optional<Failure>& failure) {
    const QByteArray name = QFile::encodeName(QFileInfo(path_).fileName());
    if (failure && !failing_)
        qCWarning(logAccounts,
                  "could not write %s (%s: %s); it stays as it was, and what it should hold is kept "
                  "in memory and written at the next chance",
                  name.constData(), failure->step, qPrintable(qt_error_string(failure->error)));
    else if (!failure && failing_)
        qCInfo(logAccounts, "%s is written again", name.constData());
    failing_ = failure.has_value();
}

} // namespace meterix
