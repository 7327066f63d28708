#pragma once

#include "operations/model/OperMeasureModel.h"

#include <QDialog>

class QPushButton;
namespace ravel {
class DataGrid;
}

/// "Выбор единицы измерения": the measures of a ware; a double click chooses.
class TOperMesSelector : public QDialog {
    Q_OBJECT
public:
    explicit TOperMesSelector(QWidget* parent = nullptr);

    OperMeasureModel& model() { return m_model; }

private:
    OperMeasureModel m_model;
    ravel::DataGrid* grid;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnClear; // hidden
};
