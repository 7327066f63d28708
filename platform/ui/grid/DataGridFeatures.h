#pragma once

#include <QStringList>
#include <memory>

namespace ravel {

class DataGrid;

/// What a DataGrid leaves to the side of its dataset: applying the title sort markers, applying the title
/// filter row and listing a filter cell's values. This default works locally on the grid's ClientDataSet
/// and keeps the current record by the grid's key field; a program replaces it for every grid with
/// setDefaultFeatures (before grids exist) or for one grid with DataGrid::setFeatures.
class DataGridFeatures {
public:
    virtual ~DataGridFeatures();

    /// Orders the rows by the grid's sort keys (an index on their fields); no keys: arrival order.
    virtual void applySort(DataGrid& grid);
    /// Filters the rows by the grid's filter text ("1=1" when it is empty).
    virtual void applyFilter(DataGrid& grid);
    /// Appends the distinct texts of a column over the rows that the other columns' filters let through,
    /// sorted. items may already hold the grid's own entries; an item "-" is drawn as a separator.
    virtual void fillFilterValues(DataGrid& grid, int column, QStringList& items);
    /// The grid's dataset closed or was replaced: cached lists are stale.
    virtual void datasetClosed(DataGrid& grid);

    static std::shared_ptr<DataGridFeatures> defaultFeatures();
    static void setDefaultFeatures(std::shared_ptr<DataGridFeatures> features);
};

} // namespace ravel
