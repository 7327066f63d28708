#pragma once

#include "platform/data/Value.h"

#include <QDialog>

class QPushButton;
class TfWareProp;

/// The ware dialog around TfWareProp; OK stays open until the input passes its checks.
class TWareProp : public QDialog {
    Q_OBJECT
public:
    explicit TWareProp(QWidget* parent = nullptr);

    TfWareProp* fWareProp1 = nullptr;
    QPushButton* btnCode = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void Initialize(const ravel::Value& category, qint64 id, qint64 business);
    void accept() override;
};
