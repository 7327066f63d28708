/*
 * Connects the auto-posting lists, editors and generation to the shared Openers, which lets the
 * main window and other subsystems start them without knowing their classes.
 * RegisterAutopostingOpeners must run before any of these is called.
 */
#include "autoposting/AutopostingOpeners.h"

#include "autoposting/accruals/TAPNList.h"
#include "autoposting/accruals/TAPNOper.h"
#include "autoposting/conditions/TAPList.h"
#include "autoposting/constants/TCnstItem.h"
#include "autoposting/constants/TfCnstItem.h"
#include "autoposting/generation/TAPOperList.h"
#include "core/Openers.h"

#include <QVBoxLayout>

namespace {

// Creates the list only when the caller's frame pointer holds none, and stores it there for the
// next call. Every call loads the business, so switching businesses reuses the same widget.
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

void RegisterAutopostingOpeners() {
    Openers& o = Openers::get();
    o.command(MainCommand::aCnstItem).set([](QWidget*) { ShowCnstItem(); });
    o.ShowCnstPanel.set(showCnstPanel);
    o.ShowAPNOper.set(ShowAPNOper);
    o.GenerateAPOperations.set(GenerateAPOperations);
    o.command(MainCommand::aAPNList).set([](QWidget*) { ShowAPNList(); });
    o.command(MainCommand::aAPList).set([](QWidget*) { ShowAPList(); });
    // Marked last, once all the openers above are set.
    o.markLinked(Subsystem::Autoposting);
}
