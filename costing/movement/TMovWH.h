#pragma once

#include "core/model/TParamBlnc.h"
#include "costing/movement/MovWindow.h"
#include "costing/movement/model/MovWHModel.h"

class QLineEdit;
class QToolButton;
class TfMov_Goods;

/// "Движение товаров/услуг": the goods movement of one warehouse over a period under a warehouse chooser;
/// a thin window over MovWHModel and its movement frame.
class TMovWH : public MovWindow {
    Q_OBJECT
public:
    explicit TMovWH(QWidget* parent = nullptr);

    /// Takes the opener's record: the warehouse (or the user's single one), its names and business, and
    /// sets the frame up when the warehouse differs from the one it shows.
    void SetParams(const TParamBlnc& params, bool showEmpty);
    const MovWHModel& model() const { return m_model; }
    TfMov_Goods& frame() { return *fMov_Goods1; }

    /// The warehouse chooser; replaceable (tests).
    using WarehouseChooser = ObjectChooser;
    static WarehouseChooser& warehouseChooser();

private:
    void chooseWarehouse();
    void showAdvanced();

    MovWHModel m_model;
    QLineEdit* edWH = nullptr;
    QToolButton* btnWH = nullptr;
    TfMov_Goods* fMov_Goods1 = nullptr;
};

/// Checks right 2010, opens a new one-warehouse window for the record and shows it.
void ShowMovWH(const TParamBlnc& params, bool showEmpty);
