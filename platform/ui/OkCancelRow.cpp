/*
 * Creates the two closing buttons of a dialog, wires them through guarded slots and puts them
 * after a stretch, which pushes them to the right. The dialog is the buttons' parent.
 */
#include "platform/ui/OkCancelRow.h"

#include "platform/ui/GuardedSlot.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace ravel {

OkCancelRow OkCancelRow::add(QDialog* dialog, QBoxLayout* into, const std::function<void()>& onOk) {
    OkCancelRow row;
    row.ok = new QPushButton(QStringLiteral("OK"), dialog);
    row.ok->setObjectName(QStringLiteral("btnOk"));
    row.ok->setDefault(true);
    row.cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    row.cancel->setObjectName(QStringLiteral("btnCancel"));
    // An empty function tests false. The member pointer to accept() is called virtually, so a
    // dialog's own override runs.
    if (onOk)
        connectGuarded(row.ok, &QPushButton::clicked, dialog, onOk);
    else
        connectGuarded(row.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    connectGuarded(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row.layout = new QHBoxLayout;
    row.layout->addStretch();
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    if (into)
        into->addLayout(row.layout);
    return row;
}

} // namespace ravel
