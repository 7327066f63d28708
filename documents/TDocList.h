#pragma once

#include "core/settings/KeptPlacement.h"
#include "documents/model/DocListModel.h"

#include <QWidget>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSplitter;
class TfBsnSelector;
namespace ravel {
class DataGrid;
}

/// "Документы": the documents of an operation, or of a business over days, by kind and by a text filter;
/// opens a document for editing or read-only and deletes documents. One child window of the main window.
class TDocList : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aEdit = nullptr;
        QAction* aDel = nullptr;
        QAction* aRefresh = nullptr;
        QAction* aSelectAll = nullptr;
        QAction* aPrintDoc = nullptr;
    };

    explicit TDocList(QWidget* parent = nullptr);
    ~TDocList() override;
    static TDocList* instance();

    const Actions& actions() const { return m_actions; }
    DocListModel& model() { return m_model; }
    TfBsnSelector& businessSelector() const { return *fBsnSelector1; }

    /// The operation and business of the list: a business of 0 or more shows the days and the business,
    /// Null or a negative one the operation's documents whatever their dates. Loads every kind.
    void SetParams(const ravel::Value& oper, const ravel::Value& business);
    void LoadList();

private:
    void updateActions();
    void openCurrent(bool readOnly);
    void deleteDocs();
    void refresh();

    QWidget* pnlTop = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    TfBsnSelector* fBsnSelector1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLineEdit* FilterEdit = nullptr;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QLabel* lbCount = nullptr;
    QMenu* PopupMenu1 = nullptr;
    Actions m_actions;
    DocListModel m_model;
    KeptPlacement m_placement;
    qint64 m_keptBusiness = 0; // the business the list of a period showed when it was last closed
    bool m_settingParams = false;
};

/// Checks right 26, then opens the list for the operation and business or brings the open one forward as
/// it is; an error while opening is raised as "Ошибка при открытии списка документов " + its message.
void ShowDocList(const ravel::Value& oper, const ravel::Value& business);
