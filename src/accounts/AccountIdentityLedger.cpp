#include "accounts/AccountIdentityLedger.h"

#include "core/IsoDate.h"
#include "core/Json.h"
#include "core/MeterixLog.h"
#include "core/Paths.h"

namespace meterix {

// MARK: Record

QJsonObject AccountIdentityLedger::Record::toJson() const {
    QJsonObject o;
    o.insert(QLatin1String("accountID"), accountID);
    if (switchedAt) o.insert(QLatin1String("switchedAt"), isoDateString(*switchedAt));
    return o;
}

std::optional<AccountIdentityLedger::Record> AccountIdentityLedger::Record::fromJson(const QJsonObject& o) {
    const auto accountID = json::string(o, QLatin1String("accountID"));
    if (!accountID) return std::nullopt;
    Record record{*accountID, std::nullopt};
    if (!json::isAbsent(o, QLatin1String("switchedAt"))) {
        const auto text = json::string(o, QLatin1String("switchedAt"));
        if (!text) return std::nullopt;
        record.switchedAt = parseIsoDate(*text);
        if (!record.switchedAt) return std::nullopt;
    }
    return record;
}

// MARK: Ledger

QString AccountIdentityLedger::defaultFilePath(const QString& dataHome) {
    const QString folder = meterixDataFolder(dataHome);
    makePrivateFolder(folder); // a failure shows at the first write
    return joinPath(folder, QStringLiteral("account-identity.json"));
}

AccountIdentityLedger::AccountIdentityLedger(const QString& filePath, const Clock& clock,
                                             const StoreFileSystem& files)
    : file_(filePath, files), clock_(clock) {
    load();
}

AccountIdentityLedger::~AccountIdentityLedger() { shutdown(); }

QString AccountIdentityLedger::key(AIProviderType provider, const QString& profile) {
    return rawValue(provider) + QLatin1Char('|') + profile;
}

std::optional<AccountIdentityLedger::Record> AccountIdentityLedger::decodeOne(const QJsonObject& object,
                                                                              const QDateTime& now) {
    auto record = Record::fromJson(object);
    if (record && record->switchedAt) record->switchedAt = stampReadAt(*record->switchedAt, now);
    return record;
}

std::optional<QHash<QString, AccountIdentityLedger::Record>> AccountIdentityLedger::decode(const QJsonObject& object,
                                                                                         const QDateTime& now) {
    QHash<QString, Record> records;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        std::optional<Record> record;
        if (it.value().isObject()) record = decodeOne(it.value().toObject(), now);
        if (!record) return std::nullopt;
        records.insert(it.key(), *record);
    }
    return records;
}

void AccountIdentityLedger::load() {
    const auto object = file_.load();
    if (!object) return;
    auto loaded = decode(*object, clock_.now());
    if (!loaded) {
        // One bad entry makes the whole file suspect: start empty, and keep
        // the file for inspection instead of overwriting its boundaries.
        qCWarning(logAccounts) << "account identity ledger does not decode; starting empty";
        file_.markUnreadable();
        return;
    }
    records_ = std::move(*loaded);
}

void AccountIdentityLedger::persist() {
    // Under the file's lock, the switches another Meterix on this home wrote
    // since we last read or wrote the file join ours first (of two switches of
    // one profile, the later kept), and a file set aside at start that the
    // user mended meanwhile is read back. A failure is logged by the file,
    // once; the records stay for this run.
    const QDateTime now = clock_.now();
    unsaved_ = !file_.update(
        [&](const QJsonObject& onDisk, const QJsonObject& lastSeen) {
            // The first account of a profile (no switch) is the earliest.
            const auto moment = [&](const Record& r) -> std::optional<QDateTime> {
                if (!r.switchedAt) return std::nullopt;
                return stampReadAt(*r.switchedAt, now);
            };
            return takeInChanges(
                records_, onDisk, lastSeen, [&](const QJsonObject& o) { return decodeOne(o, now); },
                [&](const Record& theirs, const Record& ours) { return moment(theirs) > moment(ours); });
        },
        [&] {
            QJsonObject object;
            for (auto it = records_.constBegin(); it != records_.constEnd(); ++it)
                object.insert(it.key(), it->toJson());
            return object;
        },
        now);
}

std::optional<QDateTime> AccountIdentityLedger::attributionBoundary(AIProviderType provider, const QString& profile,
                                                                    const QString& accountID,
                                                                    const std::optional<QDateTime>& changedAt,
                                                                    const QDateTime& now) {
    std::optional<QDateTime> boundary;
    queue_.sync([&] {
        const QString k = key(provider, profile);
        const auto existing = records_.find(k);
        if (existing != records_.end() && existing->accountID == accountID) {
            // A boundary the clock ran ahead of (set before it was put right)
            // is pinned at now once: held as it stands it would keep this
            // account's usage from it for hours.
            if (existing->switchedAt && *existing->switchedAt > now) {
                existing->switchedAt = now;
                persist();
            }
            boundary = existing->switchedAt;
            return;
        }
        // The first account seen in a profile owns all of its usage; a different
        // one owns what began after its credentials were written (read at now,
        // like every stamp).
        if (existing != records_.end()) boundary = changedAt ? stampReadAt(*changedAt, now) : now;
        records_.insert(k, Record{accountID, boundary});
        qCInfo(logAccounts) << "account seen for" << rawValue(provider) << "profile" << MeterixLog::priv(profile)
                            << "is now" << MeterixLog::priv(accountID);
        persist();
    });
    return boundary;
}

bool AccountIdentityLedger::isAttributable(const QDateTime& capturedAt, AIProviderType provider,
                                           const QString& profile, const QString& accountID,
                                           const std::optional<QDateTime>& changedAt, const QDateTime& now) {
    const auto boundary = attributionBoundary(provider, profile, accountID, changedAt, now);
    return !boundary || capturedAt >= *boundary;
}

void AccountIdentityLedger::reset() {
    queue_.sync([&] {
        records_.clear();
        // Nothing is taken in: every record goes, another instance's too. A
        // file mended meanwhile is overwritten, not set aside.
        const QDateTime now = clock_.now();
        unsaved_ = !file_.update([&](const QJsonObject& onDisk,
                                     const QJsonObject&) { return decode(onDisk, now).has_value(); },
                                 [] { return QJsonObject(); }, now);
    });
}

std::optional<AccountIdentityLedger::Record> AccountIdentityLedger::record(AIProviderType provider,
                                                                          const QString& profile) {
    std::optional<Record> found;
    queue_.sync([&] {
        const auto it = records_.constFind(key(provider, profile));
        if (it != records_.constEnd()) found = *it;
    });
    return found;
}

void AccountIdentityLedger::shutdown() {
    queue_.sync([&] {
        if (unsaved_) persist();
    });
    queue_.stop();
}

} // namespace meterix
