/*
 * Each accessor returns a reference to its own function-local static std::function, empty until
 * assigned.
 */
#include "catalogs/uFormApi_CA.h"

CaHooks::SelectCAGroupFn& CaHooks::selectCAGroup() {
    static SelectCAGroupFn fn;
    return fn;
}

CaHooks::SelectCAFn& CaHooks::selectCA() {
    static SelectCAFn fn;
    return fn;
}

CaHooks::ShowBalanceFn& CaHooks::showBalance() {
    static ShowBalanceFn fn;
    return fn;
}
