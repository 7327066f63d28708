#pragma once

#include "platform/data/Value.h"

#include <QDialog>

class QPushButton;
class TfWareCtgProp;

/// "Категория": the category dialog around TfWareCtgProp.
class TWareCtgProp : public QDialog {
    Q_OBJECT
public:
    explicit TWareCtgProp(QWidget* parent = nullptr);

    TfWareCtgProp* fWareCtgProp1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void Initialize(qint64 id, qint64 business, const ravel::Value& parent);
    void accept() override;
};
