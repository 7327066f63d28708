#pragma once

#include "catalogs/admin/model/BusinessModel.h"
#include "catalogs/base/TDetailForm.h"

class QComboBox;
class QLineEdit;

/// A business: its names and code, and for a new one its currency; a new business gets the dollar and the
/// euro. The whole save is one server transaction, so a failed step leaves no currency without a business.
class TBusinessDetailForm : public TDetailForm {
    Q_OBJECT
public:
    explicit TBusinessDetailForm(QWidget* parent = nullptr);

    void LoadData() override;
    bool CheckData();

protected:
    bool SaveData() override;

private:
    QLineEdit* NameEdit = nullptr;
    QLineEdit* ShortNameEdit = nullptr;
    QLineEdit* NumEdit = nullptr;
    QComboBox* cbCrn = nullptr;

    BusinessRecord shown() const;

    BusinessModel m_model;
};
