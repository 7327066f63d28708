/*
 * Lays out the power of attorney's window and answers its two choosers. The constructor ties
 * editors to header fields by name: date and number on top, the authorised person beside the
 * organisations' box, the wares last. The window derives from TFieldDocForm directly, so it has
 * its own handlers for the organisation and the bank. Each handler takes a choice, gives it to the
 * model and then shows the fields again.
 */
#include "documents/TWarrant.h"

#include "core/TDM.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

using namespace ravel;

// The base class is built before m_model and receives a reference to a member not yet constructed,
// so it can keep that reference but not read through it. DM must already be set.
TWarrant::TWarrant(QWidget* notify) : TFieldDocForm(notify, m_model), m_model(*DM) {
    auto* top = new QFormLayout;
    addDate(top, QStringLiteral("Дата составления"), docfield::DocDate);
    addText(top, QStringLiteral("Номер"), docfield::DocNum, 50);
    body()->addLayout(top);

    auto* person = new QFormLayout;
    addDate(person, QStringLiteral("Срок действия"), warrantfield::DateTo);
    addText(person, QStringLiteral("Фамилия, имя, отчество"), QStringLiteral("FIO"), 255);
    addText(person, QStringLiteral("Должность"), QStringLiteral("Post"), 255);
    addText(person, QStringLiteral("Поставщик"), warrantfield::Customer, 255);
    addText(person, QStringLiteral("Серия паспорта"), QStringLiteral("PspSer"), 20);
    addText(person, QStringLiteral("Номер паспорта"), QStringLiteral("PspNum"), 20);
    addDate(person, QStringLiteral("Дата выдачи"), warrantfield::PspDate);
    addText(person, QStringLiteral("Кем выдан"), QStringLiteral("PspOwner"), 255);

    // One box frames two columns: the issuer and the consumer on the left, the issuer's bank and
    // signatures on the right.
    auto* orgs = new QGroupBox(this);
    auto* grid = new QGridLayout(orgs);
    auto* issuer = new QFormLayout;
    issuer->addRow(QStringLiteral("Организация"),
                   addChooser(warrantfield::OrgName, "BitBtn3", [this] { BitBtn3Click(); }));
    addText(issuer, QStringLiteral("ИНН"), QStringLiteral("INN"), 12);
    addText(issuer, QStringLiteral("ОКПО"), QStringLiteral("OKPO"), 20);
    addText(issuer, QStringLiteral("Адрес"), QStringLiteral("Address"), 255);
    // The consumer is typed in by hand: its name has a plain editor, while the issuer's has a
    // chooser.
    addText(issuer, QStringLiteral("Потребитель"), warrantfield::OrgName2, 255);
    addText(issuer, QStringLiteral("ИНН"), warrantfield::INN2, 12);
    addText(issuer, QStringLiteral("Адрес"), warrantfield::Address2, 255);
    auto* bank = new QFormLayout;
    bank->addRow(QStringLiteral("Банк"),
                 addChooser(QStringLiteral("Bank"), "BitBtn1", [this] { BitBtn1Click(); }));
    addText(bank, QStringLiteral("БИК"), QStringLiteral("BIK"), 9);
    addText(bank, QStringLiteral("Рас. счет №"), QStringLiteral("Acc"), 255);
    addText(bank, QStringLiteral("Кор. счет"), QStringLiteral("CorAcc"), 255);
    addText(bank, QStringLiteral("Руководитель предприятия"), QStringLiteral("Chif"), 255);
    addText(bank, QStringLiteral("Главный бухгалтер"), QStringLiteral("Buh"), 255);
    grid->addLayout(issuer, 0, 0);
    grid->addLayout(bank, 0, 1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(person);
    // The stretch of 1 gives spare width to the organisations' box when the window is widened; the
    // person's column has none.
    middle->addWidget(orgs, 1);
    body()->addLayout(middle);

    // The returned grid is needed just to switch its context menu off below.
    DataGrid* lines =
        addLinesGrid({numberColumn(), column("WareName", QStringLiteral("Наименование"), 320),
                      column("MesName", QStringLiteral("Ед. изм"), 80),
                      column("Amount", QStringLiteral("Кол-во"), 80, QStringLiteral("#,##0.00"))});
    // The ware actions are on the tool bar only.
    lines->setContextMenuPolicy(Qt::NoContextMenu);
    resize(980, 720);
}

TWarrant::~TWarrant() = default;

// The model takes the choice before showFields() runs, since the editors are filled from it; in
// the other order they would show the former organisation.
void TWarrant::BitBtn3Click() {
    DocOrgChoice choice;
    if (!chooseOrg(m_model.header().fieldByName(warrantfield::OrgId)->value(), choice))
        return;
    m_model.applyOrg(choice);
    showFields();
}

// The bank is looked up by the issuer's id in the header, so the organisation is to be chosen
// first. A cancelled choice changes nothing.
void TWarrant::BitBtn1Click() {
    DocOrgBankChoice bank;
    if (!chooseBank(m_model.header().fieldByName(warrantfield::OrgId)->value(), bank))
        return;
    m_model.applyBank(bank);
    showFields();
}

void ShowDocWarrant(QWidget* notify, const TDocPrintParams& params, ClientDataSet* header,
                    ClientDataSet* lines) {
    ShowDocWindow<TWarrant>(notify, params, header, lines);
}

#include "moc_TWarrant.cpp"
