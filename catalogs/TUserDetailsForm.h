#pragma once

#include "catalogs/TDetailForm.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class TListPair;

/// A user: names, passport, login and password, contacts, flags and groups. The password edit starts empty
/// and a password is sent only when one was typed; the administrator box shows for the administrator only.
class TUserDetailsForm : public TDetailForm {
    Q_OBJECT
public:
    explicit TUserDetailsForm(QWidget* parent = nullptr);

    QLineEdit *LastNameEdit, *FirstNameEdit, *MiddleNameEdit, *LoginEdit, *PasswordEdit;
    QLineEdit *PspSeriesEdit, *pspNumberEdit, *pspPlaceEdit, *pspAddrEdit;
    QLineEdit *AddrRealEdit, *PhonesEdit, *EmailsEdit, *OrgPostEdit;
    QDateEdit* pspDate = nullptr;
    QCheckBox *cbisPPP, *cbid_UADM, *DisabledCheckBox, *cbisRelp;
    TListPair* groups = nullptr;
    /// What goes to the server as the password: empty (keep the stored one) until the user types one.
    QString FPassword;
    bool pspDateSet = false;

    void LoadData() override;
    /// The key combination the form does not show: the administrator box, for whoever the server lets set it.
    void ShowAdminBox();

protected:
    bool SaveData() override;
};
