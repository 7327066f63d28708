#pragma once

#include <QString>

// Operation kinds ("OperVid"), the one set of names the client and the server use for them.

namespace ravel::operkind {

inline constexpr int Empty = 0;
inline constexpr int Ware = 1;
inline constexpr int Finance = 2;
inline constexpr int Service = 3;
inline constexpr int Offset = 4;
inline constexpr int WareOpening = 101;
inline constexpr int FinanceOpening = 102;
inline constexpr int ServiceOpening = 103;
inline constexpr int Reservation = 201;
inline constexpr int RateDifference = -1;

/// The kind's caption as the archive shows it (the server's kinds table holds the same, "OperVidName");
/// empty for a kind that is none of these.
inline QString caption(int kind) {
    switch (kind) {
    case Empty:
        return QStringLiteral("Пустая");
    case Ware:
        return QStringLiteral("Складская");
    case Finance:
        return QStringLiteral("Финансовая");
    case Service:
        return QStringLiteral("Услуга");
    case Offset:
        return QStringLiteral("Взаимозачет");
    case WareOpening:
        return QStringLiteral("Остаток товара");
    case FinanceOpening:
        return QStringLiteral("Остаток денег");
    case ServiceOpening:
        return QStringLiteral("Остаток услуг");
    case Reservation:
        return QStringLiteral("Резервирование");
    case RateDifference:
        return QStringLiteral("Курсовая разница");
    default:
        return QString();
    }
}

} // namespace ravel::operkind
