#pragma once

#include "archive/exchange/model/OperExpModel.h"
#include "core/settings/KeptPlacement.h"

#include <QWidget>
#include <functional>

class QAbstractItemDelegate;
class QAction;
class QLabel;
class QToolBar;
namespace ravel {
class DataGrid;
}

/// "Экспорт операций": the export list built from archive rows, with the operations opened, dropped and
/// saved into an export file. A top-level window of its own, freed when closed; its grid layout is read
/// when it is made, its placement when first shown, and both are kept when it goes.
class TOperExp : public QWidget {
    Q_OBJECT
public:
    explicit TOperExp(QWidget* parent = nullptr);
    ~TOperExp() override;

    OperExpModel& model() { return m_model; }

    /// The window's commands, each named as its object.
    struct Actions {
        QAction* aEdit = nullptr;
        QAction* aDelete = nullptr;
        QAction* aSave = nullptr;
        QAction* aExit = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    /// Adds the source's rows (all when rows is empty) and shows the exported business's extra fields.
    void AddRows(const ravel::ClientDataSet& src, const QVector<int>& rows);
    /// "Сохранить"; an empty path asks for the file.
    void SaveClick(const QString& path = QString());
    /// "Удалить": the selected rows, or the current one, after a question.
    void DeleteClick();
    /// "Редактировать": the current row's operation, read-only, in its editor.
    void EditClick();
    void updateActions();
    /// Draws the rows with the delegate make builds over the window's grid (the archive's row look).
    void setRowDelegate(const std::function<QAbstractItemDelegate*(ravel::DataGrid& grid)>& make);

private:
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QLabel* StatusBar1 = nullptr;
    QLabel* StatusBar2 = nullptr;
    Actions m_actions;

    void setupColumns();
    QString layoutKey() const;

    OperExpModel m_model;
    // The placement's key is the window's name directly after "\2", not a key below it.
    KeptPlacement m_placement{this, placementKey()};
    static QString placementKey();
};

/// Opens a new export window over the rows of an archive grid's dataset (all rows when rows is empty).
TOperExp* ShowOperExp(const ravel::ClientDataSet& src, const QVector<int>& rows);
