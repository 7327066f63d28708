#pragma once

#include "archive/model/RepRezModel.h"
#include "core/settings/KeptPlacement.h"
#include "platform/data/Value.h"

#include <QWidget>

class QLineEdit;
class TfRepRez;

/// "Резервы товара": the reservations of one ware in one warehouse that are not yet fully shipped. Its
/// placement is read when first shown and kept when it goes.
class TRepRez : public QWidget {
    Q_OBJECT
public:
    explicit TRepRez(QWidget* parent = nullptr);

    KeptPlacement placement{this, KeptPlacement::UnderClassName{QString()}};

    /// Shows the ware's name and loads its reservations.
    void load(qint64 ware, const ravel::Value& warehouse);
    /// The reservations the window lists.
    RepRezModel& model();

private:
    QLineEdit* edGoods = nullptr;
    TfRepRez* fRepRez = nullptr;
};

/// Opens a window of the ware's reservations in the warehouse; a failed load leaves no window.
void ShowRepRez(qint64 ware, const ravel::Value& warehouse);
