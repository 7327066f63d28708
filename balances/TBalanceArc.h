#pragma once

#include <QWidget>

class TfBalanceArc;

/// "Архив закрытия балансов": one child window of the main window around TfBalanceArc.
class TBalanceArc : public QWidget {
    Q_OBJECT
public:
    explicit TBalanceArc(QWidget* parent = nullptr);
    ~TBalanceArc() override;
    static TBalanceArc* instance();
    void Init() {}
    TfBalanceArc& frame() const { return *fBalanceArc; }

private:
    TfBalanceArc* fBalanceArc = nullptr;
};

/// Shows the archive of closings, the open one when there is one.
void ShowBalanceArc();
