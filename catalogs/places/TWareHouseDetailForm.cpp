/*
 * Ties the shared place detail form to the warehouse kind and changes only its required-field
 * colour.
 */
#include "catalogs/places/TWareHouseDetailForm.h"

TWareHouseDetailForm::TWareHouseDetailForm(QWidget* parent)
    : TPlaceDetailForm(parent, PlaceKind::wareHouses()) {
    requiredColor = QColor(Qt::red);
}

#include "moc_TWareHouseDetailForm.cpp"
