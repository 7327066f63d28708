#pragma once

#include <QVector>
#include <QWidget>

struct OperPropRow;
namespace ravel {
class StringGrid;
}

/// The property list of an operation as a two-column grid; a line of an object awaiting approval is bold
/// and red.
class TfOperOldData : public QWidget {
    Q_OBJECT
public:
    explicit TfOperOldData(QWidget* parent = nullptr);

    /// Rebuilds the grid: the title row, then the lines in order.
    void setRows(const QVector<OperPropRow>& rows);
    ravel::StringGrid* grid() const { return m_grid; }

private:
    ravel::StringGrid* m_grid;
};
