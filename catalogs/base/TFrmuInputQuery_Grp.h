#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

/// The group name dialog of the warehouse, manufacture and counterparty group trees.
class TFrmuInputQuery_Grp : public QDialog {
    Q_OBJECT
public:
    explicit TFrmuInputQuery_Grp(QWidget* parent = nullptr);

    /// Fills the name (which takes the focus) and the flag.
    void setGroup(const QString& name, bool showInRoot);
    QString name() const;
    bool showInRoot() const;

    /// OK with an empty name keeps the dialog open.
    void accept() override;

private:
    QLineEdit* Edit1 = nullptr;
    QCheckBox* cbShowInRoot = nullptr;
};

/// True on OK with the name and the flag written back.
bool InputGroupName(const QString& caption, QString& name, bool& showInRoot);
