#pragma once

#include "core/export/TreeCommands.h"
#include "costing/treereports/model/TreeRptModel.h"
#include "costing/treereports/model/TreeRptRules.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QDateEdit;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QVBoxLayout;
class TfBsnSelector;
class TfObjList;
namespace ravel {
class TreeList;
class TreeListNode;
struct TreeListCellLook;
} // namespace ravel

/// The window the tree reports share: a top panel of the business, the period and "Перечитать", the
/// object lists, the report's tree with its commands, and "В Excel" and "Закрыть" at its foot. It keeps
/// the load, re-reading with the current row kept, the top rows' colour, the settings menu and the
/// window's lifetime; a report adds its columns, colours and commands.
class TreeRptWindow : public QWidget {
    Q_OBJECT
public:
    using Actions = TreeCommands::Actions;

    /// The parts a report has beyond the period and the tree.
    struct Parts {
        bool onlyNotZero = false;                          // "Только ненулевые"
        bool onlyNotZeroShown = false;                     // shown, else hidden with its default
        bool grouping = false;                             // "Группировать"
        bool stockDate = false;                            // "Остаток на"
        bool preview = false;                              // "Просмотр" at the foot
        bool counterparties = false;                       // the counterparty list beside the ware list
        bool wares = false;                                // the ware list
        QVector<std::pair<const char*, QString>> settings; // the settings menu's items
        QString treeKeyPrefix;                             // before the class name in the tree's layout key
    };

    ~TreeRptWindow() override;

    const Actions& actions() const { return m_actions; }
    TreeRptModel& model() { return m_model; }

    /// Sets the business, reads the report (nothing without a business), then focuses the first top row
    /// and shows its children.
    void LoadReport(const ravel::Value& business);
    /// "Перечитать": the report again for the business shown, the current row found again.
    void reread();
    /// Selects the first row, depth first, of the leaf or the group (-13: none); no row current when none.
    void LocateRow(qint64 leaf, qint64 group);

protected:
    TreeRptWindow(TreeRptKind kind, const Parts& parts, QWidget* parent);

    /// Builds the fixed columns; called once, before the layout is restored.
    virtual void buildColumns() = 0;
    /// The month bands and columns again (monthly reports).
    virtual void buildMonthColumns() {}
    /// The stored layout was applied over the columns (monthly reports set their bands' visibility again).
    virtual void layoutRestored() {}
    /// A report's own colour of a cell, after the top rows' colour.
    virtual void cellLook(const ravel::TreeListNode*, int, bool, ravel::TreeListCellLook&) const {}
    /// The settings menu was clicked.
    virtual void settingsChanged() {}
    /// Enables a report's own commands for the current record.
    virtual void updateRecordCommands() {}
    /// Ends set-up: the stored layout, menu checks and values, once the derived window is built.
    void finishSetUp();

    /// A column bound to a field; figures shown "0.00".
    int addColumn(const QString& caption, const QString& field, int band, int width = 80,
                  bool visible = true);
    void addHiddenColumns(const QStringList& fields);
    bool settingChecked(const char* item) const;
    ravel::Value nodeValue(const ravel::TreeListNode* node, const QString& field) const;
    ravel::Value currentValue(const QString& field) const;
    QString businessName() const;
    ravel::Value business() const;
    QDate dateFrom() const;
    QDate dateTo() const;
    bool grouped() const;
    /// Adds a report's command to the head of the tree's menu, before a separator.
    void addRecordCommand(QAction* action);
    QString formKey() const;

    ravel::TreeList* dxDBTreeList1 = nullptr;
    QMenu* pmSett = nullptr;

private:
    void buildLayout();
    void restoreValues();
    void saveValues();
    void businessChosen();
    void applyGrouping();
    void updateTreeCommands();
    void showEvent(QShowEvent* e) override;

    TreeRptModel m_model;
    Parts m_parts;
    TreeCommands* m_commands = nullptr;
    Actions m_actions;
    ravel::Value m_shownBusiness;
    bool m_placed = false;
    TfBsnSelector* fBsnSelector1 = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QDateEdit* dtWH = nullptr;
    QCheckBox* cbOnlyNotZerro = nullptr;
    QCheckBox* cbGrp = nullptr;
    QPushButton* btnSett = nullptr;
    QPushButton* btnReread = nullptr;
    TfObjList* fObjListCA = nullptr;
    TfObjList* fObjListWare = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnExcel = nullptr;
    QPushButton* btnClose = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* m_firstCommonAction = nullptr;
};

/// Makes the report window, runs its set-up and shows it; an error on the way is shown and the window
/// freed.
template <class Window, class SetUp> void showTreeRptWindow(const SetUp& setUp) {
    Window* w = new Window;
    try {
        setUp(*w);
        w->show();
    } catch (...) {
        delete w;
        throw;
    }
}
