#pragma once

#include "catalogs/base/TDetailForm.h"
#include "catalogs/places/PlaceFlagBoxes.h"
#include "catalogs/places/model/AccDetailModel.h"

class QLineEdit;
class QToolButton;

/// The account detail form: name, bank details, business, group (from the group chooser) and flags; saved
/// through "Acc_Edit".
class TAccDetailsForm : public TDetailForm {
    Q_OBJECT
public:
    explicit TAccDetailsForm(QWidget* parent = nullptr);

    /// The opener's group for a new account, the record's group once loaded.
    ravel::Value group;

    void LoadData() override;
    /// "...": the group from the group chooser.
    void GroupButtonClick();

protected:
    bool SaveData() override;

private:
    QLineEdit* NameEdit = nullptr;
    QLineEdit* BankEdit = nullptr;
    QLineEdit* PrsnAccNameEdit = nullptr;
    QLineEdit* CorrAccNameEdit = nullptr;
    QLineEdit* INNEdit = nullptr;
    QLineEdit* BIKEdit = nullptr;
    QLineEdit* GroupEdit = nullptr;
    QToolButton* GroupButton = nullptr;
    PlaceFlagBoxes flags;

    AccDetailModel m_model;
};
