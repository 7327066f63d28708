#pragma once

#include "catalogs/places/TPlaceDetailForm.h"

/// The warehouse detail form; it paints empty required fields red.
class TWareHouseDetailForm : public TPlaceDetailForm {
    Q_OBJECT
public:
    explicit TWareHouseDetailForm(QWidget* parent = nullptr);
};
