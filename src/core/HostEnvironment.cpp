#include "core/HostEnvironment.h"

#include "core/Paths.h"

namespace meterix {

std::optional<QString> HostEnvironment::variable(const QString& name) const {
    if (!variables.contains(name)) return std::nullopt;
    return variables.value(name);
}

HostEnvironment HostEnvironment::of(const QString& home, const QProcessEnvironment& variables) {
    return HostEnvironment{home, meterix::configHome(home, variables.value(QStringLiteral("XDG_CONFIG_HOME"))),
                           meterix::dataHome(home, variables.value(QStringLiteral("XDG_DATA_HOME"))), variables};
}

HostEnvironment HostEnvironment::current() {
    return of(meterix::homeFolder(), QProcessEnvironment::systemEnvironment());
}

} // namespace meterix
