#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace ravel {
class StringGrid;
}

/// "Настройка колонок": which columns of a report grid are shown, one check box per column from column 1.
/// Its placement is kept under RegKeyPath() + "\TCardProp".
class TCardProp : public QDialog {
    Q_OBJECT
public:
    explicit TCardProp(QWidget* parent = nullptr);
    ~TCardProp() override;

    /// A column's item: the texts of its header cells joined with "/", each taken from the cell where its
    /// merge starts only.
    static QString columnText(const ravel::StringGrid& grid, int col);

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend bool ShowCardProp(ravel::StringGrid& grid, const QString& caption);

    QListWidget* clbCols = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    bool m_placed = false;
};

/// Ticks the columns wider than one pixel; on OK a ticked column one pixel wide gets 64 pixels and an
/// unticked one is narrowed to one pixel. True when the user pressed OK.
bool ShowCardProp(ravel::StringGrid& grid, const QString& caption);
