#pragma once

#include "catalogs/admin/model/UserModel.h"
#include "catalogs/base/TDetailForm.h"

#include <QVector>

class QCheckBox;
class QLineEdit;
class TListPair;
namespace ravel {
class OptionalDateEdit;
}

/// A user: names, passport, login and password, contacts, flags and groups. The password edit of a stored
/// user shows a filler, and a password is sent only when one was typed; the administrator box shows for the
/// administrator only. OK on a user left as loaded writes nothing.
class TUserDetailsForm : public TDetailForm {
    Q_OBJECT
public:
    explicit TUserDetailsForm(QWidget* parent = nullptr);

    /// What goes to the server as the password: empty (keep the stored one) until the user types one.
    QString FPassword;

    void LoadData() override;
    /// Whether OK has anything to write: a new user, a typed password, or a value or group changed.
    bool Changed() const;
    /// The key combination the form does not show: the administrator box, for whoever the server lets set it.
    void ShowAdminBox();

protected:
    bool SaveData() override;

private:
    QLineEdit *LastNameEdit, *FirstNameEdit, *MiddleNameEdit, *LoginEdit, *PasswordEdit;
    QLineEdit *PspSeriesEdit, *pspNumberEdit, *pspPlaceEdit, *pspAddrEdit;
    QLineEdit *AddrRealEdit, *PhonesEdit, *EmailsEdit, *OrgPostEdit;
    ravel::OptionalDateEdit* pspDate = nullptr;
    QCheckBox *cbisPPP, *cbid_UADM, *DisabledCheckBox, *cbisRelp;
    TListPair* groups = nullptr;

    /// The user's values as the form shows them, in the order the save sends them, and the groups' text.
    QVector<ravel::Value> shownValues() const;

    UserModel m_model;
    QVector<ravel::Value> m_loaded;
    bool m_fillerShown = false;
    bool m_passwordEdited = false;
};

/// Ten characters that stand in the password edit for a stored password.
inline const QString PasswordFiller = QStringLiteral("**********");
inline const QString TxtPspDateLabel = QStringLiteral("Дата выдачи:");
