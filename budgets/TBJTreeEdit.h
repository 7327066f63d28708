#pragma once

#include "budgets/model/BJPropModel.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
namespace ravel {
class OptionalDateEdit;
}

/// "Бюджет": a budget's name and period. A view over BJPropModel; a refused save keeps the dialog open
/// with the reason.
class TBJTreeEdit : public QDialog {
    Q_OBJECT
public:
    explicit TBJTreeEdit(QWidget* parent = nullptr);
    ~TBJTreeEdit() override;

    BJPropModel& model() { return m_model; }
    void Setup(qint64 id, const ravel::Value& business, bool copy);

private:
    void confirm();

    QLineEdit* edName = nullptr;
    ravel::OptionalDateEdit* dtDFrom = nullptr;
    ravel::OptionalDateEdit* dtDTo = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    BJPropModel m_model;
};

/// Checks right 100 (a new budget) or 102 and edits the budget (id -1: a new one; copy: a new one filled
/// from id); true when saved, with the saved budget's id in id.
bool EditBJProps(QWidget* owner, qint64& id, const ravel::Value& business, bool copy);
