#pragma once

#include "operations/model/OperBudgetLinesModel.h"

#include <QWidget>

class QAction;
class QToolBar;
namespace ravel {
class DataGrid;
}

/// The budget lines of an operation inside the finance, offset and rate-difference editors: per budget the
/// item the operation counts for and the flag that keeps it out of the budget. The lines and their rules
/// are the model's; the item is chosen in the budget tree (the "Статья" column's button: the action
/// aChooseItem, also a double click on that column).
class TfBJByOper : public QWidget {
    Q_OBJECT
public:
    explicit TfBJByOper(QWidget* parent = nullptr);
    ~TfBJByOper() override;

    OperBudgetLinesModel& model() { return m_model; }

    void Load(qint64 oper, qint64 business, qint64 oldOper);
    bool Save(qint64 oper) { return m_model.Save(oper); }
    int PostAndGetChanges() { return m_model.PostAndGetChanges(); }
    void MarkAllNotUse() { m_model.MarkAllNotUse(); }
    /// The budget tree of the current line's budget; its answer goes into the line.
    void ChooseItem();

private:
    QToolBar* ToolBar1 = nullptr;
    QAction* aChooseItem = nullptr;
    ravel::DataGrid* grdBJ = nullptr;

    void updateActions();
    QString layoutKey() const;
    OperBudgetLinesModel m_model;
};
