#include "server/main/service/access/AccessCheck.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

#include <algorithm>
#include <bit>

namespace ravel::server {

namespace {

// A positive whole id, or nullopt for Null, the special values (<= 0) and anything that is no whole number.
std::optional<qint64> idOf(const Value& v) {
    qint64 id = 0;
    switch (SentNumber::wholeOf(v, &id)) {
    case SentNumber::Status::Number:
        return id > 0 ? std::optional<qint64>(id) : std::nullopt;
    case SentNumber::Status::Empty:
        if (v.isNull())
            return std::nullopt;
        [[fallthrough]];
    default:
        throw ServerFault(QStringLiteral("Неверный код записи: \"%1\"").arg(SentNumber::shown(v.toString())));
    }
}

Value requestValue(const QVector<Value>& args, const Params& params, int arg, const QString& param) {
    if (!param.isEmpty())
        return paramValue(params, param);
    return arg >= 0 && arg < args.size() ? args[arg] : Value();
}

QString funcNames(const QVector<int>& funcs) {
    QStringList names;
    for (int f : funcs) {
        QString name = QString::number(f);
        for (const func::FuncInfo& i : func::All)
            if (i.id == f)
                name = QString::fromUtf8(i.name);
        names << QStringLiteral("«%1»").arg(name);
    }
    return names.join(QStringLiteral(" или "));
}

// The business column values of the rows of table whose key is id.
QVector<Value> rowBusinesses(Session& s, const BusinessOf& w, qint64 id) {
    QVector<Value> out = s.checks().rowValues(w.table, w.key, w.column, id);
    if (out.isEmpty() && !w.every)
        throw ServerFault(QStringLiteral("Запись с кодом %1 не существует").arg(id));
    if (out.isEmpty())
        out.append(Value()); // a shared object of no business
    return out;
}

Value businessArg(const Value& v) {
    if (v.isNull())
        throw ServerFault(fault::noBusiness());
    const std::optional<qint64> id = idOf(v);
    return id ? Value(*id) : Value(v.toInt());
}

// Why the session user may not act in business b: the same words for a method and a packet.
QString refusalText(const QString& name, const QVector<int>& funcs, const Value& b) {
    if (funcs.isEmpty())
        return QStringLiteral("Бизнес с кодом %1 недоступен пользователю").arg(b.toInt());
    return QStringLiteral("Недостаточно прав для \"%1\": нужно право %2").arg(name, funcNames(funcs));
}

// A business a write names exists: the administrator, who holds every right in every business, would
// otherwise take a missing one as far as the storage's own check.
void requireBusiness(Session& s, const Value& b) {
    if (b.isNull() || b.toInt() <= 0)
        return;
    const bool exists = s.checks().standing(s.userId(), CheckMemo::Question::Exists, b, [&] {
        return !s.db()
                    .scalar(QStringLiteral("SELECT 1 FROM Bsn_Business WHERE id_business = ?"), {b})
                    .isNull();
    });
    if (!exists)
        throw ServerFault(fault::noSuchRow(QStringLiteral("Бизнес"), b.toInt()));
}

void checkRefs(Session& s, const Access& access, const QVector<Value>& args, const Params& params,
               const QVector<Value>& businesses) {
    // Several references of one request mostly lie in one business: it is looked up once.
    QVector<Value> seen;
    for (const IdRef& ref : access.refs) {
        const std::optional<qint64> id = idOf(requestValue(args, params, ref.arg, ref.param));
        if (!id)
            continue;
        const QVector<Value> owners = s.checks().rowValues(
            ref.table, ref.key, ref.column.isEmpty() ? QStringLiteral("NULL") : ref.column, *id);
        if (owners.isEmpty())
            throw ServerFault(fault::noSuchRow(ref.label, *id));
        const Value owner = owners.first();
        if (owner.isNull())
            continue;
        const bool known = std::any_of(seen.cbegin(), seen.cend(),
                                       [&](const Value& b) { return Value::sameValue(b, owner); });
        if (!known && !RightsGuard::seesBusiness(s, owner))
            throw ServerFault(QStringLiteral("%1 с кодом %2 принадлежит бизнесу, недоступному пользователю")
                                  .arg(ref.label)
                                  .arg(*id));
        if (!known)
            seen.append(owner);
        if (!ref.sameBusiness)
            continue;
        for (const Value& b : businesses) {
            if (!b.isNull() && b.toInt() > 0 && b.toInt() != owner.toInt())
                throw ServerFault(fault::rowOfOtherBusiness(ref.label, *id));
        }
    }
}

int fieldIndex(const ChangePacket& packet, const QString& name) {
    for (int i = 0; i < packet.fields.size(); ++i)
        if (packet.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void addDistinct(QVector<Value>& out, const Value& v) {
    for (const Value& o : out)
        if (Value::sameValue(o, v))
            return;
    out.append(v);
}

// The same kind and value, a float's sign of nought too: two such arguments are judged alike.
bool identical(const Value& a, const Value& b) {
    if (a.kind() == Value::Kind::Float && b.kind() == Value::Kind::Float)
        return std::bit_cast<quint64>(a.asFloat()) == std::bit_cast<quint64>(b.asFloat());
    return a == b;
}

bool sameArg(const QVector<Value>& a, const QVector<Value>& b, int i) {
    if (i < 0)
        return true;
    const bool inA = i < a.size();
    if (inA != (i < b.size()))
        return false;
    return !inA || identical(a[i], b[i]);
}

} // namespace

bool AccessCheck::asksAlike(const Access& access, const QVector<Value>& args, const QVector<Value>& before) {
    using S = BusinessOf::Source;
    const BusinessOf& w = access.business;
    switch (w.source) {
    case S::Any:
    case S::Global:
    case S::Param: // a call has no parameters
        break;
    case S::Arg:
        if (!sameArg(args, before, w.argIndex))
            return false;
        break;
    case S::Row: {
        // A row named by a parameter is none in a call: its fallback argument is read.
        const bool byParam = !w.paramName.isEmpty();
        if (!byParam && !sameArg(args, before, w.argIndex))
            return false;
        // The fallback is read only when the argument names no row.
        qint64 id = 0;
        const bool namesRow = !byParam && w.argIndex >= 0 && w.argIndex < args.size() &&
                              SentNumber::wholeOf(args[w.argIndex], &id) == SentNumber::Status::Number && id > 0;
        if (!namesRow && !sameArg(args, before, w.fallbackArg))
            return false;
        break;
    }
    default:
        return false;
    }
    for (const IdRef& ref : access.refs)
        if (ref.param.isEmpty() && !sameArg(args, before, ref.arg))
            return false;
    return true;
}

QVector<Value> AccessCheck::businessesOf(Session& s, const BusinessOf& w, const QVector<Value>& args,
                                         const Params& params) {
    using S = BusinessOf::Source;
    switch (w.source) {
    case S::Any:
        return {Value()};
    case S::Global:
        return {Value(func::NoBusiness)};
    case S::Arg:
        return {businessArg(requestValue(args, params, w.argIndex, QString()))};
    case S::Param: {
        const Value b = paramValue(params, w.paramName);
        qint64 id = 0;
        if (w.anyWhenAbsent && (b.isNull() || (SentNumber::wholeOf(b, &id) == SentNumber::Status::Number &&
                                               id == names::id::AllBusinesses)))
            return {Value()};
        return {businessArg(b)};
    }
    case S::Row: {
        const std::optional<qint64> id = idOf(requestValue(args, params, w.argIndex, w.paramName));
        if (id)
            return rowBusinesses(s, w, *id);
        if (w.fallbackArg >= 0)
            return {businessArg(requestValue(args, params, w.fallbackArg, QString()))};
        return {Value()};
    }
    case S::Custom:
        return w.custom(s, args);
    case S::Stamp:
    case S::Field:
        break;
    }
    throw ServerFault(QStringLiteral("Права пакета не применимы к вызову метода"));
}

bool AccessCheck::allowed(Session& s, const QVector<int>& funcs, const Value& b) {
    if (funcs.isEmpty())
        return b.isNull() || b.toInt() == func::NoBusiness || RightsGuard::seesBusiness(s, b);
    for (int f : funcs)
        if (RightsGuard::requireRight(s, {f}, b))
            return true;
    return false;
}

std::optional<Value> AccessCheck::call(Session& s, const QString& method, const Access& access,
                                       const QVector<Value>& args) {
    const QVector<Value> businesses = businessesOf(s, access.business, args);
    for (const Value& b : businesses) {
        if (allowed(s, access.funcs, b)) {
            if (access.lock == Lock::Write)
                requireBusiness(s, b);
            continue;
        }
        if (access.refused)
            return access.refused;
        throw ServerFault(refusalText(method, access.funcs, b));
    }
    checkRefs(s, access, args, {}, businesses);
    return std::nullopt;
}

void AccessCheck::open(Session& s, const QString& provider, const Access& access, const Params& params) {
    for (const Value& b : businessesOf(s, access.business, {}, params))
        if (!allowed(s, access.funcs, b))
            throw ServerFault(refusalText(provider, access.funcs, b));
    checkRefs(s, access, {}, params, {});
}

QString AccessCheck::packet(Session& s, const QString& provider, const Access& access,
                            const ChangePacket& packet, const Params& params) {
    using S = BusinessOf::Source;
    const BusinessOf& w = access.business;
    QVector<Value> businesses;
    if (w.source == S::Stamp || w.source == S::Field) {
        const int col = fieldIndex(packet, w.field);
        if (col < 0)
            return QStringLiteral("В пакете нет поля \"%1\"").arg(w.field);
        QVector<qint64> owners;
        // The owner a cell names; a refusal, or empty.
        const auto take = [&](const Value& v) -> QString {
            if (w.source == S::Field) {
                addDistinct(businesses, businessArg(v));
                return QString();
            }
            const std::optional<qint64> id = idOf(v);
            if (!id)
                return fault::noOwner();
            // The rows of a packet mostly share their owner, and a changed row names it twice.
            if (owners.contains(*id))
                return QString();
            owners.append(*id);
            const QVector<Value> found = s.checks().rowValues(w.table, w.key, w.column, *id);
            if (found.isEmpty())
                return QStringLiteral("Владелец записи с кодом %1 не существует").arg(*id);
            addDistinct(businesses, found.first());
            return QString();
        };
        // A cell as the one taken last is judged alike: the rows of a packet mostly name one owner.
        const Value* last = nullptr;
        for (const RowChange& c : packet.changes) {
            // The old owner and the new one, without a list made per row.
            const Value* values[2] = {c.kind != RowChange::Kind::Insert ? c.sentValue(col, true) : nullptr,
                                      c.kind != RowChange::Kind::Delete ? c.sentValue(col, false) : nullptr};
            // A sparse update names its owner or is refused: it is not looked up row by row here.
            if (c.sparse() && !values[0])
                return fault::noOwner();
            // A sparse update's parent is one cell, old and new: looked at once.
            if (values[1] == values[0])
                values[1] = nullptr;
            for (const Value* cell : values) {
                if (!cell || (last && last->kind() == cell->kind() && *last == *cell))
                    continue;
                if (QString refused = take(*cell); !refused.isEmpty())
                    return refused;
                last = cell;
            }
        }
        // The blocks' rows: their owner cell made a value only where it differs from the one taken last.
        const InsertBlock::Cell* lastCell = nullptr;
        const auto takeCell = [&](const InsertBlock& block, qsizetype r, int at) -> QString {
            const InsertBlock::Cell& cell = block.cell(r, at);
            if (lastCell && cell.kind == lastCell->kind && cell.kind != Value::Kind::String &&
                cell.kind != Value::Kind::Bytes && cell.word == lastCell->word)
                return QString();
            lastCell = &cell;
            return take(block.value(r, at));
        };
        // An updated row names its owner as a sparse update does: as read, and now where it changed.
        const UpdateBlock& updates = packet.updates;
        if (!updates.isEmpty()) {
            const int was = updates.columnOf(col, true);
            const int now = updates.columnOf(col, false);
            if (was < 0)
                return fault::noOwner();
            for (qsizetype r = 0; r < updates.rows(); ++r) {
                if (QString refused = takeCell(updates.cells, r, was); !refused.isEmpty())
                    return refused;
                if (now != was)
                    if (QString refused = takeCell(updates.cells, r, now); !refused.isEmpty())
                        return refused;
            }
        }
        lastCell = nullptr;
        const InsertBlock& block = packet.inserts;
        for (qsizetype r = 0; r < block.rows(); ++r)
            if (QString refused = takeCell(block, r, col); !refused.isEmpty())
                return refused;
    } else {
        businesses = businessesOf(s, w, {}, params);
    }
    for (const Value& b : businesses) {
        if (!allowed(s, access.funcs, b))
            return refusalText(provider, access.funcs, b);
    }
    try {
        for (const Value& b : businesses)
            requireBusiness(s, b);
        checkRefs(s, access, {}, params, businesses);
    } catch (const Error& e) {
        return e.message();
    }
    return QString();
}

} // namespace ravel::server
