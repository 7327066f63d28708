#include "catalogs/explorer/TEForm.h"

#include "catalogs/explorer/TfEForm.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

QPointer<TEForm>& openForm() {
    static QPointer<TEForm> form;
    return form;
}

} // namespace

TEForm::TEForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EForm"));
    setWindowTitle(QStringLiteral("Объекты системы"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fEForm1 = new TfEForm(this);
    layout->addWidget(fEForm1);
    openForm() = this;
}

TEForm::~TEForm() {
    if (openForm() == this)
        openForm() = nullptr;
}

TEForm* TEForm::instance() {
    return openForm().data();
}

void TEForm::Init(const TSelectedObj& preselection, const ravel::Value& bsn) {
    m_bsn = bsn;
    fEForm1->Init(preselection, bsn, ravel::Value(false), EFormKinds);
}

#include "moc_TEForm.cpp"
