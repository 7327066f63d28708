#pragma once

#include "catalogs/places/TGroupedListFrame.h"

class TfMNGroup;

/// The manufactures of a business beside the manufacture group tree.
class TManufactFrame : public TGroupedListFrame {
    Q_OBJECT
public:
    explicit TManufactFrame(QWidget* parent = nullptr);

protected:
    bool openDetails(ravel::Value& id, bool adding, const ravel::Value& group) override;
    bool locateAfterCancelledEdit() const override { return true; }
    /// A double click on the frame's own free area edits the current manufacture.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void filterChanged() override;

private:
    TfMNGroup* fMNGroup1 = nullptr;
};
