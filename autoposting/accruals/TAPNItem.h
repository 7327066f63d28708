#pragma once

#include "autoposting/model/ApnListModel.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

/// "Начисление": one accrual line, a fixed sum in a currency or a percentage, on an account.
class TAPNItem : public QDialog {
    Q_OBJECT
public:
    /// copy: shows the line's values and saves them as a new line.
    TAPNItem(QWidget* parent, const ravel::Value& id, const ravel::Value& group, qint64 business, bool copy);

    const ravel::Value& id() const { return m_line.id; }
    void accept() override;
    /// "..." of the account: the universal selector, accounts of the business only.
    void chooseAccount();

private:
    void kindChanged();
    void readControls();

    QComboBox* cbGroup = nullptr;
    QLineEdit* edAcc = nullptr;
    QToolButton* btnAcc = nullptr;
    QComboBox* cbKind = nullptr;
    QLineEdit* edSumm = nullptr;
    QComboBox* cbCurrency = nullptr;
    QLineEdit* edPrc = nullptr;
    QLabel* lbSumm = nullptr;
    QLabel* lbCurrency = nullptr;
    QLabel* lbPrc = nullptr;
    ApnListModel m_model;
    ApnLine m_line;
    qint64 m_business;
};

/// The line dialog; true on OK, with id the stored line's.
bool EditAPNItem(ravel::Value& id, const ravel::Value& group, qint64 business, bool copy);
