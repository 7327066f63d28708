#pragma once

#include "catalogs/base/TFrmuInputQuery_Grp.h"
#include "catalogs/base/model/GroupTreeModel.h"
#include "platform/data/Value.h"

class QLineEdit;
class QToolButton;

/// The account group dialog: name, parent group (chosen in the group chooser) and the balance flag.
class TAccGrp : public TFrmuInputQuery_Grp {
    Q_OBJECT
public:
    explicit TAccGrp(QWidget* parent = nullptr);

    ravel::Value parentGroup;
    int business = 0;
    int excludedGroup = 0;

    /// Shows the parent's name when the business has a group of that id.
    void showParent();
    /// "...": the parent from the group chooser.
    void Button1Click();

private:
    QLineEdit* Edit2 = nullptr; // "Родительская группа", read only
    QToolButton* Button1 = nullptr;
    GroupTreeModel m_groups;
};

/// True on OK with name, flag and parent written back (the parent when above 0, else -1 for a base group).
bool InputAccGroup(int excludedGroup, const QString& caption, int business, QString& name, bool& showInRoot,
                   ravel::Value& parentGroup);
