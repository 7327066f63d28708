/*
 * Wraps the category frame in a dialog with OK and Cancel, leaving the data and its checks to the
 * frame. Initialize comes before the dialog is shown. OK closes it only if the frame's
 * ConfirmChanges agrees, and nothing is stored at that point: the caller runs Save after an
 * accepted dialog and then reads GetID.
 */
#include "catalogs/wares/TWareCtgProp.h"

#include "catalogs/wares/TfWareCtgProp.h"
#include "platform/ui/GuardedSlot.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using ravel::connectGuarded;

TWareCtgProp::TWareCtgProp(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Категория"));
    fWareCtgProp1 = new TfWareCtgProp(this);
    fWareCtgProp1->setObjectName(QStringLiteral("fWareCtgProp1"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fWareCtgProp1, 1);
    layout->addLayout(buttons);
    connectGuarded(btnOK, &QPushButton::clicked, this, &TWareCtgProp::accept);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TWareCtgProp::Initialize(qint64 id, qint64 business, const ravel::Value& parent) {
    fWareCtgProp1->focusName();
    // Has to precede the captions, which read the business and category names from the frame.
    // Category 17 named Чай gives: Категория товаров: Чай (17).
    fWareCtgProp1->Init(id, business, parent);
    if (id == -1) {
        setWindowTitle(QStringLiteral("Новая категория товаров - бизнес \"") +
                       fWareCtgProp1->model().businessName() + QLatin1Char('"'));
    } else {
        setWindowTitle(QStringLiteral("Категория товаров: ") + fWareCtgProp1->categoryName() +
                       QStringLiteral(" (") + QString::number(id) + QLatin1Char(')'));
    }
}

void TWareCtgProp::accept() {
    // Without agreement the base accept is not reached, so the dialog stays open with the input
    // intact.
    if (fWareCtgProp1->ConfirmChanges())
        QDialog::accept();
}

bool TWareCtgProp::Save() {
    return fWareCtgProp1->Save();
}

ravel::Value TWareCtgProp::GetID() const {
    return fWareCtgProp1->GetID();
}

#include "moc_TWareCtgProp.cpp"
