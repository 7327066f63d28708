#pragma once

#include "archive/model/ArcSummLiteModel.h"
#include "archive/model/ArcSummModel.h"

#include <QWidget>

class QTabWidget;
class QTableWidget;
namespace ravel {
class DataGrid;
}

/// "Суммы операций": above, the totals of an archive grid's numeric columns (ShowArcSumm); below, six tabs
/// of sums by kind of operation with the quantities of wares and services (ShowArcSummLite). The opener
/// fills one of the two; the other stays empty.
class TArcSumm : public QWidget {
    Q_OBJECT
public:
    explicit TArcSumm(QWidget* parent = nullptr);

    const QVector<ArcSummModel::ColumnTotal>& totals() const { return m_totals; }
    const ArcSummLiteModel& lite() const { return m_lite; }

    void FillFromGrid(ravel::DataGrid& grid);
    /// The six tabs from the dataset's shown rows; kinds are ArcSummLiteModel::Kind bits.
    void FillLite(ravel::ClientDataSet& ds, int kinds);
    /// Writes what the window holds into a new workbook and opens it: the column totals, or the tabs that
    /// have rows one block under another; a failure is raised with the export's message.
    QString ExportToExcel();

private:
    QTableWidget* grdTotals = nullptr;
    QTabWidget* pcTabs = nullptr;
    QTableWidget* grdWareAmounts = nullptr;
    QTableWidget* grdServiceAmounts = nullptr;
    /// The sums grid of each tab (for the warehouse and services tabs, their "Суммы" box), named
    /// grdSums<tab>.
    QTableWidget* m_sumsGrids[ArcSummLiteModel::TabCount] = {};

    void showLite();

    QVector<ArcSummModel::ColumnTotal> m_totals;
    ArcSummLiteModel m_lite;
};

/// Opens a new sums window over the grid. A failure while filling frees the window and is shown.
TArcSumm* ShowArcSumm(ravel::DataGrid& grid);
/// Opens a new sums window with the six tabs over the dataset's rows (kinds: ArcSummLiteModel::Kind bits;
/// the light archive passes all). A failure while filling frees the window and is shown.
TArcSumm* ShowArcSummLite(ravel::ClientDataSet& ds, int kinds);
