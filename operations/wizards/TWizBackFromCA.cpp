/*
 * Puts the page TfWizBackFromCA into a wizard window and hands the base class's steps on to it.
 * The page does the checking and saving; SetParams must load an operation into it before the user
 * can confirm anything meaningful.
 */
#include "operations/wizards/TWizBackFromCA.h"

#include "operations/wizards/TfWizBackFromCA.h"
#include "operations/wizards/model/WizTexts.h"

#include <QVBoxLayout>

TWizBackFromCA::TWizBackFromCA(QObject* owner) : TWizForm(owner) {
    setWindowTitle(WizTexts::CapBackFromCA);
    resize(675, 320);
    setMinimumSize(600, 320);
    fWizBackFromCA1 = new TfWizBackFromCA(this);
    body()->addWidget(fWizBackFromCA1);
}

void TWizBackFromCA::SetParams(qint64 id_Oper) {
    fWizBackFromCA1->Init(id_Oper);
}

bool TWizBackFromCA::Validate() {
    return fWizBackFromCA1->Validate();
}

bool TWizBackFromCA::SaveData() {
    return fWizBackFromCA1->Save();
}

qint64 TWizBackFromCA::noticeId() const {
    return fWizBackFromCA1->idOper();
}

#include "moc_TWizBackFromCA.cpp"
