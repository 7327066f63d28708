#pragma once

#include "documents/orgs/model/DocOrgListModel.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
namespace ravel {
class DataGrid;
}

/// The document organisations of a business: add, edit and delete through the editor, a name filter and a
/// sortable list. The reference-data window and the organisation selector host it.
class TfDocOrg : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aAdd = nullptr;
        QAction* aEdit = nullptr;
        QAction* aDel = nullptr;
        QAction* aRefresh = nullptr;
    };

    /// ownerClass names the hosting window's class: the list's layout is kept under it.
    TfDocOrg(QWidget* parent, const QString& ownerClass);
    ~TfDocOrg() override;

    const Actions& actions() const { return m_actions; }
    DocOrgListModel& model() { return m_model; }

    /// Keeps the business and reads its organisations; "Добавить" only for a business above 0.
    void LoadDocOrgList(qint64 business);
    /// A double click on a row picks it (picked()) instead of editing it.
    void setPicking(bool on) { m_picking = on; }

Q_SIGNALS:
    /// The list's rows or current row changed: hosts enable their own commands.
    void listChanged();
    void picked();

private:
    void DataSource1DataChange();
    void add();
    void edit();
    void remove();
    void refreshTo(qint64 id);

    QLineEdit* FilterEdit = nullptr;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QMenu* pmList = nullptr;
    Actions m_actions;
    DocOrgListModel m_model;
    QString m_layoutKey;
    bool m_picking = false;
};
