/*
 * Builds the child window for the constants of the business picked on top and passes each business
 * change to the frame's Load. ShowCnstItem raises the registered window when there is one,
 * otherwise creates it, and the constructor registers it.
 */
#include "autoposting/TCnstItem.h"

#include "autoposting/TfCnstItem.h"
#include "autoposting/model/ApTexts.h"
#include "core/TMainForm.h"
#include "core/model/RegKeyPath.h"

#include <QPointer>

using namespace ravel;

namespace {

// Becomes null by itself when the window is destroyed, so instance never returns a deleted window.
QPointer<TCnstItem>& cnstItemWindow() {
    static QPointer<TCnstItem> window;
    return window;
}

} // namespace

TCnstItem::TCnstItem(QWidget* parent)
    : ApBusinessWindow(parent, QStringLiteral("CnstItem"), aptext::CnstCaption) {
    fCnstItem = new TfCnstItem(this);
    fCnstItem->setObjectName(QStringLiteral("fCnstItem"));
    follow(fCnstItem, RegKeyPath() + QStringLiteral("\\CnstItem\\TCnstItem"),
           [this](qint64 business) { fCnstItem->Load(business); });
    cnstItemWindow() = this;
}

TCnstItem::~TCnstItem() = default;

TCnstItem* TCnstItem::instance() {
    return cnstItemWindow().data();
}

void ShowCnstItem() {
    if (TCnstItem* open = TCnstItem::instance()) {
        TMainForm::BringChildToFront(open);
        return;
    }
    TMainForm::ShowChildWindow(new TCnstItem);
}

#include "moc_TCnstItem.cpp"
