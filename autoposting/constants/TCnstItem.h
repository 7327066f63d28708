#pragma once

#include "autoposting/ApBusinessWindow.h"

class TfCnstItem;

/// "Параметры": the constants of the business chosen on top; one child window of the main window.
class TCnstItem : public ApBusinessWindow {
    Q_OBJECT
public:
    explicit TCnstItem(QWidget* parent = nullptr);
    ~TCnstItem() override;
    static TCnstItem* instance();

    TfCnstItem& frame() const { return *fCnstItem; }

private:
    TfCnstItem* fCnstItem = nullptr;
};

/// Shows the constants window, the open one when there is one.
void ShowCnstItem();
