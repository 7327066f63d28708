/*
 * Hosts the explorer frame in a window that deletes itself when closed. The constructor enters the
 * window in the singleWindow slot that instance reads, and Init passes the preselection and
 * business on to the frame.
 */
#include "catalogs/explorer/TEForm.h"

#include "catalogs/explorer/TfEForm.h"
#include "core/SingleWindow.h"

#include <QVBoxLayout>

TEForm::TEForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EForm"));
    setWindowTitle(QStringLiteral("Объекты системы"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fEForm1 = new TfEForm(this);
    layout->addWidget(fEForm1);
    singleWindow<TEForm>() = this;
}

TEForm::~TEForm() {
    // The slot is emptied only if it still points here, so another window's entry survives.
    if (singleWindow<TEForm>() == this)
        singleWindow<TEForm>() = nullptr;
}

TEForm* TEForm::instance() {
    return singleWindow<TEForm>().data();
}

void TEForm::Init(const TSelectedObj& preselection, const ravel::Value& bsn) {
    m_bsn = bsn;
    fEForm1->Init(preselection, bsn, ravel::Value(false), EFormKinds);
}

#include "moc_TEForm.cpp"
