/*
 * Asks for the object that is to replace a given one. The constructor takes the object to correct,
 * chooseTarget lets the user pick another of the same kind into m_obj, and relink hands both ids
 * to the model.
 */
#include "catalogs/explorer/TReLink.h"

#include "catalogs/explorer/uFormApi_Obj.h"
#include "core/TDM.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

// The model is built from *DM, so the data module must exist before this dialog does.
TReLink::TReLink(int id, const QString& name, quint8 kind, QWidget* parent)
    : QDialog(parent), m_model(*DM), m_id(id), m_kind(kind) {
    setObjectName(QStringLiteral("ReLink"));
    setWindowTitle(QStringLiteral("Переназначение"));
    // The target starts as the object itself, so without a choice relink passes the same id twice.
    m_obj.ID = Value(id);
    m_obj.Name = name;
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Edit2 = new QLineEdit(name, this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    form->addRow(QStringLiteral("Исправляемый объект"), Edit2);
    auto* row = new QHBoxLayout;
    edNew = new QLineEdit(name, this);
    edNew->setObjectName(QStringLiteral("edNew"));
    edNew->setReadOnly(true);
    BitBtn3 = new QPushButton(QStringLiteral("..."), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    row->addWidget(edNew, 1);
    row->addWidget(BitBtn3);
    form->addRow(QStringLiteral("Новое значение"), row);
    root->addLayout(form);
    const ravel::OkCancelRow strip = ravel::OkCancelRow::add(this, root);
    btnOk = strip.ok;
    btnCancel = strip.cancel;
    connectGuarded(BitBtn3, &QPushButton::clicked, this, [this] { chooseTarget(); });
    // The size is fixed at the layout's hint but at least 420 wide: a hint of 300 by 130 gives 420
    // by 130.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

void TReLink::chooseTarget() {
    m_obj.ObjType = m_kind;
    // The mask has just the bit of this kind set, so kind 3 gives 8. The shown name changes only
    // when the selector reports a choice.
    if (SelectUnivObjectEx(this, Value(), m_obj, Value(), static_cast<quint16>(1u << m_kind)))
        edNew->setText(m_obj.Name);
}

bool TReLink::relink() {
    return m_model.relink(m_kind, m_id, m_obj.ID);
}

#include "moc_TReLink.cpp"
