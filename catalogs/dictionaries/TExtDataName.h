#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

/// "Дополнительный параметр": the name of an extra-data parameter, shown or not, passed on or not.
class TExtDataName : public QDialog {
    Q_OBJECT
public:
    explicit TExtDataName(QWidget* parent = nullptr);

    QLineEdit* NameEdit = nullptr;
    QCheckBox* cbVisible = nullptr;
    QCheckBox* cbNeedSend = nullptr;

    /// An empty name (blanks are a name) keeps the dialog open with the message.
    void accept() override;
};
