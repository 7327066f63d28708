/*
 * Keeps a grid's layout separately for each business and offers a menu item to change it. load
 * must come first, as it sets the key that save writes under.
 */
#include "autoposting/RunGridLayout.h"

#include "archive/TArcProp.h"
#include "core/GridLayout.h"
#include "core/model/RegKeyPath.h"
#include "platform/ui/DataGrid.h"

#include <QAction>

using namespace ravel;

void RunGridLayout::load(qint64 business) {
    // Name "Run" and business 12 end the key with "\qRun12".
    m_key = RegKeyPath() + QStringLiteral("\\q") + m_name + QString::number(business);
    LoadEhGridLayout(m_grid, m_key);
}

void RunGridLayout::save() const {
    // Before the first load there is no key, and nothing is written.
    if (!m_key.isEmpty())
        SaveEhGridLayout(m_grid, m_key);
}

void RunGridLayout::edit() {
    bool extColumns = false;
    if (!ShowArcGridSettings(*m_grid, m_frozen, extColumns, QString(), false, true))
        return;
    m_grid->setFrozenColumns(m_frozen);
    save();
}

QAction* RunGridLayout::addMenu(QWidget* owner, const QList<QAction*>& more) {
    auto* set = new QAction(QStringLiteral("Настройка"), owner);
    set->setObjectName(QStringLiteral("aSet"));
    auto* separator = new QAction(owner);
    separator->setSeparator(true);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_grid->addActions(QList<QAction*>{set, separator} + more);
    // The handler uses this object directly, so it must live as long as owner can trigger the
    // action.
    QObject::connect(set, &QAction::triggered, owner, [this] { edit(); });
    return set;
}
