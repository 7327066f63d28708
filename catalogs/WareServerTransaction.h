#pragma once

/// A server transaction on the main connection of the data module ("BeginTruns"): rolled back when the
/// scope ends before commit(). A failing rollback is swallowed, so the error that ended the scope wins.
class WareServerTransaction {
public:
    WareServerTransaction();
    ~WareServerTransaction();
    WareServerTransaction(const WareServerTransaction&) = delete;
    WareServerTransaction& operator=(const WareServerTransaction&) = delete;

    void commit();

private:
    bool m_open = false;
};
