#pragma once

#include <QDialog>

class QPushButton;
class TfCAGroupList;

/// "Выбор категории": the counterparty group tree with OK enabled while a node is selected.
class TCAGroupSelect : public QDialog {
    Q_OBJECT
public:
    explicit TCAGroupSelect(QWidget* parent = nullptr);

    TfCAGroupList* fCAGroupList1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void selectionChanged();
};
