#pragma once

#include "platform/data/ClientDataSet.h"

namespace ravel {
class ServerConnection;
}

/// The nine server tables with their damage figure ("ScanDensity") and the mark of those to rebuild
/// ("Check"); the window runs the passes row by row under its progress window.
class TableReIndexModel {
public:
    explicit TableReIndexModel(ravel::ServerConnection& server);
    TableReIndexModel(const TableReIndexModel&) = delete;
    TableReIndexModel& operator=(const TableReIndexModel&) = delete;

    ravel::ClientDataSet& tables() { return m_tables; }
    /// Lists the tables, unmarked and unmeasured.
    void fill();
    /// Measures the current table; a damaged one is marked.
    void measureCurrent();
    /// Rebuilds the current table when it is marked.
    void reindexCurrent();
    /// Flips the mark of the row (0-based).
    void toggleMark(int row);

private:
    ravel::ServerConnection& m_server;
    ravel::ClientDataSet m_tables;
};
