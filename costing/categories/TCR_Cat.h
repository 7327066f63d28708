#pragma once

#include "costing/categories/model/CRepCatModel.h"

#include <QDialog>

class QLineEdit;
namespace ravel {
class DataGrid;
}

/// "Раздел": a category of the first version's report, its name and the values of "Среднемес. затрата".
class TCR_Cat : public QDialog {
    Q_OBJECT
public:
    explicit TCR_Cat(QWidget* parent = nullptr);
    CRepCatModel& model() { return m_model; }
    void LoadCat(qint64 category);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onOk();
    /// A new value row (at the current row for Insert, else at the end), its cell opened for typing.
    void newValue(bool atCurrent);

    CRepCatModel m_model;
    QLineEdit* DBEdit1 = nullptr;
    ravel::DataGrid* DBGrid1 = nullptr;
};

/// The modal category editor: -1 creates a category; true when saved, category then holding its id.
bool EditCRepCat(qint64& category, qint64 report);
