#pragma once

#include "autoposting/model/ApnListModel.h"

#include <QDialog>

class QLineEdit;

/// "Начисление": the name of an accrual group and the day of the month it falls due.
class TAPNProp : public QDialog {
    Q_OBJECT
public:
    TAPNProp(QWidget* parent, const ravel::Value& id, qint64 business);

    /// The group's id after a save (the new one for a new group).
    const ravel::Value& id() const { return m_id; }
    void accept() override;

private:
    QLineEdit* edName = nullptr;
    QLineEdit* edDayNum = nullptr;
    ApnListModel m_model;
    ravel::Value m_id;
    qint64 m_business;
};

/// The group dialog; true on OK, with id the stored group's.
bool EditAPNProp(ravel::Value& id, qint64 business);
