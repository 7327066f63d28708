#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

/// "Дополнительный параметр": the name of an extra-data parameter, shown or not, passed on or not.
class TExtDataName : public QDialog {
    Q_OBJECT
public:
    explicit TExtDataName(QWidget* parent = nullptr);

    /// The name, whether it is shown and whether it is passed on.
    void setValues(const QString& name, bool visible, bool passedOn);
    void values(QString& name, bool& visible, bool& passedOn) const;

    /// An empty name (blanks are a name) keeps the dialog open with the message.
    void accept() override;

private:
    QLineEdit* NameEdit = nullptr;
    QCheckBox* cbVisible = nullptr;
    QCheckBox* cbNeedSend = nullptr;
};
