#pragma once

#include "filter/UFObjectChoice.h"
#include "filter/model/UFConditionEdit.h"
#include "platform/data/Value.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSplitter;
class QTableWidget;
class QTimeEdit;
class QToolBar;
class QToolButton;
class TTaskMasterClass;
class TUFDBObj;
class TUFTree;

namespace ravel {
class ServerConnection;
}

/// The conditions of one filter task: the universe's tree on the left, from which conditions are added,
/// the current condition's kind and values, and the list of conditions. It edits its own copy of the task's
/// conditions (`model()`).
class TUFFrame : public QWidget {
    Q_OBJECT

public:
    explicit TUFFrame(QWidget* parent = nullptr);
    ~TUFFrame() override;

    /// Loads the universe into the tree and the frame's task and copies the source's conditions; the filter
    /// server's refusals reach the caller.
    void Init(ravel::ServerConnection& connection, int id_univ, int business, const TTaskMasterClass& source,
              const TSelectObjectEvent& onSelectObject);
    /// Reloads the extra-data names and rebuilds the tree when the business is another one or forced.
    void SetBusiness(int business, bool force);
    /// Makes a condition current (-1: none) and builds its editors.
    void SelectCondition(int index);
    /// False, with the first incomplete condition made current, when a condition lacks its code or a value.
    bool CheckComplete();

    UFConditionEdit& model() { return *m_model; }
    const UFConditionEdit& model() const { return *m_model; }

    struct Actions {
        QAction* aAdd = nullptr;
        QAction* aDel = nullptr;
        QAction* aClear = nullptr;
        QAction* aUp = nullptr;
        QAction* aDown = nullptr;
        QAction* aListEdit = nullptr;
        QAction* aListAdd = nullptr;
        QAction* aListDel = nullptr;
    };
    const Actions& actions() const { return m_actions; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Runs a command of the user's; a refusal of the filter server is shown, and what was stored stays.
    void guarded(const std::function<void()>& command);
    void buildEditors();
    void freeEditors();
    QWidget* makeValueEditor(UFValueEditor kind, int which);
    void buildValueList();
    void layoutEditors();
    void onTypeChanged();
    void onValueChanged(int which);
    void addCondition();
    void deleteCondition();
    void clearConditions();
    void moveCondition(bool up);
    void chooseObjectValue();
    bool chooseObject(qint64& id, QString& name);
    void editListEntry(bool adding);
    void deleteListEntry();
    void listChanged();
    void fillGrid();
    void repaintRow(int row);
    void updateActions();
    void treeActivated();

    TUFTree* UFTree1 = nullptr;
    QWidget* panLeft = nullptr;
    QSplitter* m_split = nullptr;
    QGroupBox* CondBox = nullptr;
    QLabel* lblKind = nullptr;
    QComboBox* TypeCondBox = nullptr;
    QLabel* ParLabel1 = nullptr;
    QLabel* ParLabel2 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QGroupBox* ListBox = nullptr;
    QTableWidget* CondGrid = nullptr;

    // The current condition's editors, made for it.
    QWidget* m_editor1 = nullptr;
    QDateEdit* dtPar1 = nullptr;
    QCheckBox* chTime1 = nullptr;
    QTimeEdit* tmPar1 = nullptr;
    QWidget* m_editor2 = nullptr;
    QDateEdit* dtPar2 = nullptr;
    QCheckBox* chTime2 = nullptr;
    QTimeEdit* tmPar2 = nullptr;
    QLineEdit* edObject = nullptr;
    QWidget* panList = nullptr;
    QListWidget* lbList = nullptr;
    QMenu* ListMenu = nullptr;
    QVector<UFListEntry> m_entries;

    Actions m_actions;
    std::unique_ptr<UFConditionEdit> m_model;
    ravel::ServerConnection* m_connection = nullptr;
    TSelectObjectEvent m_onSelectObject;
    int m_business = 0;
    bool m_building = false;
};
