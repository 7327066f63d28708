#pragma once

#include "catalogs/TPlaceDetailForm.h"

/// The manufacture (workshop) detail form.
class TManufactDetailForm : public TPlaceDetailForm {
    Q_OBJECT
public:
    explicit TManufactDetailForm(QWidget* parent = nullptr);
};
