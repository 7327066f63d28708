/*
 * Keeps a grid's column layout and frozen column count in the user store, separately for each
 * business. load sets the key that save writes under, so it has to run first; edit applies the
 * settings dialog's outcome and saves it.
 */
#include "autoposting/generation/RunGridLayout.h"

#include "archive/TArcProp.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/GridLayout.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <exception>

using namespace ravel;

void RunGridLayout::load(qint64 business) {
    // The business number ends the key: a name of Run and business 12 give a key ending in
    // \qRun12.
    m_key = RegKeyPath() + QStringLiteral("\\q") + m_name + QString::number(business);
    LoadEhGridLayout(m_grid, m_key);
    m_frozen = 0;
    try {
        RegistryKey key;
        // The key is opened without being created, and a negative stored count is raised to 0.
        if (key.openKey(EhGridLayoutKey(m_key), false) && key.valueExists(FrozenColCntValue))
            m_frozen = qMax(0, static_cast<int>(key.readInteger(FrozenColCntValue)));
    } catch (const std::exception&) {
        // An unreadable store leaves the columns unfrozen, as for a business never laid out.
    }
    m_grid->setFrozenColumns(m_frozen);
}

void RunGridLayout::save() const {
    // Until load has run there is no key, so nothing is written.
    if (m_key.isEmpty())
        return;
    SaveEhGridLayout(m_grid, m_key);
    RegistryKey key(EhGridLayoutKey(m_key), true);
    key.writeInteger(FrozenColCntValue, m_frozen);
    key.closeKey();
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
    // The lambda captures this object while the connection is tied to owner, so this object must
    // live as long as the action can be triggered.
    connectGuarded(set, &QAction::triggered, owner, [this] { edit(); });
    return set;
}
