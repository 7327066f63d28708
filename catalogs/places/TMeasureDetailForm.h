#pragma once

#include "catalogs/base/TDetailForm.h"
#include "catalogs/places/model/MeasureModel.h"

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QToolButton;

/// The measure detail dialog: name and short name are shown; the coefficient, base measure, disabled flag,
/// business and classification code are kept hidden and sent back as they were.
class TMeasureDetailForm : public TDetailForm {
    Q_OBJECT
public:
    explicit TMeasureDetailForm(QWidget* parent = nullptr);

    /// Null for none.
    ravel::Value baseMeasure;
    /// Shows the base measure's name.
    void setBaseName(const QString& name);

    void LoadData() override;

protected:
    bool SaveData() override;

private:
    QLineEdit* NameEdit = nullptr;
    QLineEdit* ShortNameEdit = nullptr;
    QDoubleSpinBox* KoefEdit = nullptr;
    QLineEdit* BaseEdit = nullptr;
    QToolButton* BaseButton = nullptr;
    QCheckBox* DisabledCheckBox = nullptr;
    QLineEdit* OKEIEdit = nullptr;
    QWidget* hiddenPanel = nullptr;

    MeasureModel m_model;
};
