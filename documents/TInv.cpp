#include "documents/TInv.h"

#include "common/Funcs.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/model/BankCode.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/OptionalDateEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>

using namespace ravel;

namespace {

// Bank codes are whole numbers shown with their leading zeros.
bool invIsBankCode(const QString& field) {
    return field.endsWith(QLatin1String("BIK"));
}

Value invDateValue(const OptionalDateEdit* e) {
    return e->isEmpty() ? Value() : Value(DateTime::fromQDate(e->optionalDate()));
}

QFormLayout* invGroupForm(QGridLayout* grid, const QString& title, int row, int col) {
    auto* box = new QGroupBox(title);
    auto* form = new QFormLayout(box);
    grid->addWidget(box, row, col);
    return form;
}

QWidget* invWithButton(QLineEdit* edit, QPushButton* button) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edit, 1);
    h->addWidget(button);
    return w;
}

DataGridColumn invColumn(const char* field, const QString& title, int width, const QString& format = {},
                         bool readOnly = false, bool sum = false) {
    DataGridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    c.displayFormat = format;
    c.readOnly = readOnly;
    if (sum) {
        DataGridFooterCell f;
        f.kind = DataGridFooterCell::Kind::Sum;
        f.displayFormat = QStringLiteral("0.00");
        c.footers = {f};
    }
    return c;
}

} // namespace

TInv::TInv(QWidget* notify) : TDocForm(notify, m_model), m_model(*DM) {
    auto* grid = new QGridLayout;
    auto* top = new QFormLayout;
    addDate(top, QStringLiteral("Дата составления"), docfield::DocDate);
    addText(top, QStringLiteral("Номер"), docfield::DocNum, 50);
    cbDocCur = new QComboBox(this);
    cbDocCur->setObjectName(QStringLiteral("cbDocCur"));
    top->addRow(QStringLiteral("Валюта"), cbDocCur);
    cbVAT = new QComboBox(this);
    cbVAT->setObjectName(QStringLiteral("cbVAT"));
    cbVAT->setEditable(true);
    top->addRow(QStringLiteral("НДС (%)"), cbVAT);
    connect(cbVAT, &QComboBox::currentTextChanged, this, &TInv::rateChosen);
    grid->addLayout(top, 0, 0);

    QFormLayout* sender = invGroupForm(grid, InvTexts::GrpSender, 1, 0);
    BitBtn3 = new QPushButton(QStringLiteral("..."), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn1 = new QPushButton(QStringLiteral("..."), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    QLineEdit* org = addText(nullptr, {}, invfield::OrgName, 255);
    sender->addRow(QStringLiteral("Название"), invWithButton(org, BitBtn3));
    addText(sender, QStringLiteral("Адрес"), QStringLiteral("Address"), 255);
    addText(sender, QStringLiteral("ОКПО"), QStringLiteral("OKPO"), 20);
    addText(sender, QStringLiteral("ОКПД"), QStringLiteral("OKPD"), 20);
    QLineEdit* bank = addText(nullptr, {}, QStringLiteral("Bank"), 255);
    sender->addRow(QStringLiteral("Банк"), invWithButton(bank, BitBtn1));
    addText(sender, QStringLiteral("БИК"), QStringLiteral("BIK"), 9);
    addText(sender, QStringLiteral("Р/счет"), QStringLiteral("Acc"), 255);
    addText(sender, QStringLiteral("Кор/с"), QStringLiteral("CorAcc"), 255);
    addText(sender, QStringLiteral("Подразделение"), QStringLiteral("Dept"), 255);
    connect(BitBtn3, &QPushButton::clicked, this, &TInv::BitBtn3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TInv::BitBtn1Click);

    const std::pair<QString, QString> sides[] = {{InvTexts::GrpReceiver, QStringLiteral("RC_")},
                                                 {InvTexts::GrpPayer, QStringLiteral("Payer_")}};
    int col = 1;
    for (const auto& [title, prefix] : sides) {
        QFormLayout* f = invGroupForm(grid, title, 1, col++);
        addText(f, QStringLiteral("Название"), prefix + QStringLiteral("Name"), 255);
        addText(f, QStringLiteral("Адрес"), prefix + QStringLiteral("Address"), 255);
        addText(f, QStringLiteral("Банк"), prefix + QStringLiteral("Bank"), 255);
        addText(f, QStringLiteral("БИК"), prefix + QStringLiteral("BIK"), 9);
        addText(f, QStringLiteral("Р/счет"), prefix + QStringLiteral("Acc"), 255);
        addText(f, QStringLiteral("Кор/с"), prefix + QStringLiteral("CorAcc"), 255);
    }

    QFormLayout* basis = invGroupForm(grid, QString(), 0, 1);
    addText(basis, QStringLiteral("Основание"), QStringLiteral("Base"), 255);
    addDate(basis, QStringLiteral("Дата"), QStringLiteral("Base_Date"));
    addText(basis, QStringLiteral("Номер"), QStringLiteral("Base_Num"), 20);
    addText(basis, QStringLiteral("Отпуск разрешил"), QStringLiteral("Chif_FIO"), 255);
    addText(basis, QStringLiteral("Должность"), QStringLiteral("Chif_Post"), 255);
    QFormLayout* signs = invGroupForm(grid, QString(), 0, 2);
    addText(signs, QStringLiteral("Главный бухгалтер"), QStringLiteral("Buh"), 255);
    addText(signs, QStringLiteral("Отпустил"), QStringLiteral("Puter_Name"), 255);
    addText(signs, QStringLiteral("Должность"), QStringLiteral("Puter_post"), 255);
    addDate(signs, QStringLiteral("Дата"), QStringLiteral("Puter_Date"));
    body()->addLayout(grid);

    DataGridColumn numb;
    numb.title = QStringLiteral("№№");
    numb.rowNumber = true;
    numb.readOnly = true;
    numb.width = 40;
    const QString money = QStringLiteral("0.00");
    addLinesGrid({numb, invColumn("WareName", QStringLiteral("Наименование"), 220),
                  invColumn("MesName", QStringLiteral("Ед. изм|Наименование"), 70),
                  invColumn("MesCode", QStringLiteral("Ед. изм|Код по ОКЕИ"), 60),
                  invColumn("PackType", QStringLiteral("Вид упаковки"), 70),
                  invColumn("AmountInPalace", QStringLiteral("Количество|в одном месте"), 70),
                  invColumn("PalaceCount", QStringLiteral("Количество|мест. штук"), 70),
                  invColumn("Brutto", QStringLiteral("Масса брутто"), 70),
                  invColumn("Amount", QStringLiteral("Кол-во"), 70, QStringLiteral("#,##0.00")),
                  invColumn("Price", QStringLiteral("Цена"), 80, money),
                  invColumn("VAT", QStringLiteral("НДС|ставка (%)"), 60, money, true),
                  invColumn("VATVal", QStringLiteral("НДС|сумма"), 80, money, true, true),
                  invColumn("woVAT", QStringLiteral("Без НДС"), 80, money, true, true),
                  invColumn("SummWare", QStringLiteral("Сумма"), 90, money, false, true)});
    resize(1000, 760);
}

TInv::~TInv() = default;

QLineEdit* TInv::addText(QFormLayout* form, const QString& label, const QString& field, int size) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("ed") + field);
    e->setMaxLength(size);
    m_texts.insert(field, e);
    if (form)
        form->addRow(label, e);
    return e;
}

OptionalDateEdit* TInv::addDate(QFormLayout* form, const QString& label, const QString& field) {
    auto* e = new OptionalDateEdit(this);
    e->setObjectName(QStringLiteral("ed") + field);
    m_dates.insert(field, e);
    form->addRow(label, e);
    return e;
}

void TInv::fillRates() {
    const QSignalBlocker quiet(cbVAT);
    cbVAT->clear();
    cbVAT->addItems(m_model.vatRates());
    const Value rate = m_model.header().fieldByName(invfield::VAT)->value();
    cbVAT->setEditText(rate.isNull() ? QString() : QString::number(rate.toDouble()));
}

void TInv::rateChosen(const QString& text) {
    if (m_showing || !m_model.header().active() || m_model.readOnly())
        return;
    bool ok = false;
    const double rate = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok && !text.trimmed().isEmpty())
        return;
    m_model.setVAT(ok ? Value(rate) : Value());
}

void TInv::showFields() {
    m_showing = true;
    ClientDataSet& h = m_model.header();
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const Value v = h.fieldByName(it.key())->value();
        it.value()->setText(invIsBankCode(it.key()) ? BankCodeText(v) : v.toString());
    }
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it) {
        const Value v = h.fieldByName(it.key())->value();
        if (v.isNull())
            it.value()->clear();
        else
            it.value()->setOptionalDate(v.toDateTime().date());
    }
    cbDocCur->clear();
    ClientDataSet& cur = m_model.currencies();
    if (cur.active()) {
        int found = -1;
        const Value id = h.fieldByName(invfield::DocCur)->value();
        for (int i = 0; i < cur.recordCount(); ++i) {
            cbDocCur->addItem(cur.valueAt(i, cur.fieldByName(invfield::DocCurName)->index()).toString(),
                              cur.valueAt(i, cur.fieldByName(invfield::DocCur)->index()).toInt());
            if (cur.valueAt(i, cur.fieldByName(invfield::DocCur)->index()) == id)
                found = i;
        }
        // A currency the list no longer holds stays the invoice's until the user picks another.
        cbDocCur->setCurrentIndex(found);
    }
    fillRates();
    m_showing = false;
}

void TInv::storeFields() {
    ClientDataSet& h = m_model.header();
    if (!h.active() || h.isEmpty())
        return;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const QString text = it.value()->text().trimmed();
        if (invIsBankCode(it.key())) {
            bool ok = false;
            const qint64 code = text.toLongLong(&ok);
            storeHeaderValue(h, it.key(), ok ? Value(code) : Value());
        } else {
            storeHeaderValue(h, it.key(), headerText(it.value()->text()));
        }
    }
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it) {
        const Value date = invDateValue(it.value());
        // The stored time of day stays when the day is the same.
        const Value old = h.fieldByName(it.key())->value();
        if (date.isNull() || old.isNull() || old.toDateTime().date() != date.toDateTime().date())
            storeHeaderValue(h, it.key(), date);
    }
    if (cbDocCur->currentIndex() >= 0) {
        storeHeaderValue(h, invfield::DocCur, Value(cbDocCur->currentData().toInt()));
        ClientDataSet& cur = m_model.currencies();
        if (cur.locate(invfield::DocCur, Value(cbDocCur->currentData().toInt()))) {
            // Printing names the chosen currency.
            for (const QString& name : {invfield::DocCurName, invfield::DocCurPartName})
                storeHeaderValue(h, name, cur.fieldByName(name)->value());
        }
    }
    if (h.state() == DataSetState::Edit || h.state() == DataSetState::Insert)
        h.post();
}

QWidget* TInv::editorOf(const QString& field) {
    if (QWidget* d = m_dates.value(field))
        return d;
    return m_texts.value(field);
}

void TInv::BitBtn3Click() {
    auto& select = Openers::get().SelectDocOrg;
    if (!select.isSet())
        return;
    storeFields();
    DocOrgChoice choice;
    choice.id = m_model.header().fieldByName(invfield::OrgId)->value();
    const qint64 business = m_model.header().fieldByName(docfield::Business)->value().toInt();
    if (!select(this, business, choice))
        return;
    m_model.applyOrg(choice);
    showFields();
}

void TInv::BitBtn1Click() {
    auto& select = Openers::get().SelectDocOrgBank;
    const Value org = m_model.header().fieldByName(invfield::OrgId)->value();
    if (!select.isSet() || org.isNull())
        return;
    storeFields();
    DocOrgBankChoice bank;
    if (!select(this, org.toInt(), bank))
        return;
    m_model.applyBank(bank);
    showFields();
}

void ShowDocInv(QWidget* notify, const TDocPrintParams& params, ClientDataSet* header, ClientDataSet* lines) {
    DM->CheckRight(func::Documents, Value());
    auto* w = new TInv(notify);
    try {
        w->LoadDoc(params, header, lines);
        w->show();
    } catch (...) {
        delete w;
        throw;
    }
}

#include "moc_TInv.cpp"
