#pragma once

#include "catalogs/places/TGroupedListFrame.h"

class TfAccGroup;

/// The money accounts of a business beside the account group tree.
class TAccsFrame : public TGroupedListFrame {
    Q_OBJECT
public:
    explicit TAccsFrame(QWidget* parent = nullptr);

    void A2Execute();

protected:
    bool openDetails(ravel::Value& id, bool adding, const ravel::Value& group) override;
    void checkAdd(const ravel::Value& group) override;
    void updateActions() override;

private:
    TfAccGroup* fAccGroup1 = nullptr;
    QAction* aA2 = nullptr; // "Карточка счета"
};
