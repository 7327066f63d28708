#include "catalogs/wares/TfWareCtgProp.h"

#include "catalogs/wares/uFormApi_Ware.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using ravel::Value;

TfWareCtgProp::TfWareCtgProp(QWidget* parent) : QWidget(parent), model(*DM) {
    setObjectName(QStringLiteral("fWareCtgProp"));
    edParent = new QLineEdit(this);
    edParent->setObjectName(QStringLiteral("edParent"));
    edParent->setReadOnly(true);
    btnParent = new QPushButton(QStringLiteral("..."), this);
    btnParent->setObjectName(QStringLiteral("btnParent"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    edName->installEventFilter(this);
    edShortName = new QLineEdit(this);
    edShortName->setObjectName(QStringLiteral("edShortName"));
    edShortName->setMaxLength(100);
    chDisabled = new QCheckBox(QStringLiteral("Заблокировать"), this);
    chDisabled->setObjectName(QStringLiteral("chDisabled"));
    chDisabled->setVisible(false);
    auto* parentRow = new QWidget(this);
    auto* pl = new QHBoxLayout(parentRow);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(edParent, 1);
    pl->addWidget(btnParent);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Родительская категория"), parentRow);
    form->addRow(QStringLiteral("Название"), edName);
    form->addRow(QStringLiteral("Короткое название"), edShortName);
    form->addRow(QString(), chDisabled);
    connect(btnParent, &QPushButton::clicked, this, &TfWareCtgProp::btnParentClick);
}

bool TfWareCtgProp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edName && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text().contains(CtgNameSlash)) {
        QApplication::beep();
        ravel::DialogService::show(ravel::MessageKind::Error, CapSlashInName, TxtSlashInName,
                                   ravel::MessageButton::Ok);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfWareCtgProp::Init(qint64 id, qint64 business, const Value& parent) {
    model.load(id, business, parent);
    chDisabled->setEnabled(model.isStored());
    edParent->setText(model.parentName());
    edName->setText(model.name());
    edShortName->setText(model.shortName());
    chDisabled->setChecked(model.disabled());
}

void TfWareCtgProp::writeControls() {
    model.setValues(edName->text(), edShortName->text(), chDisabled->isChecked());
}

bool TfWareCtgProp::ConfirmChanges() {
    writeControls();
    const ModelCheck check = model.check();
    if (!check.passed()) {
        ravel::DialogService::show(ravel::MessageKind::Error, check.caption, check.text,
                                   ravel::MessageButton::Ok);
        edName->setFocus();
        if (model.slashPosition() >= 0)
            edName->setSelection(model.slashPosition(), 1);
        return false;
    }
    const QStringList list = model.changeList();
    if (list.isEmpty())
        return true;
    return ravel::DialogService::show(ravel::MessageKind::Confirmation, TxtConfirmChanges,
                                      TxtChangedData + QLatin1Char('\n') + list.join(QLatin1Char('\n')),
                                      ravel::MessageButton::Yes | ravel::MessageButton::No) ==
           ravel::MessageButton::Yes;
}

bool TfWareCtgProp::Save() {
    ravel::WaitCursor wait;
    return model.save();
}

void TfWareCtgProp::btnParentClick() {
    Value id;
    QString name;
    if (!SelectWareCtg(Value(model.business()), id, name, true, false, model.id(), false))
        return;
    model.setParent(id, name);
    edParent->setText(name);
}

QString TfWareCtgProp::categoryName() const {
    return edName->text();
}

void TfWareCtgProp::focusName() {
    edName->setFocus();
}

#include "moc_TfWareCtgProp.cpp"
