// A socket table as the kernel writes /proc/net/tcp and tcp6, read to tell
// whose Ollama answered: the input is both tables, split at the first NUL
// (IPv4 first). Whatever the text, every socket read has a port within
// 0..65535; a server on another host is always the user's choice, and the
// owner of a loopback answer is told unless a table is past the cap.
#include "FuzzTarget.h"

#include "providers/ollama/OllamaListener.h"

using namespace meterix;

METERIX_FUZZ_TARGET(ollama_socket_table) {
    const QByteArray input = fuzz::bytes(data, size);
    const qsizetype nul = input.indexOf('\0');
    const QByteArray tcp = nul < 0 ? input : input.left(nul);
    const QByteArray tcp6 = nul < 0 ? QByteArray() : input.mid(nul + 1);
    for (const QByteArray& table : {tcp, tcp6})
        for (const OllamaListener::Socket& s : OllamaListener::listeningSockets(table))
            METERIX_FUZZ_CHECK(s.port >= 0 && s.port <= 65535);

    // Both files are written anew each time: nothing else is in the folder to clear.
    if (!fuzz::writeFile(QStringLiteral("sockets/proc/net/tcp"), tcp) ||
        !fuzz::writeFile(QStringLiteral("sockets/proc/net/tcp6"), tcp6))
        return;
    constexpr int64_t cap = 4096;
    const OllamaListener listener(fuzz::workspace() + QStringLiteral("/sockets"), 1000, cap);
    const QUrl server(QStringLiteral("http://workstation:11434"));
    const auto owner = [&](const char* peer, const char* local) {
        return listener.ownerOf(server, ConnectionEnds{QString::fromLatin1(peer), 11434, QString::fromLatin1(local)},
                               false);
    };
    METERIX_FUZZ_CHECK(owner("192.0.2.7", "192.168.1.20") == OllamaListener::Owner::user);
    const bool whole = tcp.size() <= cap && tcp6.size() <= cap;
    for (const char* loopback : {"127.0.0.1", "::1", "127.0.1.1"})
        METERIX_FUZZ_CHECK((owner(loopback, "127.0.0.1") == OllamaListener::Owner::unknown) == !whole);
}
