#pragma once

#include <QWidget>

class QPushButton;
class TfAvg_Goods;
class TfBsnSelector;
class TfObjList;

/// "Средние остатки на складах": the business, the warehouses and wares chosen, and the average stock frame.
class TWHAvg : public QWidget {
    Q_OBJECT
public:
    explicit TWHAvg(QWidget* parent = nullptr);
    ~TWHAvg() override;

    TfAvg_Goods& frame() { return *fAvg_Goods1; }

private:
    void InitObjectLists();
    void showEvent(QShowEvent* e) override;

    TfBsnSelector* fBsnSelector1 = nullptr;
    TfObjList* fObjListWH = nullptr;
    TfObjList* fObjListWare = nullptr;
    TfAvg_Goods* fAvg_Goods1 = nullptr;
    QPushButton* btnClose = nullptr;
    bool m_placed = false;
};

/// Checks right 2010, then opens the window empty.
void ShowWHAvg();
