#pragma once

#include "archive/ArcSummModel.h"

#include <QWidget>

class QTableWidget;
namespace ravel {
class DataGrid;
}

/// "Суммы операций" filled with the totals of an archive grid's numeric columns.
class TArcSumm : public QWidget {
    Q_OBJECT
public:
    explicit TArcSumm(QWidget* parent = nullptr);

    QTableWidget* grdTotals = nullptr;
    const QVector<ArcSummModel::ColumnTotal>& totals() const { return m_totals; }

    void FillFromGrid(ravel::DataGrid& grid);
    /// Writes the totals into a new workbook and opens it; a failure is raised with the export's message.
    QString ExportToExcel();

private:
    QVector<ArcSummModel::ColumnTotal> m_totals;
};

/// Opens a new sums window over the grid. A failure while filling frees the window and is shown.
TArcSumm* ShowArcSumm(ravel::DataGrid& grid);
