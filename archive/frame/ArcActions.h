#pragma once

#include "archive/model/ArcActionRules.h"
#include "archive/model/ArcActionsModel.h"
#include "core/Openers.h"

#include <QObject>

class QAction;
class QMenu;
class TfArc;
namespace ravel {
class DataGrid;
class FlowToolBar;
} // namespace ravel

/// The archive frame's actions on operations: their menus, enabled states, questions, progress window and
/// refreshes around ArcActionsModel. Owned by the frame.
class ArcActions : public QObject {
    Q_OBJECT
public:
    /// grid: the frame's, whose rows the moving of operations takes.
    ArcActions(TfArc& frame, ravel::DataGrid& grid);

    /// Puts the actions into the frame's grid menu before its rates submenu, and makes the visa button of
    /// its bar drop down the two visas.
    void buildMenus(QMenu& gridMenu, QMenu& rates, ravel::FlowToolBar& toolBar);
    ArcActionsModel& model() { return m_model; }
    /// The enabled states of the governed actions for the current row and the selection.
    void updateStates();

    // The actions, also for hosts and tests that run them without a menu.
    void visaOne();
    void visaSelected();
    void unvisaOne();
    void unvisaSelected();
    void deleteSelected();
    void setError(bool mark);
    /// Assigns the user (Null: releases) as the checker; "Ошибка!" when the server refused any.
    void setChecker(const ravel::Value& user);
    void pickChecker();
    void setKoeffSelected(int value);
    void moveOperations();

private:
    void connectActions();
    int currentRow() const;
    qint64 currentId() const;
    bool currentMirr() const;
    int currentKind() const;
    QVector<int> selectedRows() const;
    void refresh();
    /// The document of the current operation through its opener; the frame hears of its save.
    void openDocument(Opener<Openers::DocOpener> Openers::*opener);
    void openRow(bool readOnly, bool correction, bool copy, bool deleteRequest, bool reservation,
                 bool autoViza);

    TfArc& m_frame;
    ravel::DataGrid& m_grid;
    ArcActionsModel m_model;
    struct DocumentAction {
        QAction* action;
        Opener<Openers::DocOpener> Openers::*opener;
        ArcAction rule;
    };
    QVector<DocumentAction> m_documents;
    QAction* m_docList = nullptr; // "Список документов по операции"
};
