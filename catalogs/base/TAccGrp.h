#pragma once

#include "catalogs/base/model/GroupTreeModel.h"
#include "platform/data/Value.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QToolButton;

/// The account group dialog: name, parent group (chosen in the group chooser) and the balance flag.
class TAccGrp : public QDialog {
    Q_OBJECT
public:
    explicit TAccGrp(QWidget* parent = nullptr);

    ravel::Value parentGroup;
    int business = 0;
    int excludedGroup = 0;

    /// Fills the name (which takes the focus) and the flag.
    void setGroup(const QString& name, bool showInRoot);
    QString name() const;
    bool showInRoot() const;

    /// Shows the parent's name when the business has a group of that id.
    void showParent();
    /// "...": the parent from the group chooser.
    void Button1Click();
    /// OK with an empty name keeps the dialog open.
    void accept() override;

private:
    QLineEdit* Edit1 = nullptr; // "Название"
    QLineEdit* Edit2 = nullptr; // "Родительская группа", read only
    QToolButton* Button1 = nullptr;
    QCheckBox* cbShowInRoot = nullptr;
    GroupTreeModel m_groups;
};

/// True on OK with name, flag and parent written back (the parent when above 0, else -1 for a base group).
bool InputAccGroup(int excludedGroup, const QString& caption, int business, QString& name, bool& showInRoot,
                   ravel::Value& parentGroup);

inline const QString TxtNoGroupName = QStringLiteral("Не введено название");
inline const QString CapShowInRoot = QStringLiteral("Отображать в первом уровне баланса");
