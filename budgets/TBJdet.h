#pragma once

#include "budgets/model/BJTreeModel.h"
#include "platform/data/ClientDataSet.h"

#include <QWidget>

class QPushButton;
class TfArcLite;

/// The operations behind one cell of a budget tree, in the light archive frame with the payment and offset
/// columns summed. Top-level and non-modal; several can be open.
class TBJdet : public QWidget {
    Q_OBJECT
public:
    explicit TBJdet(QWidget* parent = nullptr);
    ~TBJdet() override;

    TfArcLite& frame() const { return *fArcLite1; }
    ravel::ClientDataSet& rows() { return cdsBJDet; }
    void LoadBudgetCell(const BJDetRequest& request, const ravel::Value& business);

private:
    TfArcLite* fArcLite1 = nullptr;
    QPushButton* btnClose = nullptr;
    ravel::ClientDataSet cdsBJDet;
};

/// Opens a window over the cell; a loading error frees it and reaches the caller.
TBJdet* ShowBJdet(const BJDetRequest& request, const ravel::Value& business);
