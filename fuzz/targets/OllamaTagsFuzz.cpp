// The Ollama server's list of models through a fake transport: the first byte
// picks the status (its value modulo the status table), the rest is the body.
// Whatever the answer, the snapshot is sound.
#include "FuzzTarget.h"

#include "core/ProviderCases.h"
#include "platform/process/CLIProcessRunner.h"
#include "providers/ollama/OllamaAdapter.h"
#include "support/FakeClock.h"
#include "support/FakeTransport.h"
#include "support/HostUnderHome.h"

using namespace meterix;

METERIX_FUZZ_TARGET(ollama_tags) {
    if (size < 1) return;
    static const int statuses[] = {200, 200, 200, 200, 204, 401, 403, 429, 500};
    test::FakeTransport transport;
    transport.respond(statuses[data[0] % std::size(statuses)], fuzz::bytes(data + 1, size - 1));
    const test::FakeClock clock(fuzz::fixedNow());
    const QString home = fuzz::workspace() + QStringLiteral("/ollama-home");
    // Finds no server program: the lookup searches only a folder that does not exist.
    static const CLIProcessRunner runner(test::hostUnderHome(home),
                                         CLIProcessRunner::Options{.candidateFolders = {home + QStringLiteral("/none")}});
    // A server at a numeric address of another machine: whose it is needs no
    // look at this machine's sockets, so every answer is read.
    OllamaAdapter adapter(transport, QStringLiteral("http://192.0.2.10:11434"), runner, clock);
    const UsageSnapshot s = adapter.fetchUsage(false);
    METERIX_FUZZ_CHECK(s.provider == AIProviderType::ollama);
    fuzz::checkSnapshot(s);
}
