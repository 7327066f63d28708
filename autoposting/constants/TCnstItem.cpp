/*
 * Hosts the constants frame in a window that follows the chosen business: the callback given to
 * follow reloads the frame for each business it receives. The constructor records the window in
 * singleWindow, where instance looks it up.
 */
#include "autoposting/constants/TCnstItem.h"

#include "autoposting/constants/TfCnstItem.h"
#include "autoposting/model/ApTexts.h"
#include "core/SingleWindow.h"
#include "core/model/RegKeyPath.h"

using namespace ravel;

TCnstItem::TCnstItem(QWidget* parent)
    : ApBusinessWindow(parent, QStringLiteral("CnstItem"), aptext::CnstCaption) {
    // The frame is a child of the window, so Qt deletes it with the window.
    fCnstItem = new TfCnstItem(this);
    fCnstItem->setObjectName(QStringLiteral("fCnstItem"));
    follow(fCnstItem, RegKeyPath() + QStringLiteral("\\CnstItem\\TCnstItem"),
           [this](qint64 business) { fCnstItem->Load(business); });
    singleWindow<TCnstItem>() = this;
}

TCnstItem::~TCnstItem() = default;

TCnstItem* TCnstItem::instance() {
    return singleWindow<TCnstItem>().data();
}

void ShowCnstItem() {
    showSingleChild<TCnstItem>();
}

#include "moc_TCnstItem.cpp"
