#pragma once

#include <QDialog>
#include <initializer_list>

class QCheckBox;
class QFormLayout;
class QLineEdit;

/// The group name dialog of the warehouse, manufacture and counterparty group trees, and the base of the
/// account group's, which adds its parent.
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

protected:
    /// The dialog's rows: the name's is row 0, the flag's and the buttons' follow it.
    QFormLayout* form = nullptr;
    /// A row's controls inserted after the name's take their place after it in the tab order.
    void tabAfterName(std::initializer_list<QWidget*> controls);

private:
    QLineEdit* Edit1 = nullptr; // "Название"
    QCheckBox* cbShowInRoot = nullptr;
};

/// True on OK with the name and the flag written back.
bool InputGroupName(const QString& caption, QString& name, bool& showInRoot);

inline const QString TxtNoGroupName = QStringLiteral("Не введено название");
inline const QString CapShowInRoot = QStringLiteral("Отображать в первом уровне баланса");
