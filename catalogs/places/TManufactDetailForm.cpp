#include "catalogs/places/TManufactDetailForm.h"

#include "common/Names.h"

namespace names = ravel::names;

TManufactDetailForm::TManufactDetailForm(QWidget* parent)
    : TPlaceDetailForm(parent, {names::provider::dsGetManufact, QStringLiteral("Id_Business"),
                                QStringLiteral("id_Manufact_Group"), names::provider::dsMNGroup,
                                names::method::MN_Edit}) {}
