/*
 * Puts the page TfWizBackToCA into a wizard window and hands the base class's steps on to it.
 * SetParams loads the operation after construction; checks, saving and the id reported to the
 * opener then come from the page.
 */
#include "operations/wizards/TWizBackToCA.h"

#include "operations/wizards/TfWizBackToCA.h"
#include "operations/wizards/model/WizTexts.h"

#include <QVBoxLayout>

TWizBackToCA::TWizBackToCA(QObject* owner) : TWizForm(owner) {
    setWindowTitle(WizTexts::CapBackToCA);
    resize(658, 400);
    setMinimumSize(600, 400);
    fWizBackToCA1 = new TfWizBackToCA(this);
    body()->addWidget(fWizBackToCA1);
}

void TWizBackToCA::SetParams(qint64 id_Oper) {
    fWizBackToCA1->Init(id_Oper);
}

bool TWizBackToCA::Validate() {
    return fWizBackToCA1->Validate();
}

bool TWizBackToCA::SaveData() {
    return fWizBackToCA1->Save();
}

qint64 TWizBackToCA::noticeId() const {
    return fWizBackToCA1->idOper();
}

#include "moc_TWizBackToCA.cpp"
