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

    void Initialize(qint64 id, qint64 business, const ravel::Value& parent);
    void accept() override;
    /// Stores the category the dialog was accepted with; false after a refusal or failure.
    bool Save();
    /// The category's id, the new one after a save.
    ravel::Value GetID() const;

private:
    TfWareCtgProp* fWareCtgProp1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
