#pragma once

#include "catalogs/wares/WareFinderBase.h"

/// The ware finder embedded in other frames: hidden at first, closed by its "Х" button.
class TfWareFinder : public WareFinderBase {
    Q_OBJECT
public:
    explicit TfWareFinder(QWidget* parent = nullptr);
    ~TfWareFinder() override;

    /// What "Х" does; hides the frame unless a host replaces it.
    std::function<void()> onClose;

private:
    QPushButton* btnClose = nullptr;
};

void InitWareFinder(TfWareFinder& finder, const ravel::Value& category, const ravel::Value& business,
                    WareChosen callback);
