#pragma once

#include "catalogs/admin/model/GroupModel.h"
#include "catalogs/base/TCatalogFrame.h"

class TUsersFrame;

/// The user groups above a splitter and the users of the current group below it.
class TGroupsFrame : public TCatalogFrame {
    Q_OBJECT
public:
    explicit TGroupsFrame(QWidget* parent = nullptr);
    ~TGroupsFrame() override;

    void Init();
    /// The users list follows the current group.
    void ShowGroupUsers();
    void AddExecute() override;
    void EditExecute() override;
    void DelExecute() override;

protected:
    void currentRowChanged() override;

private:
    QSplitter* Splitter1 = nullptr;
    TUsersFrame* UsersFrame1 = nullptr;

    QString m_splitterKey;
    GroupModel m_model;
};
