#pragma once

#include "platform/data/Value.h"

#include <QVector>
#include <QWidget>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// The accounts, account groups, counterparties and counterparty groups a user group is permitted in one
/// business: a short list of objects of a few kinds, each added through its chooser or by id with its name
/// read from the server, and removed after a question.
class TPermitObjList : public QWidget {
    Q_OBJECT
public:
    explicit TPermitObjList(QWidget* parent = nullptr);
    ~TPermitObjList() override;

    QToolBar* ToolBar = nullptr;
    QToolButton* btnAdd = nullptr;
    QMenu* addMenu = nullptr;
    QAction* aDel = nullptr;
    ravel::DataGrid* grid = nullptr;
    /// "ID", "Name", "IDType", "TypeName".
    ravel::ClientDataSet* mtList = nullptr;

    /// Empties the list and allows the kinds (2, 10, 5, 6...) in business bsn, at most maxCount rows (-1: no
    /// limit).
    void Init(const QVector<int>& kinds, const ravel::Value& bsn, int maxCount);
    /// Adds one object with its name asked from the server; nothing for a listed object, an unknown kind or
    /// an empty name.
    void AddObject(int kind, qint64 id);
    bool Contains(int kind, qint64 id) const;
    int Count() const;
    /// The (kind, id) of every row in list order.
    QVector<QPair<int, qint64>> Objects() const;
    /// A read-only list shows its objects only.
    void setEditable(bool editable);
    /// Deletes the current row after the question.
    void DelExecute();
    /// The menu item of a kind: chooses an object of that kind and adds it.
    void ChooseAndAdd(int kind);

Q_SIGNALS:
    void changed();

private:
    void appendRow(int kind, qint64 id, const QString& name);
    void updateActions();

    QVector<int> m_kinds;
    ravel::Value m_bsn = -1;
    int m_maxCount = -1;
};

/// The kinds of the permits: account, account group, counterparty, counterparty group.
inline constexpr int KindAcc = 2;
inline constexpr int KindAccGroup = 10;
inline constexpr int KindCA = 5;
inline constexpr int KindCAGroup = 6;

/// The permit field naming an object of a kind ("id_Acc", "id_Acc_Group", "id_ContrAgent", "id_CAGroup").
QString PermitField(int kind);
/// The kind a permit row names: the last non-Null of account, account group, counterparty, counterparty
/// group; 0 for none.
int PermitKind(const ravel::ClientDataSet& permits);
/// Opens "dsPermitGetList" of the group in the business and adds every object it names to its list.
void LoadPermits(ravel::ClientDataSet& permits, int group, const ravel::Value& business, TPermitObjList* acc,
                 TPermitObjList* ca);
/// Opens "dsGroupRights" of the group in the business: has 1 the held functions, 0 the others.
void OpenGroupRights(ravel::ClientDataSet& rights, int group, const ravel::Value& business, int has);
