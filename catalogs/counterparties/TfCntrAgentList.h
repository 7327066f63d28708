#pragma once

#include "catalogs/counterparties/model/CounterpartyListModel.h"
#include "platform/data/Value.h"

#include <QVector>
#include <QWidget>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QSplitter;
class QToolBar;

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// The counterparties of one group of one business, with a name filter and, when the "ShowComm" setting
/// is on, the comments of the current counterparty below.
class TfCntrAgentList : public QWidget {
    Q_OBJECT
public:
    explicit TfCntrAgentList(QWidget* parent = nullptr);
    ~TfCntrAgentList() override;

    void Init(const ravel::Value& locate, const ravel::Value& business, const ravel::Value& disabled,
              const ravel::Value& ownFilter, const ravel::Value& group, bool readOnly, bool showToolbar);
    /// Action state, status text and comments of the current row.
    void dsCAgentDataChange();
    /// What a row change runs; a host puts its own handler here and calls dsCAgentDataChange first.
    std::function<void()> onDataChange;
    /// After counterparties were added, deleted or moved between groups: the host's group counts.
    std::function<void()> onObjectsChanged;

    void newCA();
    void editCA();
    void refresh();
    /// refresh() after the list's objects changed, the host's counts first.
    void refreshAndRecount();
    void deleteCA();
    void setGroup();
    void settlements();
    /// "Движение товаров": the goods movement over counterparty lists, from the current counterparty.
    void goodsMovement();
    /// Moves the list to the counterparty; false when it is not listed.
    bool locate(const ravel::Value& id);
    ravel::Value currentId() const;
    bool commentsShown() const { return m_showComments; }
    /// The group of the last Init.
    const ravel::Value& group() const { return m_group; }
    const ravel::Value& business() const { return m_business; }

    /// Whether the widget is the list's grid (or inside it).
    bool isListGrid(const QWidget* widget) const;
    /// The rows marked in the grid.
    QVector<int> markedRows() const;
    /// A picker's list: no tool bar, a double click runs pick instead of opening the counterparty.
    void usePicking(const std::function<void()>& pick);
    int commentHeight() const;
    void setCommentHeight(int height);

    /// The counterparties the list shows, and the comments of the current one.
    ravel::ClientDataSet& counterparties() const { return *cdsCAgent; }
    ravel::ClientDataSet& comments() const { return *cdsCAComment; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ravel::ClientDataSet* cdsCAgent = nullptr;
    ravel::ClientDataSet* cdsCAComment = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QWidget* FilterPanel = nullptr;
    QLineEdit* FilterEdit = nullptr;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    ravel::DataGrid* dbgComment = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* aNew = nullptr;
    QAction* aProperty = nullptr;
    QAction* aDelete = nullptr;
    QAction* aRefreshe = nullptr;
    QAction* aB2 = nullptr;
    QAction* aMovGoods = nullptr;
    QAction* aSetGrp = nullptr;
    QAction* aSelAll = nullptr;
    QAction* aExcelExp = nullptr;

    QString stateKey() const;
    void applyFilterText();
    /// The ids to act on: the marked rows, or the current one.
    QVector<ravel::Value> targetIds() const;

    ravel::Value m_business;
    ravel::Value m_disabled;
    ravel::Value m_group;
    ravel::Value m_ownForNew = false;
    bool m_readOnly = false;
    bool m_showToolbar = true;
    bool m_showComments = false;
    QString m_filter;
    bool m_stateLoaded = false;
    CounterpartyListModel m_model;
};

inline const QString TxtCaOnlyOwnGroups =
    QStringLiteral("Вы можете создавать контрагентов только в доступных вам группах.");
inline const QString MimeCaCounterparty = QStringLiteral("application/x-ravel-counterparty");
