#pragma once

#include "costing/treereports/TreeRptWindow.h"

/// A tree report with a column or band per calendar month of the period, built at run time: the monthly
/// shipments (a band per month, its columns chosen in the settings menu) and the materials consumption (a
/// quantity column per month in the band "Расход").
class MonthRptWindow : public TreeRptWindow {
    Q_OBJECT
public:
    /// Builds the fixed columns and the month bands and columns of the period shown, keeping the widths the
    /// user gave the columns.
    void BuildMonthColumns();

protected:
    /// A fixed column of the first band.
    struct FixedColumn {
        QString caption;
        QString field;
        int width = 80;
    };
    MonthRptWindow(TreeRptKind kind, const Parts& parts, QWidget* parent);

    virtual QVector<FixedColumn> fixedColumns() const = 0;
    virtual QStringList hiddenColumns() const = 0;
    /// Bands after the first and before the months (the shortfall), with their columns.
    virtual void addMiddleBands() {}

    void buildColumns() override {}
    void buildMonthColumns() override { BuildMonthColumns(); }
    void layoutRestored() override;
    void settingsChanged() override { BuildMonthColumns(); }

private:
    void showMonths();
};

/// The parts of the materials reports: the stock date, no business, lists or settings; the tree's layout
/// under "q" and the class name.
TreeRptWindow::Parts materialRptParts();
