#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Currency properties, rates per business and date, rate history and the rate sources: "dsCurProp",
/// "dsURLList", "dsURLProp", "dsUrl2", "dsRates2", "dsCrnNames", "dsRateHist", "CurByID", "CurrencyAdd_2",
/// "CurrencyEdit_2", "CurrencyEditRate", "Crn_URLAdd", "Crn_URLEdit", "Crn_URLDel".
///
/// A shared currency (no business) keeps one definition; its rate may differ per business: a business's
/// latest row of Crn_Rate overrides the shared rate there.
struct CurrencyCatalogFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
