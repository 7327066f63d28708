#pragma once

#include "catalogs/admin/model/UserModel.h"
#include "catalogs/base/TCatalogForm.h"
#include "catalogs/base/TCatalogFrame.h"

/// The calculated text of the administrator column.
inline const QString AdminText = QStringLiteral("id_UADM_Text");

/// The users, or the users of one group; the administrator column only for the administrator.
class TUsersFrame : public TCatalogFrame {
    Q_OBJECT
public:
    explicit TUsersFrame(QWidget* parent = nullptr);

    /// Group 0 or more lists that group's users when "CallType" is 2.
    void Init(int group);
    void AddExecute() override;
    void EditExecute() override;
    void DelExecute() override;
    QString filterField() const override { return QStringLiteral("LastName"); }

private:
    UserModel m_model;
};

/// The users window: picks a user's id and full name.
class TUsersPickForm : public TCatalogForm {
    Q_OBJECT
public:
    explicit TUsersPickForm(QWidget* parent);
    QString pickedName() const override;
};
