/*
 * Adds no behaviour to TPlaceDetailForm; the constructor only supplies the names that adapt it to
 * manufactures.
 */
#include "catalogs/TManufactDetailForm.h"

TManufactDetailForm::TManufactDetailForm(QWidget* parent)
    : TPlaceDetailForm(parent, {QStringLiteral("dsGetManufact"), QStringLiteral("Id_Business"),
                                QStringLiteral("id_Manufact_Group"), QStringLiteral("dsMNGroup"),
                                QStringLiteral("MN_Edit")}) {}
