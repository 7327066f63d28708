/*
 * Wraps the messages frame in a window of which one is kept; the opener passes Refresh as the step
 * to run on the window it shows.
 */
#include "catalogs/dictionaries/TSMGList.h"

#include "catalogs/dictionaries/TBsnDictForm.h"
#include "catalogs/dictionaries/TfMSG.h"
#include "core/SingleWindow.h"

#include <QVBoxLayout>

TSMGList::TSMGList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SMGList"));
    setWindowTitle(QStringLiteral("Сообщения"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    fMSG = new TfMSG(this);
    fMSG->setObjectName(QStringLiteral("fMSG"));
    layout->addWidget(fMSG);
    fMSG->LoadState();
    // Enters this window in the slot kept for its class, the one for the single messages window.
    singleWindow<TSMGList>() = this;
}

void TSMGList::Refresh() {
    fMSG->Refresh();
}

void ShowMSGList() {
    showSingleChildThen<TSMGList>([](TSMGList& w) { w.Refresh(); });
}

#include "moc_TSMGList.cpp"
