#pragma once

#include <QWidget>

class QLabel;

namespace ravel {
class DataGrid;
} // namespace ravel

/// The status bar of the run windows: three panels, the third showing "Сумма: " and the sum of the grid's
/// selected numeric cells, empty when none is selected.
class SelectionSumBar : public QWidget {
    Q_OBJECT
public:
    SelectionSumBar(QWidget* parent, ravel::DataGrid* grid);

    QString sumText() const;

private:
    void update();

    ravel::DataGrid* m_grid;
    QLabel* m_panels[3] = {nullptr, nullptr, nullptr};
};
