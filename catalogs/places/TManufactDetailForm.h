#pragma once

#include "catalogs/places/TPlaceDetailForm.h"

/// The manufacture (workshop) detail form.
class TManufactDetailForm : public TPlaceDetailForm {
    Q_OBJECT
public:
    explicit TManufactDetailForm(QWidget* parent = nullptr);
};
