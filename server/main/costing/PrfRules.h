#pragma once

#include "platform/data/DataPacket.h"

#include <QString>
#include <initializer_list>
#include <optional>

namespace ravel::server {

class Session;
class Statement;

/// The profit-and-loss figures of an operation line as SQL over a relation with the columns of the kept
/// rows `op_ArcLine` (the archive row view has them too), so that the reports' sums and the rows of their
/// details come from one definition and add up.
class PrfRules {
public:
    enum class Kind { Ware, Finance, Offset, Rate };
    /// The four kinds in the order their profit and cost columns are sent.
    static constexpr Kind Kinds[] = {Kind::Ware, Kind::Finance, Kind::Offset, Kind::Rate};

    /// The line's signed figure of kind k: its profit when above 0, its cost when below.
    static QString figure(Kind k, const QString& a);
    /// A sale line: outgoing ware line to a counterparty, Koeff 0.
    static QString isSale(const QString& a);
    static QString cost(const QString& a);
    static QString sum(const QString& a);

    /// Figures nearer 0 than this count as 0: they are float sums of money kept in ten-thousandths.
    static constexpr double Hair = 0.00005;
};

/// The lines a report or detail reads: business, period, one operation, the user's permits. Reading it
/// checks the user's right in the business the lines come from.
struct PrfScope {
    bool any = false; // false: no lines at all
    qint64 business = 0;
    qint64 from = 0;
    qint64 to = 0;
    std::optional<qint64> oper;
    qint64 user = 0;
    bool ppp = false;

    /// funcs empty: seeing the business is enough. toParam names the period's end parameter.
    static PrfScope read(Session& s, const Params& p, const QString& provider,
                         std::initializer_list<int> funcs, const QString& toParam);
    /// The condition over alias a (with op_ArcLine's columns): side 0, not deleted, kinds that can earn.
    QString where(const QString& a) const;
    void bind(Statement& st) const;
};

} // namespace ravel::server
