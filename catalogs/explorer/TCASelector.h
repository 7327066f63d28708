#pragma once

#include "core/model/TSelectedObj.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TfCaNavigator;

/// "Выбор контрагента": the counterparty navigator with OK enabled while its list holds a row.
class TCASelector : public QDialog {
    Q_OBJECT
public:
    explicit TCASelector(QWidget* parent = nullptr);
    ~TCASelector() override;

    /// The navigator on the preselected counterparty, else on the business's counterparties (Null: every
    /// business of the user).
    void start(const ravel::Value& preselected, const ravel::Value& disabled, const ravel::Value& bsn,
               int funcNumber);
    /// The chosen counterparty and its business written into obj.
    void takeChoice(TSelectedObj& obj) const;
    /// A row change of the counterparty list.
    void listChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lbCA = nullptr;
    QLabel* Label2 = nullptr;
    TfCaNavigator* fCaNavigator1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
