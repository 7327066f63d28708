#pragma once

#include <QDialog>

class QPushButton;
class TfNewObj;

/// "Визирование объектов": the approval frame above the "Сохранить и обновить" button.
class TNewObj : public QDialog {
    Q_OBJECT
public:
    explicit TNewObj(QWidget* parent = nullptr);

    /// Reads the objects awaiting approval afresh.
    void Refresh();

private:
    TfNewObj* fNewObj1 = nullptr;
    QPushButton* btnSave = nullptr;
};
