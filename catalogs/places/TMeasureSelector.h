#pragma once

#include "catalogs/places/model/MeasureModel.h"
#include "platform/data/Value.h"

#include <QDialog>

class QPushButton;

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// "Выбор единицы измерения": the measures of one business, with adding and editing.
class TMeasureSelector : public QDialog {
    Q_OBJECT
public:
    explicit TMeasureSelector(QWidget* parent = nullptr);

    /// The measures offered, positioned on the picked one.
    ravel::ClientDataSet& measures() const { return *cdsMeasureGetList; }

    void Init(int business, const ravel::Value& id);
    ravel::Value pickedId() const;
    QString pickedName() const;
    void AddClick();
    void EditClick();

private:
    ravel::ClientDataSet* cdsMeasureGetList = nullptr;
    ravel::DataGrid* grid = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void reload(const ravel::Value& id);
    void updateButtons();
    MeasureModel m_model;
    int m_business = 0;
};

inline const QString CapMeasureSelector = QStringLiteral("Выбор единицы измерения");
