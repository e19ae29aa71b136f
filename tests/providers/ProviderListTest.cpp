#include "accounts/AccountFileReader.h"
#include "accounts/AccountIdentityLedger.h"
#include "platform/process/CLIProcessRunner.h"
#include "providers/DefaultProviders.h"
#include "providers/common/KeyedAdapter.h"
#include "providers/common/ProbeGate.h"
#include "support/FakeClock.h"
#include "support/FakeTransport.h"
#include "support/HostUnderHome.h"
#include "support/TempHome.h"

#include <QSet>

#include <gtest/gtest.h>

namespace meterix {
namespace {

// One descriptor per case of the list, in its order: the catalogue finds it by
// its type and its raw value, and its factories make that provider's pieces. A
// keyed adapter looks for its key in the variables its descriptor names, which
// no test inherits from the developer's environment.
TEST(ProviderList, EveryTypeHasOneDescriptorThatMakesItsOwnPieces) {
    test::TempHome home;
    test::FakeTransport transport;
    test::FakeClock clock;
    ProbeGate gate(clock);
    AccountIdentityLedger ledger(home.file(QStringLiteral("ledger.json")), clock);
    CLIProcessRunner runner(test::hostUnderHome(home.path()));
    JsonMembersCache configurations;
    ProviderServices services{test::hostUnderHome(home.path()),
                              [](const QString&) { return std::optional<QString>(); },
                              transport, runner, gate, ledger, clock, configurations};

    const QList<const ProviderDescriptor*>& list = providerDescriptors();
    ASSERT_EQ(list.size(), allProviderTypes().size());
    QSet<QString> raws;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ProviderDescriptor& d = *list[i];
        const QString raw = QString::fromLatin1(d.rawValue);
        EXPECT_EQ(d.type, allProviderTypes()[i]) << raw.toStdString();
        EXPECT_EQ(&ProviderCatalogue::of(d.type), &d) << raw.toStdString();
        EXPECT_FALSE(raw.isEmpty());
        EXPECT_TRUE(!raws.contains(raw)) << raw.toStdString() << " twice";
        raws.insert(raw);
        EXPECT_EQ(providerFromRawValue(raw), d.type) << raw.toStdString();
        EXPECT_FALSE(displayName(d.type).isEmpty()) << raw.toStdString();
        const auto adapter = d.makeAdapter(services);
        EXPECT_EQ(adapter->type(), d.type) << raw.toStdString();
        if (dynamic_cast<KeyedAdapter*>(adapter.get())) {
            EXPECT_EQ(adapter->fetchUsage(false).setupLookup.variables, d.keyVariables) << raw.toStdString();
        }
        for (const QString& variable : d.keyVariables)
            EXPECT_FALSE(qEnvironmentVariableIsSet(variable.toLocal8Bit().constData())) << raw.toStdString();
        if (d.makeAccountResolver) {
            EXPECT_EQ(d.makeAccountResolver(services)->provider(), d.type);
        }
        if (d.activityRule) {
            EXPECT_EQ(d.activityRule(services.host).provider, d.type);
        }
    }
}

} // namespace
} // namespace meterix
