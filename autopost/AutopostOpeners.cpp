/*
 * Registers the auto-posting windows and operations with the shared Openers, so that callers reach
 * them without including their headers. The constants list can also live inside a panel of another
 * window, which showCnstPanel fills on first use.
 */
#include "autopost/AutopostOpeners.h"

#include "autopost/TAPNList.h"
#include "autopost/TAPNOper.h"
#include "autopost/TAPOperList.h"
#include "autopost/TCnstItem.h"
#include "autopost/TfCnstItem.h"
#include "core/Openers.h"

#include <QVBoxLayout>

namespace {

// The caller keeps the frame pointer between calls: the first call creates the list and stores it
// there, later ones find it by the cast and just load the business. The panel must come without a
// layout, as it gets one here.
void showCnstPanel(QWidget* panel, QWidget*& frame, qint64 business) {
    auto* list = qobject_cast<TfCnstItem*>(frame);
    if (!list) {
        list = new TfCnstItem(panel);
        list->setObjectName(QStringLiteral("fCnstItem"));
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(list);
        frame = list;
    }
    list->Load(business);
}

} // namespace

void RegisterAutopostOpeners() {
    Openers& o = Openers::get();
    o.command(MainCommand::aCnstItem).set([](QWidget*) { ShowCnstItem(); });
    o.ShowCnstPanel.set(showCnstPanel);
    o.ShowAPNOper.set(ShowAPNOper);
    o.GenerateAPOperations.set(GenerateAPOperations);
    o.command(MainCommand::aAPNList).set([](QWidget*) { ShowAPNList(); });
}
