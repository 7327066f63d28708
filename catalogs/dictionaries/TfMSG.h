#pragma once

#include "catalogs/dictionaries/model/MsgModel.h"
#include "platform/data/Value.h"
#include "platform/ui/WindowMessage.h"

#include <QWidget>

class QAction;
class QDateEdit;
class QMenu;
class QToolBar;
class QToolButton;

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// The internal messages of a period, filtered by read, author and closed; unread ones in bold.
class TfMSG : public ravel::WindowMessageTarget<QWidget> {
    Q_OBJECT
public:
    explicit TfMSG(QWidget* parent = nullptr);
    ~TfMSG() override;

    /// The messages the list shows.
    ravel::ClientDataSet& messages() const { return *cdsMSG; }
    /// The list's commands and its filter menus' items, each named as its object.
    struct Actions {
        QAction* aNew = nullptr;
        QAction* aEdit = nullptr;
        QAction* aDel = nullptr;
        QAction* aRefresh = nullptr;
        QAction* aWasRead = nullptr;
        QAction* miNotRead = nullptr;
        QAction* miRead = nullptr;
        QAction* miAll_Read = nullptr;
        QAction* miSelf = nullptr;
        QAction* miAllUser = nullptr;
        QAction* miClosed = nullptr;
        QAction* miNonClised = nullptr;
        QAction* miAll_Closed = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    /// Reloads keeping the message id (-1: the current one), else the same row number or the last row.
    void Refresh(const ravel::Value& keepId = -1);
    void NewExecute();
    void EditExecute();
    void WasReadExecute();
    /// The key combination the window does not show: the responder's actions.
    void ShowResponderFunctions();
    /// The registry owner name: the class of the window holding the frame.
    void LoadState();

protected:
    void windowMessage(ravel::WindowMessage& message) override;

private:
    ravel::ClientDataSet* cdsMSG = nullptr;
    ravel::DataGrid* grid = nullptr;
    QToolBar* ToolBar = nullptr;
    QDateEdit* DateFrom = nullptr;
    QDateEdit* DateTo = nullptr;
    QToolButton *btnRead, *btnAuthor, *btnClosed;
    QMenu *pmRead, *pmAuthor, *pmClosed;

    void updateActions();
    void updateCaptions();
    QString ownerKey() const;

    MsgModel m_model;
    QString m_key;
    QString m_filterKey;
    Actions m_actions;
};
