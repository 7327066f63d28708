#pragma once

#include "catalogs/wares/WareFinderBase.h"

/// "Поиск товаров": the finder as a window of its own; one for the whole application (FindWare).
class TWareFinder : public WareFinderBase {
    Q_OBJECT
public:
    explicit TWareFinder(QWidget* parent = nullptr);
    ~TWareFinder() override;

    bool FCloseAfterChoice = false;

    static TWareFinder* instance();

protected:
    void chosen() override;
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* btnClose = nullptr;
    bool m_placed = false;
};
