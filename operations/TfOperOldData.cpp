/*
 * Displays a list of label and value pairs as a two-column table under a heading row. The
 * constructor fixes the columns and sizes, and setRows() replaces the whole content on each call,
 * marking highlighted pairs in bold red.
 */
#include "operations/TfOperOldData.h"

#include "operations/model/OperOldDataModel.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/grid/StringGrid.h"

#include <QTableView>
#include <QVBoxLayout>

using namespace ravel;

TfOperOldData::TfOperOldData(QWidget* parent) : QWidget(parent), m_grid(new StringGrid(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    m_grid->setColCount(2);
    m_grid->setFixedCols(0);
    m_grid->setColWidth(0, 114);
    m_grid->setColWidth(1, 194);
    m_grid->setDefaultRowHeight(18);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Called with no rows so that the heading is there before any data arrives.
    setRows({});
}

void TfOperOldData::setRows(const QVector<OperPropRow>& rows) {
    m_grid->clearCells();
    // One extra row holds the heading: three pairs give four grid rows, and rows[0] lands in grid
    // row 1.
    m_grid->setRowCount(1 + rows.size());
    m_grid->setCell(0, 0, OperTexts::ColParam);
    m_grid->setCell(1, 0, OperTexts::ColValue);
    for (int i = 0; i < rows.size(); ++i) {
        const int row = i + 1;
        m_grid->setCell(0, row, rows[i].label);
        m_grid->setCell(1, row, rows[i].value);
        for (int col = 0; col < 2; ++col) {
            m_grid->setCellAlignment(col, row, Qt::AlignLeft | Qt::AlignVCenter);
            // Set for plain rows as well, so a row's look does not depend on what an earlier call
            // left in that cell.
            m_grid->setCellBold(col, row, rows[i].highlighted);
            m_grid->setCellFontColor(col, row,
                                     rows[i].highlighted ? QColor(Qt::red) : palette().text().color());
        }
    }
    m_grid->setFixedRows(1);
}

#include "moc_TfOperOldData.cpp"
