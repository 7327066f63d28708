/*
 * Keeps a money sum of the grid's cells in the third panel. The constructor ties the grid's
 * selection, current row and current cell changes to update(), which works the whole sum out
 * again, so no running total is kept; sumText() reads the text back from the label itself.
 */
#include "autoposting/generation/SelectionSumBar.h"

#include "core/grid/GridServices.h"
#include "platform/data/DisplayFormat.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

using namespace ravel;

SelectionSumBar::SelectionSumBar(QWidget* parent, DataGrid* grid) : QWidget(parent), m_grid(grid) {
    setObjectName(QStringLiteral("StatusBar1"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    // Only the middle panel has a stretch factor, so it takes the spare width.
    const int widths[] = {120, 400, 120};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setMinimumWidth(widths[i]);
        layout->addWidget(m_panels[i], i == 1 ? 1 : 0);
    }
    m_panels[2]->setObjectName(QStringLiteral("lbSum"));
    connectGuarded(grid, &DataGrid::selectionChanged, this, [this] { update(); });
    connectGuarded(grid, &DataGrid::currentRowChanged, this, [this] { update(); });
    // Without a selection the sum is the current cell's, which follows the current column too.
    if (QItemSelectionModel* selection = grid->view()->selectionModel())
        connectGuarded(selection, &QItemSelectionModel::currentChanged, this, [this] { update(); });
}

QString SelectionSumBar::sumText() const {
    return m_panels[2]->text();
}

// Hides QWidget::update(): a call here recomputes the sum. A null sum clears the panel, while a
// sum of zero still shows the caption.
void SelectionSumBar::update() {
    Value sum;
    EhGridColumnSum(m_grid, false, sum);
    m_panels[2]->setText(sum.isNull()
                             ? QString()
                             : QStringLiteral("Сумма: ") +
                                   DisplayFormat::formatFloat(sum.toDouble(), DisplayFormat::MoneyShape));
}

#include "moc_SelectionSumBar.cpp"
