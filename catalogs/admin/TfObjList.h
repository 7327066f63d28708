#pragma once

#include "catalogs/admin/model/ObjListModel.h"

#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// A list of catalog objects and groups of several kinds that a report is limited to; the host reads the
/// ids back per kind. The list can be kept per window and business in the per-user store. The rows and
/// their rules are the model's; the frame runs the choosers, asks before deleting and keeps the grid.
class TfObjList : public QWidget {
    Q_OBJECT
public:
    explicit TfObjList(QWidget* parent = nullptr);
    ~TfObjList() override;

    /// The list's commands, each named as its object.
    struct Actions {
        QAction* aEdit = nullptr;
        QAction* aDel = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    void Init(quint16 kinds, const ravel::Value& bsn, int maxCount, bool saveInRegistry);
    void RestoreList();
    void SaveList();
    void AddObject(int kind, const ravel::Value& id);
    void FillFromParamBlnc(const TParamBlnc& params);
    /// The ids of one kind, "7,12,30" in list order; Null when none.
    void GetIDList(int kind, ravel::Value& list) const;
    int Count() const;
    bool Contains(int kind, const ravel::Value& id);

    /// Adds an object of the kind through its chooser (what an add menu item does).
    void AddByChooser(int kind);
    /// Chooses the current row's object again (a double click on a row).
    void EditCurrent();
    void DelExecute();
    /// Puts the focus on the list's rows, where a host asks the user to fill the list.
    void focusList();
    /// Only shows the list: no tool bar, no pop-up menu, and a double click chooses nothing.
    void setViewOnly();

    const ObjListModel& model() const { return m_model; }
    /// The rows for a host or test that positions them.
    ObjListModel& model() { return m_model; }
    quint16 kinds() const { return m_model.kinds(); }
    const ravel::Value& business() const { return m_model.business(); }
    int maxCount() const { return m_model.maxCount(); }

    /// A chooser of a kind: id in (Null or the current), id and name out; false on cancel.
    using ChooserFn = std::function<bool(int kind, const ravel::Value& bsn, ravel::Value& id, QString& name)>;
    /// The choosers of the kinds; replaceable (tests).
    static ChooserFn& chooser();
    /// The kind's caption in the add menu, empty for a kind not offered.
    static QString KindName(int kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolBar* ToolBar = nullptr;
    QToolButton* RxSpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    ravel::DataGrid* RxDBGrid1 = nullptr;

    void updateState();
    bool hasOwnerForm() const;
    QString layoutKey() const;
    QString listKey() const;

    ObjListModel m_model;
    bool m_viewOnly = false;
    Actions m_actions;
};
