#include "catalogs/dictionaries/TSMGList.h"

#include "catalogs/dictionaries/TBsnDictForm.h"
#include "catalogs/dictionaries/TfMSG.h"
#include "core/TMainForm.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

QPointer<TSMGList> MessagesWindow;

} // namespace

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
}

void TSMGList::Refresh() {
    fMSG->Refresh();
}

void ShowMSGList() {
    if (MessagesWindow) {
        TMainForm::BringChildToFront(MessagesWindow);
        return;
    }
    auto* window = new TSMGList;
    MessagesWindow = window;
    TMainForm::ShowChildWindow(window);
    window->Refresh();
}

#include "moc_TSMGList.cpp"
