#pragma once

#include "archive/model/ArcMenuState.h"

class QAction;

/// The items of the filter menus both archive frames carry: the operation kinds shown, whose operations
/// (the checker) and which visas. Each frame's Actions derive from it.
struct ArcFilterActions {
    QAction* miWH = nullptr;
    QAction* miFin = nullptr;
    QAction* miOffer = nullptr;
    QAction* miEmpty = nullptr;
    QAction* miRateCH = nullptr;
    QAction* miSelf = nullptr;
    QAction* miNonUser = nullptr;
    QAction* miSeted = nullptr;
    QAction* miAllUser = nullptr;
    QAction* miViza = nullptr;
    QAction* miNonViza = nullptr;
    QAction* miAll = nullptr;
};

/// A filter menu's item: its action, object name and caption.
struct ArcFilterItem {
    QAction* ArcFilterActions::*action;
    const char* name;
    const char* caption;
};

/// A kind of operations shown or hidden, with the state it sets.
struct ArcKindItem {
    ArcFilterItem item;
    bool ArcMenuState::*shown;
};

/// The kinds both frames filter by, in menu order (the full archive adds its own after them).
inline const ArcKindItem ArcKindItems[] = {
    {{&ArcFilterActions::miWH, "miWH", "Складские операции"}, &ArcMenuState::miWH},
    {{&ArcFilterActions::miFin, "miFin", "Финансовые операции"}, &ArcMenuState::miFin},
    {{&ArcFilterActions::miOffer, "miOffer", "Взаимозачетные операции"}, &ArcMenuState::miOffer},
    {{&ArcFilterActions::miEmpty, "miEmpty", "Пустые операции"}, &ArcMenuState::miEmpty},
    {{&ArcFilterActions::miRateCH, "miRateCH", "Курсовые изменения"}, &ArcMenuState::miRateCH},
};

/// The checker menu's items in the order of ArcMenuState::User; the last is checked at first.
inline const ArcFilterItem ArcUserItems[] = {
    {&ArcFilterActions::miSelf, "miSelf", "Только свои"},
    {&ArcFilterActions::miNonUser, "miNonUser", "Неназначеные"},
    {&ArcFilterActions::miSeted, "miSeted", "Назначенные"},
    {&ArcFilterActions::miAllUser, "miAllUser", "Все операции"},
};

/// The visa menu's items in the order of ArcMenuState::Visa; the last is checked at first.
inline const ArcFilterItem ArcVisaItems[] = {
    {&ArcFilterActions::miViza, "miViza", "Завизированные"},
    {&ArcFilterActions::miNonViza, "miNonViza", "Незавизированные"},
    {&ArcFilterActions::miAll, "miAll", "Все"},
};
