#pragma once

#include "core/CurlTransport.h"
#include "core/Paths.h"
#include "providers/common/KeyedAdapter.h"

namespace meterix {

// The prepaid balance of a DeepSeek API account as a fill level: 20 units or
// more is full. Blocking calls as in KeyedAdapter.
class DeepSeekAdapter final : public KeyedAdapter {
public:
    // The variables its key is read from, in the order they are consulted:
    // the one list, which its descriptor hands on.
    static QStringList keyVariables();

    static constexpr const char* kDefaultBaseAddress = "https://api.deepseek.com";
    static constexpr double kFullBalance = 20;

    explicit DeepSeekAdapter(UsageTransport& transport, QString baseAddress, QString homeDirectory,
                             EnvironmentLookup environment, const Clock& clock);

    // Where the usage request goes: the base address and the vendor's path.
    QString balanceEndpoint() const { return endpointString(endpointPath()); }

protected:
    QList<HttpHeader> requestHeaders(const QString& key) const override;
    std::chrono::milliseconds requestTimeout() const override { return std::chrono::seconds(8); }
    std::optional<UsageSnapshot> snapshotFromBody(const QJsonObject& body) const override;
};

} // namespace meterix
