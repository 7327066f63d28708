#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The filter object's searches: the operations a filter finds ("dsGetData2", archive rows) and its grouping
/// rows ("dsGetDataTree"), from the query texts of QueryTextParser. A search keeps to the business asked
/// for, where the user needs the archive's right, and to the rows the archive shows him; its sets combine
/// as any of them (each set's text already holds the general conditions).
class FltSearchFamily {
public:
    static void registerIn(ServiceRegistry& reg);
    /// More condition sets than this in one search are refused.
    static constexpr int MaxSets = 32;
};

} // namespace ravel::server
