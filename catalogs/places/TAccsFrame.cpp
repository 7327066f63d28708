/*
 * Adapts the grouped list to accounts by supplying their texts, columns, group tree and detail
 * form. The base class drives loading, deleting and regrouping, and calls back here to open the
 * details, to check an addition and to enable the actions. The account card is reached through an
 * opener that may be unset.
 */
#include "catalogs/places/TAccsFrame.h"

#include "catalogs/places/TfAccGroup.h"
#include "catalogs/places/uFormApi_Catalogs.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "platform/data/Error.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QLabel>

using namespace ravel;

namespace {

// The values are positional, so their order must follow the fields of Kind.
TGroupedListFrame::Kind accountsKind() {
    return {QStringLiteral("TAccsFrame"),
            &PlaceKind::accounts(),
            QStringLiteral("Удалить счет?"),
            QStringLiteral(" счетов?"),
            QStringLiteral("Всего счетов: "),
            QStringLiteral("Счета"),
            true};
}

} // namespace

TAccsFrame::TAccsFrame(QWidget* parent) : TGroupedListFrame(parent, new TfAccGroup, accountsKind()) {
    // The cast holds because the constructor itself has just passed a TfAccGroup to the base.
    fAccGroup1 = static_cast<TfAccGroup*>(tree);
    FilterLabel->setText(QStringLiteral("Счет:"));
    setListColumns({{"Name", "Счет"}, {"GroupName", "Группа"}, {"Bank", "Банк"}, {"BusinessName", "Бизнес"}});
    aA2 = new QAction(QStringLiteral("Карточка счета"), this);
    aA2->setObjectName(QStringLiteral("aA2"));
    connectGuarded(aA2, &QAction::triggered, this, &TAccsFrame::A2Execute);
    // A nullptr entry becomes a separator in the menu.
    assembleMenu({m_actions.aAdd, m_actions.aDel, m_actions.aEdit, groupedActions().aExcelExp, nullptr,
                  groupedActions().aSelAll, groupedActions().aSetGrp, nullptr, aA2});
    LoadState();
    // The base constructor could run only its own version of this method, so it is called again
    // now that aA2 exists.
    updateActions();
}

bool TAccsFrame::openDetails(Value& id, bool adding, const Value& group) {
    if (adding)
        return EditAccDetails(id, readOnly(), static_cast<int>(m_business.toInt()),
                              group.isNull() ? -1 : static_cast<int>(group.toInt()));
    // For a stored account both business and group go as -1, because they concern only an
    // addition.
    return EditAccDetails(id, readOnly(), -1, -1);
}

void TAccsFrame::checkAdd(const Value& group) {
    // With isPPP set, a real group is required: Null or -1 throws before the form opens, while
    // group 12 passes.
    if (DM->isPPP && (group.isNull() || group.toInt() <= 0))
        throw Error(TxtOnlyOwnGroups);
}

void TAccsFrame::updateActions() {
    TGroupedListFrame::updateActions();
    // aA2 is null until the constructor has created it.
    if (aA2)
        aA2->setEnabled(!listEmpty() && bool(Openers::get().ShowAccCard_v2));
}

void TAccsFrame::A2Execute() {
    if (listEmpty() || !Openers::get().ShowAccCard_v2)
        return;
    TParamBlnc p;
    // The defaults are filled in first, so that they cannot overwrite the account set next.
    InitParamBlnc(p);
    p.id_Acc = currentId();
    Openers::get().ShowAccCard_v2(p);
}

#include "moc_TAccsFrame.cpp"
