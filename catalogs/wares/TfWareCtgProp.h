#pragma once

#include "catalogs/wares/model/WareCtgPropModel.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

/// The category's properties: a view over WareCtgPropModel (parent, name without "/", short name; saved in
/// one server transaction).
class TfWareCtgProp : public QWidget {
    Q_OBJECT
public:
    explicit TfWareCtgProp(QWidget* parent = nullptr);

    WareCtgPropModel& model() { return m_model; }

    void Init(qint64 id, qint64 business, const ravel::Value& parent);
    bool ConfirmChanges();
    bool Save();
    ravel::Value GetID() const { return m_model.id(); }
    void btnParentClick();
    /// The name as typed.
    QString categoryName() const;
    void focusName();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WareCtgPropModel m_model;
    ravel::ClientDataSet& cdsCtgGoodsProp = m_model.cdsCtgGoodsProp;
    void writeControls();

    QLineEdit* edParent = nullptr;
    QPushButton* btnParent = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edShortName = nullptr;
    QCheckBox* chDisabled = nullptr;
};
