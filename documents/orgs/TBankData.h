#pragma once

#include "core/settings/KeptPlacement.h"
#include "documents/orgs/model/OrgEntries.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

/// "Банковские реквизиты": one bank account of an organisation. BIK takes digits alone.
class TBankData : public QDialog {
    Q_OBJECT
public:
    explicit TBankData(QWidget* parent = nullptr);
    void setEntry(const BankEntry& entry);
    BankEntry entry() const;

private:
    QLineEdit* edBank = nullptr;
    QLineEdit* edBIK = nullptr;
    QLineEdit* edAcc = nullptr;
    QLineEdit* edCorrAcc = nullptr;
    QCheckBox* cbDefault = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    KeptPlacement m_placement;
};

/// True on OK, entry then holding the four texts and the flag as entered.
bool ShowBankData(QWidget* owner, BankEntry& entry);
