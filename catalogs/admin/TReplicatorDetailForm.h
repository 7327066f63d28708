#pragma once

#include "catalogs/admin/model/ReplicatorModel.h"
#include "catalogs/base/TDetailForm.h"

class QCheckBox;
class QLineEdit;
class TListPair;

/// A replicator: names, login and password, cleaning period, blocked mark and the businesses it receives.
/// The stored password never reaches the client: an existing replicator shows a filler, and a password is
/// sent only when the user typed one.
class TReplicatorDetailForm : public TDetailForm {
    Q_OBJECT
public:
    explicit TReplicatorDetailForm(QWidget* parent = nullptr);

    /// What goes to the server as the password: empty (keep the stored one) until the user types one.
    QString FPassword;

    void LoadData() override;

protected:
    bool SaveData() override;

private:
    QLineEdit *NameEdit, *ShortNameEdit, *LoginEdit, *PasswordEdit, *DelPeriodEdit;
    QCheckBox* DisabledCheckBox = nullptr;
    TListPair* businesses = nullptr;

    ReplicatorModel m_model;
};
