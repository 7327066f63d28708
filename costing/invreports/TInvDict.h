#pragma once

#include "costing/invreports/model/InvDictModel.h"

#include <QDialog>
#include <QVector>

namespace ravel {
class NumberSpinBox;
}
class QPushButton;

/// "Справочник": the eight tariffs of the costing for one business, written together on OK.
class TInvDict : public QDialog {
    Q_OBJECT
public:
    explicit TInvDict(QWidget* parent = nullptr);

    /// Reads the tariffs of the business into the edits.
    void load(qint64 business);

private:
    void onOk();

    QVector<ravel::NumberSpinBox*> m_edits; // in the order of InvDictModel::tariffs()
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    InvDictModel m_model;
};

/// Checks right 1001, then edits the tariffs of the business; true when OK wrote them.
bool ShowInvDict(qint64 business);
