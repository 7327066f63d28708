#pragma once

#include <QWidget>

class BusinessWindowState;
class TfAPNList;
class TfBsnSelector;

/// "Начисление процентов": the accrual groups of the business chosen on top; one child window.
class TAPNList : public QWidget {
    Q_OBJECT
public:
    explicit TAPNList(QWidget* parent = nullptr);
    ~TAPNList() override;
    static TAPNList* instance();

    TfAPNList& frame() const { return *fAPNList1; }

private:
    TfBsnSelector* fBsnSelector1 = nullptr;
    TfAPNList* fAPNList1 = nullptr;
    BusinessWindowState* m_state = nullptr;
};

/// Shows the accrual window, the open one when there is one.
void ShowAPNList();
