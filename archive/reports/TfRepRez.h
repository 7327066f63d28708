#pragma once

#include "archive/model/RepRezModel.h"
#include "core/Openers.h"
#include "platform/ui/WindowMessage.h"

#include <QWidget>
#include <functional>

class QAction;
class QToolBar;
struct TOperParamz;
namespace ravel {
class DataGrid;
}

/// The reservation lines in a read-only grid, with the actions that open, copy, ship and delete the
/// reservation of the current row in the ware editor; the editor's saved and deleted messages reload it.
class TfRepRez : public ravel::WindowMessageTarget<QWidget> {
    Q_OBJECT
public:
    /// shippedTitle: the caption of the shipped column ("Выписано" here, "Отгружено" in the window).
    /// The grid's layout is kept under the class of the form the frame is made in.
    explicit TfRepRez(const QString& shippedTitle, QWidget* parent = nullptr);
    ~TfRepRez() override;

    RepRezModel& model() { return m_model; }

    /// The frame's commands, each named as its object.
    struct Actions {
        QAction* aProperty = nullptr;
        QAction* aCopy = nullptr;
        QAction* aSend = nullptr;
        QAction* aDelete = nullptr;
        QAction* aRefreshe = nullptr;
        QAction* aExit = nullptr;
        QAction* aGreedToExcel = nullptr;
    };
    const Actions& actions() const { return m_actions; }
    void LoadReserves(const TParamz201& filter);
    /// What "Обновить" and the editor's messages run; the frame's own reload unless the window sets another.
    std::function<void()> onRefresh;
    /// The reservation of the current row opened in the ware editor with the mode the action sets.
    void openCurrent(const std::function<void(TOperParamz&)>& mode);
    /// Enables the actions for the current row.
    void updateActions();

protected:
    void windowMessage(ravel::WindowMessage& message) override;

private:
    QAction* addAction(QAction* Actions::*member, const char* name, const QString& caption);
    void run(const std::function<void()>& body);
    /// The document of the current reservation through its opener; the frame hears of its save.
    void openDocument(Opener<Openers::DocOpener> Openers::*opener);

    Actions m_actions;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QToolBar* toolBar = nullptr;
    QString m_layoutKey;
    QVector<QPair<QAction*, Opener<Openers::DocOpener> Openers::*>> m_documents;
    QAction* m_docList = nullptr; // "Список документов по операции"
    RepRezModel m_model;
};
