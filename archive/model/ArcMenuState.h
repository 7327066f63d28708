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
};
