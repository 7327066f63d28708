/*
 * Lays the rows of a goods-state dataset out as positioned cells for a four-column grid. A single
 * pass over the visible rows carries a running output row, the last warehouse titled and a one-way
 * switch from the sum section to the quantity section, so the sum rows have to come first in the
 * dataset. Cells keep their text as it was read; grouping the digits is a separate step in
 * displayText.
 */
#include "costing/movement/model/StateGridLayout.h"

#include "costing/movement/model/MovTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"

using namespace ravel;

namespace {

const QString stateNumberFormat = QStringLiteral("### ### ### ##0.00");

QString statePlainText(const ClientDataSet& ds, int row, const QString& field) {
    // A field the dataset does not have gives an empty text, so a missing column leaves blank
    // cells.
    const int idx = ds.fieldIndex(field);
    return idx < 0 ? QString() : DisplayFormat::formatValue(ds.valueAt(row, idx), QString());
}

} // namespace

void StateGridLayout::put(int row, int col, const QString& text, int style, int span) {
    m_cells.append({row, col, span, text, style});
    m_rows = qMax(m_rows, row + 1);
}

// Searches the cells one by one. The pointer leads into m_cells, so it is valid only as long as
// the layout it came from.
const StateGridCell* StateGridLayout::cell(int row, int col) const {
    for (const StateGridCell& c : m_cells)
        if (c.row == row && c.col == col)
            return &c;
    return nullptr;
}

StateGridLayout StateGridLayout::fill(ClientDataSet& ds) {
    StateGridLayout g;
    if (!ds.active() || ds.isEmpty()) {
        g.put(0, 1, movtext::Empty, Empty, DataColumns);
        return g;
    }
    g.put(0, 1, movtext::SumSection, Header, DataColumns);
    g.put(1, 1, movtext::SumHeader, Header);
    g.put(1, 2, movtext::CurrencyHeader, Header, 3);
    bool sums = true;
    int r = 2;
    Value lastWarehouse;
    const int fIdx = ds.fieldIndex(movfield::F);
    const int whIdx = ds.fieldIndex(movfield::ID_Warehouse);
    for (int row = 0; row < ds.visibleRowCount(); ++row) {
        // The first row whose F is 1 ends the sum section, and sums is not set back, so the second
        // header is written at most once. Without the field F every row stays in the sum section.
        if (sums && fIdx >= 0 && ds.valueAt(row, fIdx).toInt() == 1 && !ds.valueAt(row, fIdx).isNull()) {
            sums = false;
            g.put(r++, 1, movtext::AmountSection, Header, DataColumns);
            g.put(r, 1, movtext::AmountHeader, Header);
            g.put(r, 2, movtext::MeasureHeader, Header);
            g.put(r, 3, movtext::PriceHeader, Header);
            g.put(r, 4, movtext::CurrencyHeader, Header);
            ++r;
        }
        const Value wh = whIdx >= 0 ? ds.valueAt(row, whIdx) : Value();
        // The title stays across the sections: the same warehouse after the switch gets none.
        if (!wh.isNull() && (lastWarehouse.isNull() || wh.toInt() != lastWarehouse.toInt())) {
            // With warehouse 5 on the first row, its title takes grid row 2 and its data row 3; a
            // next row of warehouse 5 goes straight to row 4.
            lastWarehouse = wh;
            g.put(r++, 1, movtext::WarehouseTitle + statePlainText(ds, row, movfield::WHName), WarehouseTitle,
                  DataColumns);
        }
        // A total row leaves lastWarehouse as it was, so rows of the same warehouse after it get
        // no second title.
        const int style = wh.isNull() ? Total : Data;
        g.put(r, 1, statePlainText(ds, row, movfield::Total), style);
        if (sums) {
            g.put(r, 2, statePlainText(ds, row, movfield::CrnName), style, 3);
        } else {
            g.put(r, 2, statePlainText(ds, row, movfield::MesName), style);
            g.put(r, 3, statePlainText(ds, row, movfield::AvgPrice), style);
            g.put(r, 4, statePlainText(ds, row, movfield::CrnName), style);
        }
        ++r;
    }
    return g;
}

QString StateGridLayout::displayText(const QString& text) {
    double v = 0;
    if (NumberParser().readDouble(text, &v) != NumberParser::Status::Number)
        return text;
    return DisplayFormat::formatFloat(v, stateNumberFormat);
}
