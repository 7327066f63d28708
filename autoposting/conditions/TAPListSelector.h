#pragma once

#include "autoposting/ApPickerDialog.h"
#include "platform/data/Value.h"

class TfAPList;

/// "Выбор условия": the conditions of a business to pick one from; its tool bar still edits them.
class TAPListSelector : public ApPickerDialog {
    Q_OBJECT
public:
    explicit TAPListSelector(QWidget* parent);

    TfAPList& frame() const { return *fAPList; }

private:
    TfAPList* fAPList = nullptr;
};

/// Shows the picker for the business on the condition id (Null: none); on OK id and name become the chosen
/// condition's and the answer is true. An empty list confirms nothing.
bool SelectAPCond(ravel::Value& id, QString& name, qint64 business);
