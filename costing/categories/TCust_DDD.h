#pragma once

#include "costing/categories/CRepWindow.h"

/// The cost-category report, first version: the payments of each category with their dollar figures.
class TCust_DDD : public CRepWindow {
    Q_OBJECT
public:
    TCust_DDD();

protected:
    bool editCategory(qint64 category, qint64 parent) override;
};

/// Opens a new window of the report; it is read on "Перечитать".
void ShowCust_DDD(qint64 report);
