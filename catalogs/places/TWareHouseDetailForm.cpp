#include "catalogs/places/TWareHouseDetailForm.h"

#include "common/Names.h"

namespace names = ravel::names;

TWareHouseDetailForm::TWareHouseDetailForm(QWidget* parent)
    : TPlaceDetailForm(parent, {names::provider::dsGetWareHouse, QStringLiteral("id_Business"),
                                QStringLiteral("id_Warehouse_Group"), names::provider::dsWHGroup,
                                names::method::WH_Edit}) {
    requiredColor = QColor(Qt::red);
}
