/*
 * Lists a business's period closings between two days and opens the balance just before or just
 * after the current one. The reload button passes the selector's business to LoadList, which fills
 * the model for the pickers' days; the grid shows the model's rows directly. The two open commands
 * depend on those rows, so their enabled state is refreshed after each load.
 */
#include "balances/TfBalanceArc.h"

#include "balances/TBalanceBsn.h"
#include "balances/model/BalanceTexts.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "platform/data/DisplayFormat.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/grid/DataGrid.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

TfBalanceArc::TfBalanceArc(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fBalanceArc"));
    auto* layout = new QVBoxLayout(this);
    fBsnSelector = new TfBsnSelector(this);
    fBsnSelector->setObjectName(QStringLiteral("fBsnSelector"));
    layout->addWidget(fBsnSelector);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Дата с"), this));
    // The range starts as the last 30 days: on 31 March it runs from 1 March to 31 March.
    dtFrom = new ravel::DateEdit(QDate::currentDate().addDays(-30), this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtFrom->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dates->addWidget(dtFrom);
    dates->addWidget(new QLabel(QStringLiteral("по"), this));
    dtTo = new ravel::DateEdit(QDate::currentDate(), this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    dtTo->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dates->addWidget(dtTo);
    btnLoad = new QToolButton(this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnLoad->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    dates->addWidget(btnLoad);
    dates->addStretch(1);
    layout->addLayout(dates);

    auto* bar = new QToolBar(this);
    m_actions.aBefore = new QAction(QStringLiteral("Открыть баланс до закрытия"), this);
    m_actions.aBefore->setObjectName(QStringLiteral("aBefore"));
    m_actions.aBefore->setIconText(QStringLiteral("До закрытия"));
    m_actions.aAfter = new QAction(QStringLiteral("Открыть баланс после закрытия"), this);
    m_actions.aAfter->setObjectName(QStringLiteral("aAfter"));
    m_actions.aAfter->setIconText(QStringLiteral("После закрытия"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(m_actions.aBefore);
    bar->addAction(m_actions.aAfter);
    layout->addWidget(bar);

    grList = new DataGrid(this);
    grList->setObjectName(QStringLiteral("grList"));
    grList->setReadOnly(true);
    grList->setDataSet(&m_model.rows());
    DataGridColumn date;
    date.fieldName = QStringLiteral("DateCreate");
    date.title = baltext::ClosingDate;
    date.width = 182;
    date.displayFormat = DisplayFormat::DateTimeShape;
    grList->addColumn(date);
    // The toolbar and the grid share the same two action objects, so updateActions switches them
    // in both places at once.
    grList->addAction(m_actions.aBefore);
    grList->addAction(m_actions.aAfter);
    // With this policy Qt builds the context menu from the widget's own actions, so the addAction
    // calls above are what fill it.
    grList->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(grList, 1);

    connectGuarded(btnLoad, &QToolButton::clicked, this,
                   [this] { LoadList(fBsnSelector->GetID_Bsn().toInt()); });
    connectGuarded(m_actions.aBefore, &QAction::triggered, this, [this] { openBalance(true); });
    connectGuarded(m_actions.aAfter, &QAction::triggered, this, [this] { openBalance(false); });
    // Nothing is loaded yet, so both commands start disabled.
    updateActions();
}

void TfBalanceArc::LoadList(qint64 business) {
    WaitCursor wait;
    m_model.loadList(business, dtFrom->date(), dtTo->date());
    updateActions();
}

void TfBalanceArc::updateActions() {
    m_actions.aBefore->setEnabled(m_model.hasRows());
    m_actions.aAfter->setEnabled(m_model.hasRows());
}

void TfBalanceArc::openBalance(bool before) {
    if (!m_model.hasRows())
        return;
    // The business is the one the list was loaded for, not the selector's current one: if the
    // selector has changed since, the closing still opens with its own business.
    ShowBalanceBsn(Value(m_model.business()), m_model.momentBeside(before), 0);
}

#include "moc_TfBalanceArc.cpp"
