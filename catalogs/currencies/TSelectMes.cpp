/*
 * Lets the user pick one value of a business in a modal dialog and returns its id and name.
 * SelectMesValue turns its flags into a page, Fill loads that page's choices and selects the
 * incoming id, and after OK Chosen reads the selection back. m_page steers both Fill and Chosen,
 * so ShowPage has to come before them.
 */
#include "catalogs/currencies/TSelectMes.h"

#include "catalogs/currencies/TfCurSelector.h"
#include "core/TDM.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// Indexed by Page, so the order must follow the enum: currency 0, formal 1, functional 2, measure
// 3.
const QStringList SelectorPageCaptions{
    QStringLiteral("Выбор валюты"), QStringLiteral("Выбор формального распределения"),
    QStringLiteral("Выбор функционального распределения"), QStringLiteral("Выбор единиц измерения")};

// The page has no parent here; adding it to the stack gives it one, and with it an owner. The
// combo box goes back through the reference into the caller's member.
QWidget* comboPage(const QString& label, QComboBox*& combo, const QString& name) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    combo = new QComboBox(page);
    combo->setObjectName(name);
    form->addRow(label, combo);
    return page;
}

void fillCombo(QComboBox* combo, ClientDataSet& ds, const QString& key, int bsn, int id) {
    ValueChoiceModel::open(ds, bsn);
    combo->clear();
    for (ds.first(); !ds.eof(); ds.next())
        combo->addItem(ds.fieldByName(QStringLiteral("Name"))->asString(),
                       ds.fieldByName(key)->value().toVariant());
    // The first addItem has already selected index 0. An id that is not in the list gives -1,
    // which clears that selection, so Chosen reports no choice instead of the first item.
    combo->setCurrentIndex(combo->findData(QVariant(qint64(id))));
}

} // namespace

TSelectMes::TSelectMes(QWidget* parent) : QDialog(parent), m_model(*DM) {
    auto* layout = new QVBoxLayout(this);
    pcPages = new QStackedWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    auto* curPage = new QWidget;
    auto* curLayout = new QVBoxLayout(curPage);
    fCurSelector = new TfCurSelector(curPage);
    fCurSelector->setObjectName(QStringLiteral("fCurSelector"));
    curLayout->addWidget(fCurSelector);
    // Pages are added in enum order, because ShowPage uses the Page value as the stack index.
    pcPages->addWidget(curPage);
    pcPages->addWidget(
        comboPage(QStringLiteral("Формальное распр."), lcFormalDistrib, QStringLiteral("lcFormalDistrib")));
    pcPages->addWidget(
        comboPage(QStringLiteral("Функциональное распр."), lcFuncDistrib, QStringLiteral("lcFuncDistrib")));
    pcPages->addWidget(comboPage(QStringLiteral("Ед. измерения"), lcbWMes, QStringLiteral("lcbWMes")));
    layout->addWidget(pcPages);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connectGuarded(ok, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_model.bind(cdsFormal, cdsFunc);
    // The stack starts at index 0 while m_page starts at tsFormal; this call brings the two and
    // the title into line.
    ShowPage(tsFormal);
}

void TSelectMes::ShowPage(Page page) {
    m_page = page;
    pcPages->setCurrentIndex(page);
    setWindowTitle(SelectorPageCaptions.at(page));
}

void TSelectMes::Fill(int bsn, int id) {
    switch (m_page) {
    case tsFormal:
        fillCombo(lcFormalDistrib, cdsFormal, QStringLiteral("id_FormalDistrib"), bsn, id);
        break;
    case tsFunc:
        fillCombo(lcFuncDistrib, cdsFunc, QStringLiteral("id_FuncDistrib"), bsn, id);
        break;
    case tsCur:
        fCurSelector->SetBusiness(bsn, true, false);
        fCurSelector->SetCurID(id);
        break;
    case tsMes:
        break;
    }
}

// When the answer is false, id and name are left as they were.
bool TSelectMes::Chosen(int& id, QString& name) const {
    switch (m_page) {
    case tsFormal:
    case tsFunc: {
        const QComboBox* combo = m_page == tsFormal ? lcFormalDistrib : lcFuncDistrib;
        // No value chosen gives no id: the caller receives nothing rather than a broken one.
        if (combo->currentIndex() < 0)
            return false;
        id = combo->currentData().toInt();
        name = combo->currentText();
        break;
    }
    case tsCur: {
        const Value cur = fCurSelector->GetCurID();
        if (cur.isNull())
            return false;
        id = static_cast<int>(cur.toInt());
        name = fCurSelector->GetCurName().toString();
        break;
    }
    case tsMes:
        break;
    }
    return true;
}

bool SelectMesValue(bool measure, bool formal, bool functional, bool currency, int bsn, int& id,
                    QString& name) {
    TSelectMes dialog;
    // Later pairs override earlier ones: with formal and currency both set, the currency page
    // stays. With no flag set, the constructor's formal page remains.
    for (auto [flag, page] :
         {std::pair{measure, TSelectMes::tsMes}, std::pair{formal, TSelectMes::tsFormal},
          std::pair{functional, TSelectMes::tsFunc}, std::pair{currency, TSelectMes::tsCur}})
        if (flag)
            dialog.ShowPage(page);
    // id serves both ways: here it preselects a value, and after OK Chosen can replace it.
    dialog.Fill(bsn, id);
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    return dialog.Chosen(id, name);
}

#include "moc_TSelectMes.cpp"
