#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The filter object's saved filters: the user's list ("dsFltList"), a filter's header, condition sets,
/// conditions, grouping and aggregates ("dsFltProp", "dsCondList", "dsCond", "dsGrp", "dsAggs"), and the
/// methods that write it in the held transaction ("FLT_FilterAdd", "FilterClear", "FLT_FilterEdit",
/// "FLT_GroupAdd", "FLT_AggAdd", "FLT_CondAdd2") or delete it ("FilterDel"). A filter is its author's: an id
/// of another user's filter, or of one in a business the user no longer sees, is read as no filter and
/// written or deleted by no one else, answering -1. The stored values are kept as the texts sent; only a
/// search reads them, through the query-text parser.
class FltSavedFamily {
public:
    static void registerIn(ServiceRegistry& reg);
    /// The longest condition value kept.
    static constexpr int ValueLength = 1000;
    /// The highest additional set number a condition is kept under (the searches take no more sets).
    static constexpr int LastSet = 31;
};

} // namespace ravel::server
