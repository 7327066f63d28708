#include "filter/TFltList.h"

#include "core/TDM.h"
#include "core/TMainForm.h"
#include "filter/TfFltList.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

QPointer<TFltList> fltListWindow;

} // namespace

TFltList::TFltList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFltList"));
    setWindowTitle(QStringLiteral("Фильтры"));
    setAttribute(Qt::WA_DeleteOnClose);
    fFltList1 = new TfFltList(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fFltList1);
    fltListWindow = this;
}

TFltList::~TFltList() {
    if (fltListWindow == this)
        fltListWindow = nullptr;
}

void TFltList::Load(TSelectObjectEvent selectObject) {
    fFltList1->LoadFltList(*DM->rsFlt, DM->id_User, std::move(selectObject));
}

TFltList* TFltList::Instance() {
    return fltListWindow;
}

void ShowFltList(TSelectObjectEvent selectObject) {
    if (TFltList* shown = TFltList::Instance()) {
        TMainForm::BringChildToFront(shown);
        return;
    }
    auto* window = new TFltList;
    TMainForm::ShowChildWindow(window);
    window->Load(std::move(selectObject));
}
