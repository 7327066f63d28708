#pragma once

#include "platform/data/ClientDataSet.h"

#include <QWidget>
#include <functional>

class QPushButton;
class TEhGridFilter;

namespace ravel {
class DataGrid;
}

/// The list of the distinct values of a column, sorted, with a filter strip, the grid's title filter and an
/// export.
/// A top-level window of its own that frees itself on close.
class TValListDistinct : public QWidget {
    Q_OBJECT
public:
    using Exporter = std::function<void(ravel::DataGrid& grid, const QString& title)>;

    explicit TValListDistinct(QWidget* parent = nullptr);
    ~TValListDistinct() override;

    /// Fills the list from every row of the field's dataset; the source keeps its current record.
    /// Throws what the filling raises.
    void Fill(ravel::Field* source);

    /// The export behind "В Excel"; the button is disabled while none is set.
    static void setExporter(Exporter exporter);

    /// The distinct values the list shows.
    ravel::ClientDataSet& values() { return cdsList; }

private:
    ravel::ClientDataSet cdsList;
    TEhGridFilter* EhGridFilter1 = nullptr;
    ravel::DataGrid* grid = nullptr;
    QPushButton* btnExcel = nullptr;
    QPushButton* btnClose = nullptr;
};

/// Creates, fills and shows the window (not modal) with the caption; nullptr, and nothing shown, when no
/// field with a dataset is given or the filling fails.
TValListDistinct* ShowValListDistinct(ravel::Field* field, const QString& caption);
