#include "documents/TActCL.h"

#include "core/Openers.h"
#include "core/TDM.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"

#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace ravel;
namespace AF = actclfield;

TActCL::TActCL(QWidget* notify) : TDocForm(notify, m_model), m_model(*DM), m_editors(this) {
    auto* top = new QFormLayout;
    m_editors.addDate(top, QStringLiteral("Дата составления"), docfield::DocDate);
    m_editors.addText(top, QStringLiteral("Номер"), docfield::DocNum, 50);
    m_editors.addCurrency(top, QStringLiteral("Валюта"), m_model.currencies());
    body()->addLayout(top);
    auto* sides = new QHBoxLayout;
    for (int n : {1, 2}) {
        auto* box =
            new QGroupBox(n == 1 ? QStringLiteral("Организация") : QStringLiteral("Контрагент"), this);
        auto* form = new QFormLayout(box);
        QLineEdit* name = m_editors.addText(nullptr, QString(), AF::side("OrgName", n), 255);
        if (n == 1) {
            BitBtn3 = new QPushButton(QStringLiteral("..."), this);
            BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
            QFont bold = BitBtn3->font();
            bold.setBold(true);
            BitBtn3->setFont(bold);
            auto* row = new QHBoxLayout;
            row->addWidget(name, 1);
            row->addWidget(BitBtn3);
            form->addRow(QStringLiteral("Название"), row);
        } else {
            form->addRow(QStringLiteral("Название"), name);
        }
        m_editors.addMoney(form, QStringLiteral("Задолженность"), AF::side("Summ", n));
        m_editors.addText(form, QStringLiteral("Основание"), AF::side("Doc", n), 1000);
        m_editors.addText(form, QStringLiteral("Должность"), AF::side("Post", n), 255);
        m_editors.addText(form, QStringLiteral("Сотрудник"), AF::side("Name", n), 255);
        sides->addWidget(box, 1);
    }
    body()->addLayout(sides);
    auto* bottom = new QFormLayout;
    m_editors.addMoney(bottom, QStringLiteral("Сумма взаимозачета"), AF::Summ);
    body()->addLayout(bottom);
    body()->addStretch(1);
    connect(BitBtn3, &QPushButton::clicked, this, &TActCL::BitBtn3Click);
    resize(760, 420);
}

TActCL::~TActCL() = default;

void TActCL::showFields() {
    m_editors.show(m_model.header());
}

void TActCL::storeFields() {
    ClientDataSet& h = m_model.header();
    if (!h.active() || h.isEmpty())
        return;
    m_editors.store(h, [&h](const QString& field, const Value& v) { storeHeaderValue(h, field, v); });
    if (h.state() == DataSetState::Edit || h.state() == DataSetState::Insert)
        h.post();
}

QWidget* TActCL::editorOf(const QString& field) {
    return m_editors.editorOf(field);
}

void TActCL::BitBtn3Click() {
    auto& select = Openers::get().SelectDocOrg;
    if (!select.isSet())
        return;
    storeFields();
    DocOrgChoice choice;
    choice.id = m_model.header().fieldByName(AF::OrgId)->value();
    const qint64 business = m_model.header().fieldByName(docfield::Business)->value().toInt();
    if (!select(this, business, choice))
        return;
    m_model.applyOrg(choice);
    showFields();
}

void ShowActCL(QWidget* notify, const TDocPrintParams& params, ClientDataSet* header, ClientDataSet* lines) {
    ShowDocWindow<TActCL>(notify, params, header, lines);
}

#include "moc_TActCL.cpp"
