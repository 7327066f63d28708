#include "archive/model/BsnImpModel.h"

#include "archive/model/BsnImpTexts.h"
#include "common/Names.h"
#include "platform/data/Error.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

BsnImpModel::Check BsnImpModel::check() const {
    if (target.name.trimmed().isEmpty())
        return Check::NoTarget;
    if (source.name.isEmpty())
        return Check::NoSource;
    if (target.id.toInt() == source.id.toInt())
        return Check::SameBusiness;
    return Check::Ready;
}

qint64 BsnImpModel::copy(int parts) const {
    // A group part without its catalog has nothing to group.
    const std::pair<int, int> grouped[] = {{Accounts, AccountGroups},
                                           {Warehouses, WarehouseGroups},
                                           {Counterparties, CounterpartyGroups},
                                           {Manufactures, ManufactureGroups}};
    for (const auto& [catalog, groups] : grouped)
        if (!(parts & catalog))
            parts &= ~groups;
    if (parts == 0)
        return 0;
    const qint64 created =
        m_server.call(QString(names::method::Bsn_CopyCatalogs), {target.id, source.id, parts}).toInt();
    if (created < 0)
        throw Error(BsnImpTexts::TxtRefused.arg(target.name));
    return created;
}

QString BsnImpModel::elapsedText(qint64 ms) {
    const qint64 seconds = ms / 1000;
    const QString minSec = QStringLiteral("%1:%2")
                               .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                               .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds < 3600 ? minSec : QStringLiteral("%1:%2").arg(seconds / 3600).arg(minSec);
}
