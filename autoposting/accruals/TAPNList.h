#pragma once

#include "autoposting/ApBusinessWindow.h"

class TfAPNList;

/// "Начисление процентов": the accrual groups of the business chosen on top; one child window.
class TAPNList : public ApBusinessWindow {
    Q_OBJECT
public:
    explicit TAPNList(QWidget* parent = nullptr);
    ~TAPNList() override;
    static TAPNList* instance();

    TfAPNList& frame() const { return *fAPNList1; }

private:
    TfAPNList* fAPNList1 = nullptr;
};

/// Shows the accrual window, the open one when there is one.
void ShowAPNList();
