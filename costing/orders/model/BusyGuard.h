#pragma once

/// The re-entry count of an order's costing computations: one asked while another runs does nothing.
class BusyCount {
public:
    int depth() const { return m_depth; }

private:
    friend class BusyGuard;
    int m_depth = 0;
};

/// Counts a computation in for its scope and out at its end however it ends, so that a computation that
/// stops early (another one running, an error) never leaves the count raised and blocks the next.
class BusyGuard {
public:
    explicit BusyGuard(BusyCount& count) : m_count(count) { ++m_count.m_depth; }
    ~BusyGuard() { --m_count.m_depth; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    /// No other computation is running.
    bool alone() const { return m_count.m_depth == 1; }

private:
    BusyCount& m_count;
};
