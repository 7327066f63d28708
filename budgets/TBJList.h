#pragma once

#include "budgets/model/BJListModel.h"

#include <QWidget>

class QAction;
class QDateEdit;
class QLineEdit;
class QMenu;
class QSplitter;
class TfBJTree;
class TfBsnSelector;
namespace ravel {
class DataGrid;
}

/// "Бюджеты": the budgets of a business whose period touches the chosen days, with the tree of the current
/// one below. A view over BJListModel; one child window of the main window.
class TBJList : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aAdd = nullptr;
        QAction* aEdit = nullptr;
        QAction* aCopy = nullptr;
        QAction* aRefresh = nullptr;
        QAction* aDelete = nullptr;
        QAction* aWriteOff = nullptr;
        QAction* aUndoWriteOff = nullptr;
    };

    explicit TBJList(QWidget* parent = nullptr);
    ~TBJList() override;
    static TBJList* instance();

    const Actions& actions() const { return m_actions; }
    BJListModel& model() { return m_model; }
    TfBJTree& tree() const { return *fBJTree1; }
    TfBsnSelector& businessSelector() const { return *fBsnSelector1; }

    void InitDates();
    /// Reloads the list and goes to the budget (-1: the current one).
    void Reload(qint64 budget);

private:
    void currentChanged();
    void add();
    void edit();
    void copy();
    void remove();
    void setWriteOff(bool on);

    TfBsnSelector* fBsnSelector1 = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QLineEdit* FilterEdit = nullptr;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    TfBJTree* fBJTree1 = nullptr;
    QMenu* pmGrid = nullptr;
    Actions m_actions;
    BJListModel m_model;
    ravel::Value m_business;
    bool m_reloading = false;
};

/// Checks right 110, then opens the budget list or brings it forward.
void ShowBJList();
