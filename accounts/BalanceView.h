#pragma once

#include "accounts/AccCardView.h"
#include "core/model/TParamBlnc.h"
#include "platform/ui/GuardedApplication.h"

#include <exception>

class QCheckBox;
class QMenu;

/// What both settlements windows do alike beyond the account cards: "По группам" kept between windows,
/// the grid's pop-up menu, the counterparty chooser and an opening whose error is shown.
namespace balanceview {

/// "По группам", checked as the window last left it under the options key ("Grp").
QCheckBox* newGroupBox(QWidget& w, const QString& optionsKey);
void saveGroupBox(const QCheckBox& box, const QString& optionsKey);

/// The grid's pop-up menu: "Операция", "Открыть все", "Закрыть все"; the last two follow the box.
void addGridMenu(ravel::StringGrid& grid, QAction* prop, QCheckBox& groups, QAction*& expandAll,
                 QAction*& collapseAll);

/// The counterparty chooser of right 2002 over every business the user sees; false when the user cancels.
bool chooseCounterparty(ravel::Value& id, QString& name);

/// Checks right 2002, opens a new window of the kind and loads it. An error while it opens closes it and
/// is shown; the caller gets no window.
template <class Window> void show(const TParamBlnc& params) {
    DM->CheckRight(ravel::func::Settlements, ravel::Value());
    auto* w = new Window;
    try {
        w->show();
        w->Open(params);
    } catch (const std::exception&) {
        delete w;
        ravel::GuardedApplication::reportCurrentException();
    }
}

} // namespace balanceview
