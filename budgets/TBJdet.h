#pragma once

#include "budgets/model/BJDetModel.h"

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
    ravel::ClientDataSet& rows() { return m_model.rows(); }
    ravel::ClientDataSet& orderCosts() { return m_model.orderCosts(); }
    void LoadBudgetCell(const BJDetRequest& request, const ravel::Value& business);
    /// The operations behind a section's costs of a production order ("dsInvCalc"): the order's number, the
    /// business whose extra data the columns show, the section as the mode.
    void LoadOrderCosts(const QString& orderNumber, qint64 business, int mode);

private:
    TfArcLite* fArcLite1 = nullptr;
    QPushButton* btnClose = nullptr;
    BJDetModel m_model;
};

/// Opens a window over the cell; a loading error frees it and reaches the caller.
TBJdet* ShowBJdet(const BJDetRequest& request, const ravel::Value& business);
/// Opens a window over a production order's costs of a section; a loading error frees it and reaches the
/// caller.
TBJdet* ShowBJdetForInv(const QString& caption, const QString& orderNumber, qint64 business, int mode);
