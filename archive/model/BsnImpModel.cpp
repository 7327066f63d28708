/*
 * Copies the chosen catalogs of a source business into a target one through a chain of server
 * calls and adds up the numbers they return. copy() first reduces the part mask, then runs its
 * passes in a fixed order, handing step() a scope for each call: none, -1, or the id of one group
 * or category. Those ids come from list queries on the source business, run while the transaction
 * is open. copy() does not call check(), so the caller has to ask it first.
 */
#include "archive/model/BsnImpModel.h"

#include "archive/model/BsnImpTexts.h"
#include "common/Names.h"
#include "core/model/ServerTrans.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

BsnImpModel::Check BsnImpModel::check() const {
    // The target name is trimmed, so one made of blanks counts as not chosen; the source name
    // below is tested as it stands.
    if (target.name.trimmed().isEmpty())
        return Check::NoTarget;
    if (source.name.isEmpty())
        return Check::NoSource;
    // The ids decide, not the names: two businesses with equal names and different ids pass.
    if (target.id.toInt() == source.id.toInt())
        return Check::SameBusiness;
    return Check::Ready;
}

qint64 BsnImpModel::step(int parts, const Value& scope) const {
    // The server method takes its arguments by position. A null scope is left out rather than sent
    // as null, so a call carries three arguments or four.
    QVector<Value> args{target.id, source.id, parts};
    if (!scope.isNull())
        args.append(scope);
    // A negative answer means refusal, and the throw leaves copy() before its Commit(). Zero is a
    // valid answer that adds nothing to the total.
    const qint64 created = m_server.call(QString(names::method::Bsn_CopyCatalogs), args).toInt();
    if (created < 0)
        throw Error(BsnImpTexts::TxtRefused.arg(target.name));
    return created;
}

QVector<Value> BsnImpModel::sourceGroups(const QString& provider, const QString& idField) const {
    ClientDataSet ds;
    ds.setProvider(&m_server, provider);
    ds.setParam(QStringLiteral("@id_business"), source.id);
    if (provider == names::provider::dsCAGroup)
        ds.setParam(QStringLiteral("@isOwn"), Value());
    ds.open();
    QVector<Value> ids;
    const int fi = ds.fieldIndex(idField);
    for (int row = 0; row < ds.recordCount(); ++row)
        ids.append(ds.valueAt(row, fi));
    return ids;
}

QVector<BsnImpModel::Category> BsnImpModel::sourceCategories() const {
    // The list reads one level a call: the tree is walked from its top, a category before its children.
    ClientDataSet ds;
    ds.setProvider(&m_server, QString(names::provider::dsCtg_Goods));
    QVector<Category> out;
    // A std::function because the lambda calls itself by name. The descent ends at a category
    // whose level comes back without rows.
    const std::function<void(const Value&)> level = [&](const Value& parent) {
        ds.close();
        ds.setParam(QStringLiteral("@id_business"), source.id);
        ds.setParam(QStringLiteral("@ID_P"), parent);
        ds.setParam(QStringLiteral("@Disabled"), Value(false));
        ds.open();
        // The level is copied out before descending, because the nested call closes and reopens
        // the same dataset. With A (child A1) and B at the top, the result is A, A1, B.
        QVector<Category> here;
        for (int row = 0; row < ds.recordCount(); ++row)
            here.append({ds.valueAt(row, ds.fieldIndex(QStringLiteral("id_Ctg_Goods"))),
                         ds.valueAt(row, ds.fieldIndex(QStringLiteral("Name"))).toString()});
        for (const Category& c : here) {
            out.append(c);
            level(c.id);
        }
    };
    // A null parent asks for the top level.
    level(Value());
    return out;
}

qint64 BsnImpModel::copy(int parts, const Progress& progress) const {
    // A group part without its catalog has nothing to group.
    const std::pair<int, int> grouped[] = {{Accounts, AccountGroups},
                                           {Warehouses, WarehouseGroups},
                                           {Counterparties, CounterpartyGroups},
                                           {Manufactures, ManufactureGroups}};
    for (const auto& [catalog, groups] : grouped)
        if (!(parts & catalog))
            parts &= ~groups;
    // Group parts alone, such as AccountGroups without Accounts, are cleared to 0 above and end
    // here before a transaction is opened.
    if (parts == 0)
        return 0;
    const auto told = [&progress](const QString& text, int position, int count) {
        if (progress)
            progress(text, position, count);
    };
    // A throw from a step, a list query or the progress callback leaves before Commit() at the end
    // is reached.
    ServerTransGuard trans(&m_server);
    qint64 created = 0;
    // With its groups a pass runs a step for the objects outside groups, then one per group.
    const auto groupedPass = [&](int part, int groupPart, const QString& caption, const QString& provider,
                                 const QString& idField) {
        if (!(parts & part))
            return;
        if (!(parts & groupPart)) {
            told(caption, 0, 1);
            created += step(part, Value());
            return;
        }
        const QVector<Value> groups = sourceGroups(provider, idField);
        // One more than the groups: with 3 groups count is 4, i = 0 sends -1 and i = 1 to 3 send
        // groups[0] to groups[2]. Without groups the first step still runs.
        const int count = static_cast<int>(groups.size()) + 1;
        for (int i = 0; i < count; ++i) {
            told(BsnImpTexts::PrgGroup.arg(caption).arg(i + 1).arg(count), i, count);
            created += step(part | groupPart, i == 0 ? Value(qint64(-1)) : groups[i - 1]);
        }
    };
    const QString groupId = QStringLiteral("id_Group");
    groupedPass(Accounts, AccountGroups, BsnImpTexts::PrgAccounts, QString(names::provider::dsAccGroup),
                groupId);
    groupedPass(Warehouses, WarehouseGroups, BsnImpTexts::PrgWarehouses, QString(names::provider::dsWHGroup),
                groupId);
    groupedPass(Counterparties, CounterpartyGroups, BsnImpTexts::PrgCounterparties,
                QString(names::provider::dsCAGroup), QStringLiteral("id_CAGroup"));
    if (parts & Wares) {
        told(BsnImpTexts::PrgMeasures, 0, 1);
        // For wares the scope -1 selects the measures; the later calls pass category ids with the
        // same part.
        created += step(Wares, Value(qint64(-1)));
        told(BsnImpTexts::PrgCategoryList, 0, 0);
        const QVector<Category> categories = sourceCategories();
        for (int i = 0; i < categories.size(); ++i) {
            told(BsnImpTexts::PrgCategory.arg(categories[i].name), i, static_cast<int>(categories.size()));
            created += step(Wares, categories[i].id);
        }
    }
    groupedPass(Manufactures, ManufactureGroups, BsnImpTexts::PrgManufactures,
                QString(names::provider::dsMNGroup), groupId);
    trans.Commit();
    return created;
}

QString BsnImpModel::elapsedText(qint64 ms) {
    // Integer division drops the rest: 425000 ms gives 425 s and "07:05", 3725000 ms gives 3725 s
    // and "1:02:05". Hours are not padded.
    const qint64 seconds = ms / 1000;
    const QString minSec = QStringLiteral("%1:%2")
                               .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                               .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds < 3600 ? minSec : QStringLiteral("%1:%2").arg(seconds / 3600).arg(minSec);
}
