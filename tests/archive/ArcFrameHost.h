#pragma once

#include "archive/frame/TfArc.h"
#include "core/model/TParamBlnc.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Value.h"
#include "platform/ui/grid/DataGrid.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/Widgets.h"

#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

namespace ravel::test {

/// The trading business's year the demo operations lie in.
inline TParamBlnc yearOfTrade() {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = server::DemoSeed::TradeBusinessId;
    p.DateFrom = Value(DateTime::fromDate(2024, 1, 1));
    p.DateTo = Value(DateTime::fromDate(2024, 12, 31));
    return p;
}

/// An archive frame laid into host, shown as a user sees it and read over the trading year.
inline TfArc* hostArcFrame(QWidget* host) {
    auto* frame = new TfArc(host);
    auto* layout = new QVBoxLayout(host);
    layout->addWidget(frame);
    host->resize(1200, 600);
    host->show();
    frame->SetParams(yearOfTrade());
    frame->Refresh(-1, false);
    return frame;
}

/// The visible rows of an archive dataset that hold the operations.
inline QVector<int> rowsOfOperations(const ClientDataSet& ds, const QList<qint64>& opers) {
    QVector<int> rows;
    const int id = ds.fieldIndex("id_Oper");
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        if (opers.contains(ds.valueAt(r, id).toInt()))
            rows.append(r);
    return rows;
}

/// The sum of the operation's visible rows (a ware operation has a row per line).
inline double summOfOperation(const ClientDataSet& ds, qint64 oper) {
    double sum = 0;
    for (int row = 0; row < ds.visibleRowCount(); ++row)
        if (ds.valueAt(row, ds.fieldIndex("id_Oper")).toInt() == oper)
            sum += ds.valueAt(row, ds.fieldIndex("SummOper")).toDouble();
    return sum;
}

/// Selects the operations' rows in the grid of an archive frame (the full or the light one), the row of
/// `current` the current one.
template <class Frame> void selectOperations(Frame* frame, const QList<qint64>& opers, qint64 current) {
    ClientDataSet& ds = *frame->model().dataSet();
    const QVector<int> rows = rowsOfOperations(ds, opers);
    QVERIFY(ds.locate("id_Oper", Value(current)));
    DataGrid* grid = child<DataGrid>(frame, "RxDBGrid1");
    grid->selectRows(rows);
    QCOMPARE(grid->selectedRows().size(), rows.size());
}

} // namespace ravel::test
