#pragma once

#include "core/UsageTransport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <array>
#include <cstdint>
#include <optional>

#include <sys/types.h>
#include <unistd.h>

namespace meterix {

// Whether the server that answered is the user's own Ollama. Any local user may
// listen on a free port of this machine, Ollama's included while the user's own
// server is stopped: what answers counts only when the sockets that take a
// connection to the address actually connected to belong to the user, to
// Ollama's service user (the "ollama" account its Linux installer runs the
// service as) or to root (a system service, a container's port proxy). The
// owners are read from the kernel's socket tables, /proc/net/tcp and
// /proc/net/tcp6. A server on another host is the user's own choice
// (OLLAMA_HOST) and counts as it is.
//
// Which sockets take the connection, as the kernel picks a listener: one bound
// to the very address wins over one bound to the any-address; for an IPv4
// address an IPv4 socket on the any-address wins over an IPv6 one on "::".
// Whether a "::" socket takes IPv4 at all (IPV6_V6ONLY) is not in the tables,
// and need not be: it is reached over IPv4 only when no IPv4 socket listens
// on the port, and then, as the connection was answered, it is the one that
// answered.
class OllamaListener {
public:
    // A socket table is a line per socket; a machine with many is still far
    // below this.
    static constexpr int64_t kMaxTableBytes = 16 * 1024 * 1024;

    enum class Owner {
        user,     // the user's own server, or one on another host
        stranger, // another user's, or nobody listens there any more
        unknown,  // the tables could not be read whole: no answer either way
    };

    // systemRoot stands for "/" (tests lay out proc/net and etc/passwd there).
    explicit OllamaListener(QString systemRoot = QStringLiteral("/"), uid_t user = ::getuid(),
                            int64_t tableCap = kMaxTableBytes);

    // Whose is the server that answered from `server`: told by the address
    // the connection was made to when the transport reports it, else by the
    // host when that is an address; a host name without the address it led
    // to cannot be told. Through a proxy the connection was the proxy's: only
    // an address known to be another host's counts (as the user's choice);
    // any other cannot be told.
    Owner ownerOf(const QUrl& server, const std::optional<ConnectionEnds>& connection, bool throughProxy) const;

    // An address in IPv6 form, an IPv4 one mapped (::ffff:a.b.c.d).
    using Address6 = std::array<unsigned char, 16>;
    // One listening socket of a table.
    struct Socket {
        Address6 address{};
        int port = 0;
        uid_t owner = 0;
    };
    // The listening sockets of one table, as the kernel writes it
    // ("sl local_address rem_address st ... uid ..."); rows that do not read
    // are skipped.
    static QList<Socket> listeningSockets(const QByteArray& table);

private:
    // The owners of the sockets that take a connection to `target`:`port`,
    // in table order. Nothing when a table was cut at the cap.
    std::optional<QList<uid_t>> listenerOwners(const Address6& target, int port) const;
    std::optional<uid_t> serviceUser() const;

    QString systemRoot_;
    uid_t user_;
    int64_t tableCap_;
};

} // namespace meterix
