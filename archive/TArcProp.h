#pragma once

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;
class QToolButton;
namespace ravel {
class DataGrid;
class NumberSpinBox;
}

/// "Настройка списка операций": which columns of a grid show, in which order, and how many leading ones
/// stay frozen. Works on a list of the grid's columns; the grid changes only on OK.
class TArcProp : public QDialog {
    Q_OBJECT
public:
    explicit TArcProp(QWidget* parent = nullptr);
    ~TArcProp() override;

    /// Fills the list from the grid's columns in their display order.
    void LoadColumns(ravel::DataGrid& grid);
    /// Puts the list into the grid: order, visibility, then the frozen count (clamped at 0); answers it.
    int ApplyToGrid(ravel::DataGrid& grid) const;
    /// The layout the archive window keeps for the business (its own keys), into the list only.
    void LoadArchiveLayout(const QString& layoutKey, const QString& menuKey);
    void UpdateMoveButtons();
    void moveSelected(int step);
    int frozenCount() const;
    void setFrozenCount(int count);
    /// "Как в архиве" and the panel of the frozen count, shown or hidden.
    void setLoadButtonVisible(bool visible);
    void setFrozenPanelVisible(bool visible);

private:
    QListWidget* ListBox1 = nullptr;
    ravel::NumberSpinBox* spFrozen = nullptr;
    QToolButton* sbtTop = nullptr;
    QToolButton* sbtDown = nullptr;
    QPushButton* btnLoad = nullptr;
    QWidget* Panel3 = nullptr;
    QCheckBox* cbShowExt = nullptr;

    void refreshBold();
};

/// Runs the dialog over the grid; true on OK (the grid and frozen count then changed). The extra-columns
/// flag passes through unchanged.
bool ShowArcGridSettings(ravel::DataGrid& grid, int& frozenCount, bool& extColumns, const QString& caption,
                         bool showLoadButton, bool showFrozenPanel);
