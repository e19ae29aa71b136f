#include "providers/ollama/OllamaListener.h"

#include "core/CurlTransport.h"
#include "core/SafeFile.h"

#include <QByteArrayList>

#include <algorithm>
#include <cstring>

#include <arpa/inet.h>

namespace meterix {

namespace {

constexpr char kListening[] = "0A";
constexpr uid_t kRoot = 0;

using Address6 = OllamaListener::Address6;

Address6 mapped(const unsigned char (&v4)[4]) {
    Address6 m{};
    m[10] = m[11] = 0xFF;
    std::copy(v4, v4 + 4, m.begin() + 12);
    return m;
}

bool isMapped(const Address6& a) {
    return std::all_of(a.begin(), a.begin() + 10, [](unsigned char b) { return b == 0; }) && a[10] == 0xFF &&
           a[11] == 0xFF;
}

const Address6 kAny6{};
const Address6 kAny4 = mapped({0, 0, 0, 0});
const Address6 kLoopback6 = [] {
    Address6 a{};
    a[15] = 1;
    return a;
}();

// A numeric address as a transport or a URL writes it ("127.0.0.1", "::1",
// "::ffff:127.0.0.1", "fe80::1%eth0" without its zone); an IPv4 one comes
// back mapped.
std::optional<Address6> numericAddress(const QString& text) {
    const QByteArray bytes = text.section(QLatin1Char('%'), 0, 0).toLatin1();
    unsigned char v4[4] = {};
    Address6 v6{};
    if (::inet_pton(AF_INET, bytes.constData(), v4) == 1) return mapped(v4);
    if (::inet_pton(AF_INET6, bytes.constData(), v6.data()) == 1) return v6;
    return std::nullopt;
}

bool isLoopback(const Address6& a) {
    return a == kLoopback6 || (isMapped(a) && a[12] == 127);
}

// A table's address: 8 hexadecimal digits (IPv4) or 32 (IPv6), each group of 8
// the kernel's 32-bit word in the machine's byte order; IPv4 comes back mapped.
std::optional<Address6> tableAddress(const QByteArray& hex) {
    if (hex.size() != 8 && hex.size() != 32) return std::nullopt;
    unsigned char raw[16] = {};
    for (qsizetype word = 0; word < hex.size() / 8; ++word) {
        bool ok = false;
        const uint32_t value = hex.mid(word * 8, 8).toUInt(&ok, 16);
        if (!ok) return std::nullopt;
        std::memcpy(raw + word * 4, &value, 4);
    }
    if (hex.size() == 8) return mapped({raw[0], raw[1], raw[2], raw[3]});
    Address6 out{};
    std::copy(raw, raw + 16, out.begin());
    return out;
}

// How surely a socket bound to `local` takes a connection to `target`, as the
// kernel ranks listeners (0: not at all). An IPv6 "::" socket ranks below an
// IPv4 any-address one for IPv4, where it may not listen at all (V6ONLY).
int rank(const Address6& local, const Address6& target) {
    if (local == target) return 3;
    if (isMapped(target)) {
        if (local == kAny4) return 2;
        return local == kAny6 ? 1 : 0;
    }
    return local == kAny6 ? 2 : 0;
}

} // namespace

OllamaListener::OllamaListener(QString systemRoot, uid_t user, int64_t tableCap)
    : systemRoot_(std::move(systemRoot)), user_(user), tableCap_(tableCap) {}

QList<OllamaListener::Socket> OllamaListener::listeningSockets(const QByteArray& table) {
    QList<Socket> sockets;
    const QByteArrayList lines = table.split('\n');
    // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ..."
    for (const QByteArray& line : lines.mid(1)) {
        const QByteArrayList fields = line.simplified().split(' ');
        if (fields.size() < 8 || fields[3] != kListening) continue;
        const QByteArrayList local = fields[1].split(':');
        bool portOk = false, uidOk = false;
        // Four hex digits, as the kernel prints them: toInt alone would take a sign.
        if (local.size() != 2 || local[1].size() != 4 ||
            !std::all_of(local[1].cbegin(), local[1].cend(), [](char c) { return std::isxdigit(uchar(c)); }))
            continue;
        const int port = local[1].toInt(&portOk, 16);
        const auto address = tableAddress(local[0]);
        const uid_t uid = fields[7].toUInt(&uidOk);
        if (!portOk || !address || !uidOk) continue;
        sockets.append({*address, port, uid});
    }
    return sockets;
}

std::optional<QList<uid_t>> OllamaListener::listenerOwners(const Address6& target, int port) const {
    QList<Socket> listeners;
    for (const char* table : {"proc/net/tcp", "proc/net/tcp6"}) {
        // A table that is not there (no IPv6 in the kernel) has no sockets.
        const auto bytes = readRegularFileHead(systemRoot_ + QLatin1Char('/') + QLatin1String(table), tableCap_ + 1);
        if (!bytes) continue;
        // Past the cap the rest of the table, the socket that answered among it, is unknown.
        if (bytes->size() > tableCap_) return std::nullopt;
        for (const Socket& s : listeningSockets(*bytes))
            if (s.port == port) listeners.append(s);
    }
    int best = 0;
    for (const Socket& s : listeners)
        best = std::max(best, rank(s.address, target));
    QList<uid_t> owners;
    for (const Socket& s : listeners)
        if (best > 0 && rank(s.address, target) == best) owners.append(s.owner);
    return owners;
}

std::optional<uid_t> OllamaListener::serviceUser() const {
    const auto passwd = readRegularFileHead(systemRoot_ + QStringLiteral("/etc/passwd"), kMaxTableBytes);
    if (!passwd) return std::nullopt;
    for (const QByteArray& line : passwd->split('\n')) {
        const QByteArrayList fields = line.split(':');
        bool ok = false;
        if (fields.size() >= 3 && fields[0] == "ollama")
            if (const uid_t uid = fields[2].toUInt(&ok); ok) return uid;
    }
    return std::nullopt;
}

OllamaListener::Owner OllamaListener::ownerOf(const QUrl& server, const std::optional<ConnectionEnds>& connection,
                                              bool throughProxy) const {
    if (throughProxy)
        return numericAddress(server.host()) && !isThisMachinesAddress(server.host()) ? Owner::user : Owner::unknown;
    std::optional<Address6> target;
    int port = server.port(server.scheme() == QLatin1String("https") ? 443 : 80);
    bool onThisMachine = false;
    if (connection) {
        target = numericAddress(connection->peerAddress);
        port = connection->peerPort;
        // A connection to one of this machine's own addresses leaves from that same address.
        onThisMachine = target && (isLoopback(*target) || numericAddress(connection->localAddress) == target);
    } else {
        target = numericAddress(server.host());
        onThisMachine = target && isLoopback(*target);
    }
    if (!target) return Owner::unknown;
    if (!onThisMachine) return Owner::user;
    const auto owners = listenerOwners(*target, port);
    if (!owners) return Owner::unknown;
    if (owners->isEmpty()) return Owner::stranger;
    const std::optional<uid_t> service = serviceUser();
    const bool own = std::all_of(owners->begin(), owners->end(), [&](uid_t uid) {
        return uid == user_ || uid == kRoot || (service && uid == *service);
    });
    return own ? Owner::user : Owner::stranger;
}

} // namespace meterix
