/*
 * Sets up the common place form for a warehouse through its data-set and field names, and makes
 * requiredColor red.
 */
#include "catalogs/TWareHouseDetailForm.h"

TWareHouseDetailForm::TWareHouseDetailForm(QWidget* parent)
    : TPlaceDetailForm(parent, {QStringLiteral("dsGetWareHouse"), QStringLiteral("id_Business"),
                                QStringLiteral("id_Warehouse_Group"), QStringLiteral("dsWHGroup"),
                                QStringLiteral("WH_Edit")}) {
    requiredColor = QColor(Qt::red);
}
