#pragma once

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

    QLabel* lbCA = nullptr;
    QLabel* Label2 = nullptr;
    TfCaNavigator* fCaNavigator1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    /// A row change of the counterparty list.
    void listChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
