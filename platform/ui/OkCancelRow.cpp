#include "platform/ui/OkCancelRow.h"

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
    if (onOk)
        QObject::connect(row.ok, &QPushButton::clicked, dialog, onOk);
    else
        QObject::connect(row.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row.layout = new QHBoxLayout;
    row.layout->addStretch();
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    if (into)
        into->addLayout(row.layout);
    return row;
}

} // namespace ravel
