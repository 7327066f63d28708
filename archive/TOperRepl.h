#pragma once

#include "archive/model/OperReplModel.h"
#include "platform/data/Value.h"

#include <QDialog>

class QPushButton;
namespace ravel {
class DataGrid;
class OptionalDateEdit;
}

/// "Перенос операций": moves the operations chosen in an archive grid to another date, all or none.
class TOperRepl : public QDialog {
    Q_OBJECT
public:
    explicit TOperRepl(ravel::DataGrid& grid, QWidget* parent = nullptr);

    /// The chosen date; invalid while the field is empty.
    QDate chosenDate() const;
    /// The move: asks, moves, and closes with OK when every operation moved; the grid's selection is then
    /// cleared. A refusal leaves the dialog open and the selection as it was.
    void btnOpenDayClick();

private:
    /// The grid's current row (0-based), -1 without one.
    int currentRow() const;

    ravel::OptionalDateEdit* DateEdit1 = nullptr;
    QPushButton* btnOpenDay = nullptr;
    QPushButton* btnCloseDay = nullptr;

    ravel::DataGrid& m_grid;
    OperReplModel m_model;
};

/// Shows the dialog over the grid's rows; true when every operation moved. The business is not used.
bool ShowOperRepl(const ravel::Value& business, ravel::DataGrid& grid);
