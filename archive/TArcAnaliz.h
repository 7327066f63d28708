#pragma once

#include "archive/model/ArcAnalizModel.h"

#include <QWidget>

class QComboBox;
class QLabel;
namespace ravel {
class DataGrid;
class TreeList;
} // namespace ravel

/// "Суммы операций": a snapshot of an archive grid grouped by any columns, the sums of every group in its
/// row and the totals in the footer. Not refreshed after it opens.
class TArcAnaliz : public QWidget {
    Q_OBJECT
public:
    explicit TArcAnaliz(QWidget* parent = nullptr);
    ~TArcAnaliz() override;

    ArcAnalizModel& model() { return m_model; }

    /// Copies the grid's rows and builds the columns under their bands.
    void BuildFromGrid(ravel::DataGrid& grid);
    /// Groups the rows by the fields in turn and shows the groups.
    void setGrouping(const QStringList& fields);
    const QStringList& grouping() const { return m_grouping; }
    QString statusText() const;

private:
    ravel::TreeList* dxDBGrid1 = nullptr;
    QComboBox* cbGroup = nullptr;

    void fill();
    void fitColumns();
    void openRow(int row);

    ArcAnalizModel m_model;
    QStringList m_grouping;
    QLabel* m_groupText = nullptr;
    QLabel* m_status = nullptr;
};

/// Opens a new analysis window over the grid's rows; the name is not used.
TArcAnaliz* ShowArcAnaliz(ravel::DataGrid& grid, const QString& name);
