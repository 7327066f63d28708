#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class QToolButton;
class TGridDate;

/// "Настройка": the order and visibility of a report's ordinary columns, moved with the arrow buttons or
/// by dragging, ticked when shown. Its placement is kept under RegKeyPath() + "\ASGProp".
class TASGProp : public QDialog {
    Q_OBJECT
public:
    explicit TASGProp(QWidget* parent = nullptr);
    ~TASGProp() override;

    /// Moves the selected item one place; the moved item stays selected.
    void MoveSelected(int delta);
    void UpdateButtons();

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend bool ShowASGProp(TGridDate* model, const QString& caption);

    QToolButton* sbtTop = nullptr;
    QToolButton* sbtDown = nullptr;
    QPushButton* btnCheckAll = nullptr;
    QPushButton* btnUncheckAll = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    bool m_placed = false;
};

/// Lists the model's columns by number, ticked when visible; on OK they take the list's order as their
/// numbers (from 0) and their ticks as visibility. True when the user pressed OK.
bool ShowASGProp(TGridDate* model, const QString& caption);
