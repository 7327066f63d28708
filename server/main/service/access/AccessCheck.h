#pragma once

#include "platform/data/DataPacket.h"
#include "server/main/service/access/Access.h"

#include <optional>

namespace ravel::server {

class Session;

/// Enforces a declared Access for one request before its handler runs.
class AccessCheck {
public:
    /// A method call: nullopt when it may run; else the declared failure answer. Throws ServerFault when no
    /// answer is declared, and for an id that names no row or a row the user may not see.
    static std::optional<Value> call(Session& s, const QString& method, const Access& access,
                                     const QVector<Value>& args);
    /// Opening a provider: throws ServerFault naming the right the user lacks, or for a bad id.
    static void open(Session& s, const QString& provider, const Access& access, const Params& params);
    /// A change packet: empty when it may be applied, else the reason it is refused.
    static QString packet(Session& s, const QString& provider, const Access& access, const ChangePacket& packet,
                          const Params& params);

    /// Whether call() of args asks what it asked of before: every argument it reads is the same (kind
    /// and bits). Under one CheckMemo generation, while answers are kept, it then answers alike. False for
    /// a business the family computes.
    static bool asksAlike(const Access& access, const QVector<Value>& args, const QVector<Value>& before);
    /// The businesses a call's rights are checked in (Null: any business, -1: without one).
    static QVector<Value> businessesOf(Session& s, const BusinessOf& where, const QVector<Value>& args,
                                       const Params& params = {});
    /// The session user may act in business b with one of funcs (none: he sees b).
    static bool allowed(Session& s, const QVector<int>& funcs, const Value& b);
};

} // namespace ravel::server
