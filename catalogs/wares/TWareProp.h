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

    void Initialize(const ravel::Value& category, qint64 id, qint64 business);
    void accept() override;
    /// Escape, "Отмена" or the close box: with something typed, asks whether to save it first.
    void reject() override;
    /// Stores the ware the dialog was accepted with; false after a failure, with nothing stored.
    bool Save();
    /// The ware's id, the new one after a save.
    ravel::Value GetID() const;

private:
    TfWareProp* fWareProp1 = nullptr;
    QPushButton* btnCode = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
