#pragma once

#include <QString>
#include <QStringList>

/// The check marks of the archive frame's three parameter menus. The type and visa menus become provider
/// parameters at the next refresh, the user menu the local filter.
struct ArcMenuState {
    enum class User { Self, NonUser, Seted, All };
    enum class Visa { Viza, NonViza, All };

    bool miWH = true;
    bool miFin = true;
    bool miOffer = true;
    bool miEmpty = true;
    bool miRateCH = true;
    bool miOper201 = true;
    bool miMirr = true;
    User user = User::All;
    Visa visa = Visa::All;

    /// Whether the type menu leaves any kind out (its button turns red).
    bool typeNarrowed() const {
        return !(miWH && miFin && miOffer && miEmpty && miRateCH && miOper201 && miMirr);
    }

    /// The user menu's part of a local filter, " AND (...)" or empty; `self` is the logged-in user's id.
    QString userCondition(const QString& self) const {
        switch (user) {
        case User::Self:
            return QStringLiteral(" AND (id_UserChecker=") + self + QLatin1Char(')');
        case User::NonUser:
            return QStringLiteral(" AND (id_UserChecker IS NULL)");
        case User::Seted:
            return QStringLiteral(" AND (id_UserChecker IS NOT NULL)");
        case User::All:
            break;
        }
        return {};
    }
};
