#pragma once

#include "costing/invreports/model/InvLossModel.h"

#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;

/// "Отчет по убыточным заказам": the film and cliché losses of the orders of a period and their total. A
/// view over InvLossModel; a top-level window that deletes itself on closing.
class TInvRep : public QWidget {
    Q_OBJECT
public:
    explicit TInvRep(QWidget* parent = nullptr);

    /// Sums the losses of the chosen days into the three edits; they keep their values when it fails.
    void calculate();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QPushButton* btnCalc = nullptr;
    QLineEdit* edV1 = nullptr;
    QLineEdit* edV2 = nullptr;
    QLineEdit* edSSS = nullptr;
    QPushButton* btnClose = nullptr;
    InvLossModel m_model;
};

/// Checks right 1001, then opens a new report and sums the last 30 days.
void ShowInvRep();
