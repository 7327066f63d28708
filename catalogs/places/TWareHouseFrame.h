#pragma once

#include "catalogs/places/TGroupedListFrame.h"

class TfWHGroup;

/// The warehouses of a business beside the warehouse group tree.
class TWareHouseFrame : public TGroupedListFrame {
    Q_OBJECT
public:
    explicit TWareHouseFrame(QWidget* parent = nullptr);

    void WHMowExecute();

protected:
    bool openDetails(ravel::Value& id, bool adding, const ravel::Value& group) override;
    bool locateAfterCancelledEdit() const override { return true; }
    void updateActions() override;

private:
    TfWHGroup* fWHGroup1 = nullptr;
    QAction* aWHMow = nullptr; // "Движение по складу"
};
