#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The cost-category reports of the costing business: a report's name ("CustRep_RepGetProp"), its
/// categories ("dsCCP", "CustRep_CatAdd", "CustRep_CatDel") with their values ("dsCCFlt"), and the report
/// rows and the operations behind them ("dsCRep", through CostClassifier).
struct CostCatFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
