#pragma once

#include "catalogs/explorer/model/NewObjModel.h"
#include "platform/data/Value.h"

#include <QIcon>
#include <QVector>
#include <QWidget>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class TfBsnSelector;
namespace ravel {
class ClientDataSet;
class DataGrid;
class FlowToolBar;
} // namespace ravel

/// The catalog objects awaiting approval in one business: marking and approving them, editing, deleting a
/// new object, or relinking it onto an existing object of the same kind.
class TfNewObj : public QWidget {
    Q_OBJECT
public:
    explicit TfNewObj(QWidget* parent = nullptr);
    ~TfNewObj() override;

    /// The objects awaiting approval, as the grid shows them.
    ravel::ClientDataSet& newObjects() const { return *cdsNewObj; }

    /// The frame's commands, each named as its object.
    struct Actions {
        QAction* aEdit = nullptr;
        QAction* aDel = nullptr;
        QAction* aReLink = nullptr;
        QAction* aRefresh = nullptr;
        QAction* aSave = nullptr;
        QAction* aSelOne = nullptr;
        QAction* aUnSelOne = nullptr;
        QAction* aSelAll = nullptr;
        QAction* aUnSelAll = nullptr;
        QAction* aExit = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    void Refresh();
    void RefreshExecute();
    void SaveExecute();
    void EditExecute();
    void DelExecute();
    void ReLinkExecute();
    /// Inverts the current row's mark.
    void ToggleFlag();
    void SetAllFlags(bool on);
    void FilterEditChange();
    void updateActions();
    /// The window's own captions of the selection commands ("Выбрать"...).
    void useChoiceCaptions();

    /// The icon of ilEM for a kind ("ObjID"), -1 for none.
    static int KindImage(int objId);
    /// The relink kind of the selector for a kind ("ObjID"), 0 when the kind is not relinked.
    static quint8 RelinkKind(int objId);
    /// Opens the editor of a kind; true when it saved. Replaceable (tests).
    using EditorFn = std::function<bool(int objId, const ravel::Value& id, const ravel::Value& bsn)>;
    static EditorFn& editor();
    QVector<QIcon> ilEM;
    QIcon checkedImage; // image 9 of ilMenu

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ravel::ClientDataSet* cdsNewObj = nullptr;
    TfBsnSelector* fBsnSelector1 = nullptr;
    ravel::FlowToolBar* ToolBar1 = nullptr;
    QWidget* FilterPanel = nullptr;
    QLineEdit* FilterEdit = nullptr;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    Actions m_actions;

    QString stateKey() const;
    QString m_layoutKey;
    void locatePair(const ravel::Value& objId, const ravel::Value& id);
    bool m_refreshing = false;
    NewObjModel m_model;
};

inline const QString TxtUpdatingData = QStringLiteral("Обновление данных");
