#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Import sessions of the outside warehouse program: "Getid_Session" opens one, "AddOper",
/// "CI_WareCorrect" and "AddMov" keep one report row each with the objects found for it, "dsSelRep" compares
/// the session's totals with the report's, "dspBCRep" lists the rows the server could not take and why.
class DChSessions {
public:
    /// A row's event: taken, or the reason it was not (answered negated by the load methods).
    enum Event {
        Taken = 0,
        NoGoods = 1,
        NoWarehouse = 2,
        NoCounterparty = 3,
        BadAmount = 4,
        NotWritten = 5, // the operation was refused: stock below zero or a closed day
    };

    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
