#pragma once

#include <functional>

class QAction;
class QObject;
namespace ravel {
class DataGrid;
}

/// The grid commands both archive frames offer, connected alike: the values of the column the user last
/// clicked (column() answers it, 1-based, 0 or less for none), copying the selected rows as text, selecting
/// every row.
void connectArcGridCommands(QObject* owner, ravel::DataGrid* grid, QAction* valList, QAction* copySel,
                            QAction* selectAll, std::function<int()> column);
