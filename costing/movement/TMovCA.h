#pragma once

#include "core/model/TParamBlnc.h"
#include "costing/movement/MovWindow.h"

class QLineEdit;
class QToolButton;
class TfMov_WareUn;

/// "Движение товаров по контрагентам": the movement of wares in the operations with one counterparty,
/// chosen in the window; the list movement frame in its one-counterparty mode.
class TMovCA : public MovWindow {
    Q_OBJECT
public:
    explicit TMovCA(QWidget* parent = nullptr);

    /// The record's counterparty (its name asked of the server) and business; the frame is set up only
    /// when the user chooses a counterparty.
    void SetParams(int kind, const TParamBlnc& params);
    TfMov_WareUn& frame() { return *fMov_WareUn1; }
    const TSelectedObj& selection() const { return m_selection; }

    /// The counterparty chooser; replaceable (tests).
    using CounterpartyChooser = ObjectChooser;
    static CounterpartyChooser& counterpartyChooser();

private:
    void chooseCounterparty();
    void showAdvanced();

    TSelectedObj m_selection;
    bool m_frameSet = false;
    QLineEdit* edCA = nullptr;
    QToolButton* btnCA = nullptr;
    TfMov_WareUn* fMov_WareUn1 = nullptr;
};

/// Checks right 6, opens a new one-counterparty window for the record and shows it.
void ShowMovCA(int kind, const TParamBlnc& params);
