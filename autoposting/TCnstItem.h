#pragma once

#include <QWidget>

class BusinessWindowState;
class TfBsnSelector;
class TfCnstItem;

/// "Параметры": the constants of the business chosen on top; one child window of the main window.
class TCnstItem : public QWidget {
    Q_OBJECT
public:
    explicit TCnstItem(QWidget* parent = nullptr);
    ~TCnstItem() override;
    static TCnstItem* instance();

    TfCnstItem& frame() const { return *fCnstItem; }

private:
    TfBsnSelector* fBsnSelector1 = nullptr;
    TfCnstItem* fCnstItem = nullptr;
    BusinessWindowState* m_state = nullptr;
};

/// Shows the constants window, the open one when there is one.
void ShowCnstItem();
