#pragma once

#include "costing/orders/model/InvDetModel.h"

#include <QWidget>

class QPushButton;
class TfArcLite;

/// "Детализация себестоимости": the operations behind an order's costs in the light archive frame, with
/// the quantity and sum the costing counts. Top-level and non-modal; every call opens another.
class TInvDet : public QWidget {
    Q_OBJECT
public:
    explicit TInvDet(QWidget* parent = nullptr);
    ~TInvDet() override;

    TfArcLite& frame() const { return *fArcLite1; }
    InvDetModel& model() { return m_model; }
    void LoadDetail(qint64 orderId, qint64 manufact, const QString& caption);

private:
    TfArcLite* fArcLite1 = nullptr;
    QPushButton* btnClose = nullptr;
    InvDetModel m_model;
};

/// Opens the window over the order's operations of the manufacture; a failure frees it and reaches the
/// caller.
TInvDet* ShowInvDet(qint64 orderId, qint64 manufact, const QString& caption);
