#pragma once

#include "core/EnvironmentLookup.h"
#include "core/UsageTransport.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include <QUrl>

#include <chrono>

namespace meterix {

// Whether a plain request to url finds nobody listening on its loopback port
// (the host a 127.x.x.x or ::1 address), told by a connect refused within the
// wait. Anything else (another host, a connection, no answer) says no.
bool refusedOnLoopback(const QUrl& url, std::chrono::milliseconds wait);

// Whether a host names this machine itself: "localhost" and its subdomains, a
// loopback or any-address, or an address of one of its network interfaces.
// Another name (even this machine's own host name) says no.
bool isThisMachinesAddress(const QString& host);

// The proxy a request to url goes through, decided as libcurl decides it from
// the environment (see CurlTransport), but never for this machine: nothing
// when none.
std::optional<QByteArray> proxyFor(const QUrl& url, const EnvironmentLookup& environment);

// The production transport on libcurl. TLS is verified, redirects are never
// followed (a key header must not reach another host; a 3xx is the provider's
// error), every request has a total time-out, bodies are capped, and nothing is
// ever printed (verbose output would show the keys). Handles are kept per host
// between requests, so a provider polled every 45 s reuses its connection and
// TLS session instead of opening both anew each time; a handle left without a
// connection (its host not reached) is not kept. Any thread.
//
// Proxies are the environment's, as libcurl itself reads them (http_proxy,
// https_proxy or HTTPS_PROXY, all_proxy or ALL_PROXY, minus no_proxy or
// NO_PROXY), but decided here from the environment the transport is handed:
// a request to this machine never goes through one, whatever no_proxy says
// (a loopback server's answer, relayed, would come from the proxy's socket,
// and whose server answered could not be told), and an answer that came
// through one says so instead of naming the proxy's socket as its server's.
class CurlTransport final : public UsageTransport {
  public:
    static constexpr int64_t kDefaultBodyCap = 4 * 1024 * 1024;

    // environment: where the proxies are read, afresh for every request.
    explicit CurlTransport(EnvironmentLookup environment, int64_t bodyCap = kDefaultBodyCap);
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    UsageAnswer answer(const UsageRequest& request) override;

    // Aborts every transfer in flight and refuses new ones (used when quitting).
    void cancelAll();

    // The shared instance the adapters use in production.
    static CurlTransport& shared();

  private:
    // A handle for host: one kept from an earlier request, else a new one.
    void* takeHandle(const QByteArray& host);
    void giveBack(const QByteArray& host, void* handle);

    EnvironmentLookup environment_;
    int64_t bodyCap_;
    std::atomic<bool> cancelled_{false};
    mutable std::mutex idleMutex_;
    std::map<QByteArray, std::vector<void*>> idle_; // host and port -> idle handles
};

} // namespace meterix
