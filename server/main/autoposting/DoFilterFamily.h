#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The generation run's list ("dsDoFilter"): a saved source operation matched against the auto-posting
/// conditions of its business, and the operations each matching template describes, evaluated from the
/// stored modes, formulas and constants.
struct DoFilterFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
