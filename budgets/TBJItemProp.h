#pragma once

#include "budgets/model/BJItemModel.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

/// The line dialog: the section, name or object, opening amount, plan, correction and the two flags of a
/// budget line. A view over BJItemModel; a refused save keeps the dialog open with the reason.
class TBJItemProp : public QDialog {
    Q_OBJECT
public:
    explicit TBJItemProp(QWidget* parent = nullptr);

    BJItemModel& model() { return m_model; }
    void Setup(qint64 id, const ravel::Value& business, int kind, qint64 section, bool side);
    /// The right "OK" needs in the budget's business, known after Setup.
    int requiredRight() const { return m_required; }

private:
    void chooseSection();
    void chooseObject();
    void confirm();
    /// Reads the amount boxes into the model; false (the box focused) when one holds no number.
    bool readAmounts();

    QLineEdit* DBEdit5 = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QLabel* lbMain = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QToolButton* BitBtn2 = nullptr;
    QLineEdit* DBEdit2 = nullptr;
    QLineEdit* DBEdit3 = nullptr;
    QLineEdit* DBEdit4 = nullptr;
    QCheckBox* DBCheckBox1 = nullptr;
    QCheckBox* DBCheckBox2 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    BJItemModel m_model;
    int m_required = 0;
};

/// Checks the right the line needs and edits it (id -1: a new line of kind 2 item, 3 account, 4
/// counterparty in section on side); true when saved, with its id in id.
bool EditBJItem(qint64& id, const ravel::Value& business, int kind, qint64 section, bool side);
