/*
 * Hosts the saved-filter list in a window of its own and keeps it single through the singleWindow
 * slot. The constructor enters the window there, the destructor takes it out, and ShowFltList()
 * goes through the same slot to reuse it or make it.
 */
#include "filter/TFltList.h"

#include "core/SingleWindow.h"
#include "core/TDM.h"
#include "filter/TfFltList.h"

#include <QVBoxLayout>

TFltList::TFltList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFltList"));
    setWindowTitle(QStringLiteral("Фильтры"));
    // Closing destroys the window, which frees the slot for the next one.
    setAttribute(Qt::WA_DeleteOnClose);
    fFltList1 = new TfFltList(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fFltList1);
    singleWindow<TFltList>() = this;
}

TFltList::~TFltList() {
    // The slot is emptied only while it still points here, so that a window registered later is
    // not lost.
    if (singleWindow<TFltList>() == this)
        singleWindow<TFltList>() = nullptr;
}

void TFltList::Load(TSelectObjectEvent selectObject) {
    fFltList1->LoadFltList(*DM->rsFlt, DM->id_User, std::move(selectObject));
}

TFltList* TFltList::Instance() {
    return singleWindow<TFltList>().data();
}

void ShowFltList(TSelectObjectEvent selectObject) {
    showSingleChildThen<TFltList>([&](TFltList& w) { w.Load(std::move(selectObject)); });
}
