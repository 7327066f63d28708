#pragma once

#include "filter/UFObjectChoice.h"
#include "platform/data/Value.h"
#include "platform/ui/WindowMessage.h"

#include <QWidget>
#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QToolBar;
class UFFilterList;

namespace ravel {
class DataGrid;
class ServerConnection;
} // namespace ravel

/// The filter window's notice to the list that opened it: a filter was saved (wParam its id, lParam 0).
inline constexpr int WM_FLT_SAVED = 3380;

/// The saved universal filters of the user: the list, its name filter, and the commands that open, copy and
/// delete them.
class TfFltList : public ravel::WindowMessageTarget<QWidget> {
    Q_OBJECT

public:
    explicit TfFltList(QWidget* parent = nullptr);
    ~TfFltList() override;

    void LoadFltList(ravel::ServerConnection& connection, const ravel::Value& userId,
                     TSelectObjectEvent selectObject);
    /// Reads the list again at the filter (the first row when it is not listed).
    void Reload(qint64 id);

    UFFilterList* list() const { return m_list.get(); }
    const TSelectObjectEvent& selectObject() const { return m_selectObject; }

    struct Actions {
        QAction* aAdd = nullptr;
        QAction* aEdit = nullptr;
        QAction* aDel = nullptr;
        QAction* aCopy = nullptr;
        QAction* aRefresh = nullptr;
    };
    const Actions& actions() const { return m_actions; }

protected:
    void windowMessage(ravel::WindowMessage& message) override;

private:
    void updateActions();
    void deleteFilter();
    /// Opens the universal filter window on the filter (-1 for a new one; copy saves it as a new filter),
    /// which notifies this frame (WM_FLT_SAVED) after each save.
    void openFilterWindow(qint64 filterId, bool copy);
    /// Where the grid's columns and sort are kept: per program, owner window and frame.
    QString layoutKey() const;

    QToolBar* ToolBar1 = nullptr;
    QLineEdit* FilterEdit = nullptr;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QMenu* PopupMenu = nullptr;
    Actions m_actions;
    std::unique_ptr<UFFilterList> m_list;
    TSelectObjectEvent m_selectObject;
    QString m_layoutKey;
};
