// The answers of every keyed provider (one whose descriptor names key
// variables), each through the adapter its descriptor makes, over a fake
// transport. An input is
//     <the provider's raw value> LF <status byte> <key byte> <answers>
// and one whose first line names no keyed provider picks one by its first byte
// and reads the rest from its second. The status byte modulo the status table
// gives the first answer's status, its higher digits the second's. The answers
// are split at the first NUL: one whose first line is a URL ("https://...") or
// a path ("/...") answers the requests to it, the other every request left;
// each answer's lines "name: value" are its headers too. An odd key byte gives
// a key of the "sk-kimi-" form (Kimi Code's plan keys); its second bit set, no
// key in the environment: the adapter has only what its home holds, where the
// answers also stand as Vibe's environment file (~/.vibe/.env, read for
// Mistral's key). Seeds are kept per room, in fuzz/corpus/keyed_responses/<room>/.
// Whatever the answers, the snapshot is sound and never carries the key.
#include "FuzzTarget.h"

#include "accounts/AccountFileReader.h"
#include "accounts/AccountIdentityLedger.h"
#include "platform/process/CLIProcessRunner.h"
#include "providers/common/ProbeGate.h"
#include "providers/DefaultProviders.h"
#include "support/FakeClock.h"
#include "support/FakeTransport.h"
#include "support/HostUnderHome.h"

#include <QJsonDocument>

using namespace meterix;

namespace {

const QString kKey = QStringLiteral("fuzz-secret-key-0123456789");
const QString kCodingKey = QStringLiteral("sk-kimi-fuzz-secret-key-0123456789");

QList<HttpHeader> headerLines(const QByteArray& text) {
    QList<HttpHeader> headers;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return headers;
}

const QList<const ProviderDescriptor*>& keyedProviders() {
    static const QList<const ProviderDescriptor*> keyed = [] {
        QList<const ProviderDescriptor*> out;
        for (const ProviderDescriptor* d : providerDescriptors())
            if (!d->keyVariables.isEmpty()) out.append(d);
        return out;
    }();
    return keyed;
}

// One answer: the requests it is for (any, when no address is given), its
// status and its body.
struct Answer {
    QString address;
    int status = 200;
    QByteArray body;

    bool answers(const UsageRequest& r) const {
        if (address.startsWith(QLatin1Char('/'))) return r.url.path() == address;
        return r.url.toString() == address;
    }
};

Answer answerOf(const QByteArray& part, int status) {
    const qsizetype lineEnd = part.indexOf('\n');
    if (lineEnd > 0 && (part.startsWith('/') || part.startsWith("http")))
        return {QString::fromUtf8(part.left(lineEnd)), status, part.mid(lineEnd + 1)};
    return {QString(), status, part};
}

// Finds no program: the lookup searches only a folder that does not exist.
CLIProcessRunner& noClients(const QString& home) {
    static CLIProcessRunner runner(test::hostUnderHome(home),
                                   CLIProcessRunner::Options{.candidateFolders = {home + QStringLiteral("/none")}});
    return runner;
}

// The services no keyed adapter asks for, made once for the factories.
struct Unasked {
    const test::FakeClock clock{fuzz::fixedNow()};
    ProbeGate gate{clock};
    AccountIdentityLedger ledger{fuzz::workspace() + QStringLiteral("/keyed-ledger.json"), clock};
    JsonMembersCache configurations;
};

Unasked& unasked() {
    static Unasked services;
    return services;
}

} // namespace

METERIX_FUZZ_TARGET(keyed_responses) {
    const QByteArray input = fuzz::bytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const ProviderDescriptor* provider = nullptr;
    qsizetype at = 0;
    for (const ProviderDescriptor* d : keyedProviders())
        if (lineEnd > 0 && input.left(lineEnd) == d->rawValue) {
            provider = d;
            at = lineEnd + 1;
        }
    if (!provider) {
        if (input.isEmpty()) return;
        provider = keyedProviders()[static_cast<uint8_t>(input[0]) % keyedProviders().size()];
        at = 1;
    }
    if (input.size() < at + 2) return;
    static const int statuses[] = {200, 200, 200, 200, 204, 401, 403, 429, 500};
    const auto statusByte = static_cast<uint8_t>(input[at]);
    const int status = statuses[statusByte % std::size(statuses)];
    const int secondStatus = statuses[(statusByte / std::size(statuses)) % std::size(statuses)];
    const auto keyByte = static_cast<uint8_t>(input[at + 1]);
    const std::optional<QString> key =
        keyByte & 2 ? std::nullopt : std::optional(keyByte % 2 ? kCodingKey : kKey);
    const QByteArray body = input.mid(at + 2);
    const qsizetype nul = body.indexOf('\0');
    QList<Answer> answers{answerOf(nul < 0 ? body : body.left(nul), status)};
    if (nul >= 0) answers.append(answerOf(body.mid(nul + 1), secondStatus));

    test::FakeTransport transport([answers](const UsageRequest& r) {
        const Answer* chosen = nullptr;
        for (const Answer& a : answers)
            if (!a.address.isEmpty() && a.answers(r) && !chosen) chosen = &a;
        for (const Answer& a : answers)
            if (a.address.isEmpty() && !chosen) chosen = &a;
        if (!chosen) return test::FakeTransport::answer(404, QByteArray());
        return test::FakeTransport::answer(chosen->status, chosen->body, headerLines(chosen->body));
    });
    const test::FakeClock clock(fuzz::fixedNow());
    const QString home = fuzz::workspace() + QStringLiteral("/keyed-home");
    fuzz::writeFile(QStringLiteral("keyed-home/.vibe/.env"), body, QStringLiteral("keyed-home"));
    ProviderServices services{test::hostUnderHome(home),
                              [key, provider](const QString& name) -> std::optional<QString> {
                                  if (provider->keyVariables.contains(name)) return key;
                                  return std::nullopt;
                              },
                              transport,
                              noClients(home),
                              unasked().gate,
                              unasked().ledger,
                              clock,
                              unasked().configurations};
    const auto adapter = provider->makeAdapter(services);
    const UsageSnapshot s = adapter->fetchUsage(false);
    METERIX_FUZZ_CHECK(s.provider == provider->type);
    fuzz::checkSnapshot(s);
    // A spent limit's reset, when the answer gives one, is still to come.
    if (s.unavailableReason && s.headlineResetAt) METERIX_FUZZ_CHECK(*s.headlineResetAt > clock.now());
    const QByteArray stored = QJsonDocument(s.toJson()).toJson();
    METERIX_FUZZ_CHECK(!key || !stored.contains(key->toUtf8()));
    METERIX_FUZZ_CHECK(!s.credentialFingerprint.has_value());
}
