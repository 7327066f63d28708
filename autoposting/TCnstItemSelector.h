#pragma once

#include <QDialog>

class QPushButton;
class TfCnstItem;

/// "Выбор параметра": the constants of a business to pick one from; its tool bar still edits them.
class TCnstItemSelector : public QDialog {
    Q_OBJECT
public:
    explicit TCnstItemSelector(QWidget* parent);

    TfCnstItem& frame() const { return *fCnstItem; }
    void updateOk();

private:
    TfCnstItem* fCnstItem = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

/// Shows the picker for the business on the constant id; on OK id, name and value become the chosen
/// constant's and the answer is true.
bool SelectCnstItem(qint64 business, qint64& id, QString& name, double& value);
