#pragma once

#include "autoposting/ApPickerDialog.h"

class TfCnstItem;

/// "Выбор параметра": the constants of a business to pick one from; its tool bar still edits them.
class TCnstItemSelector : public ApPickerDialog {
    Q_OBJECT
public:
    explicit TCnstItemSelector(QWidget* parent);

    TfCnstItem& frame() const { return *fCnstItem; }

private:
    TfCnstItem* fCnstItem = nullptr;
};

/// Shows the picker for the business on the constant id; on OK id, name and value become the chosen
/// constant's and the answer is true.
bool SelectCnstItem(qint64 business, qint64& id, QString& name, double& value);
