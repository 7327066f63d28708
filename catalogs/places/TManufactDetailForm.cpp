/*
 * Fixes the general place detail form to the manufacture kind.
 */
#include "catalogs/places/TManufactDetailForm.h"

TManufactDetailForm::TManufactDetailForm(QWidget* parent)
    : TPlaceDetailForm(parent, PlaceKind::manufactures()) {}

#include "moc_TManufactDetailForm.cpp"
