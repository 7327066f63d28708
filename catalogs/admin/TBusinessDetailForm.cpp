#include "catalogs/admin/TBusinessDetailForm.h"

#include "catalogs/admin/uFormApi_Admin.h"
#include "common/Names.h"
#include "core/model/ServerTrans.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

using namespace ravel;

namespace {

const QString CapMissing = QStringLiteral("Введены не все данные");

struct NewCurrency {
    const char* name;
    const char* shortName;
    const char* iso;
    const char* code;
    double rate;
    const char* partName;
};

const NewCurrency Dollar{"Доллар США", "долл", "USD", "840", 27, "цент"};
const NewCurrency Euro{"Евро", "евро", "EUR", "978", 35, "евроцент"};

qint64 addCurrency(const NewCurrency& c) {
    QVector<Value> args{QString::fromUtf8(c.name),
                        QString::fromUtf8(c.shortName),
                        QString::fromLatin1(c.iso),
                        QString::fromLatin1(c.code),
                        true,
                        1,
                        c.rate,
                        true,
                        Value(),
                        -1,
                        QString::fromUtf8(c.partName)};
    return DM->rsCA->call(names::method::CurrencyAdd_2, args).toInt();
}

} // namespace

TBusinessDetailForm::TBusinessDetailForm(QWidget* parent) : TDetailForm(parent) {
    setObjectName(QStringLiteral("TBusinessDetailForm"));
    NameEdit = new QLineEdit(this);
    NameEdit->setMaxLength(50);
    ShortNameEdit = new QLineEdit(this);
    ShortNameEdit->setMaxLength(5);
    NumEdit = new QLineEdit(this);
    NumEdit->setMaxLength(5);
    NumEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9]*")), NumEdit));
    cbCrn = new QComboBox(this);
    cbCrn->addItems({QStringLiteral("Рубли РФ"), QStringLiteral("Доллары США"), QStringLiteral("Евро"),
                     QStringLiteral("Указать валюту")});
    cbCrn->setCurrentIndex(-1);
    fields->addRow(QStringLiteral("Название"), NameEdit);
    fields->addRow(QStringLiteral("Короткое название"), ShortNameEdit);
    fields->addRow(QStringLiteral("Код"), NumEdit);
    fields->addRow(QStringLiteral("Учетная валюта"), cbCrn);
    btnOk->setText(QStringLiteral("Ok"));
}

void TBusinessDetailForm::LoadData() {
    ClientDataSet rec;
    rec.setProvider(DM->rsCA, names::provider::dsGetBusiness);
    rec.setParam(QStringLiteral("Id"), id);
    rec.open();
    const bool isNew = id.toInt() == -1;
    if (!rec.isEmpty()) {
        NameEdit->setText(rec.fieldByName(QStringLiteral("Name"))->value().toString());
        ShortNameEdit->setText(rec.fieldByName(QStringLiteral("ShortName"))->value().toString());
        NumEdit->setText(rec.fieldByName(QStringLiteral("Num"))->value().toString());
        currencyId = rec.fieldByName(QStringLiteral("id_Currency"))->value();
    }
    if (!isNew) {
        ClientDataSet cur;
        cur.setProvider(DM->rsCA, names::provider::dsCur2);
        cur.setParam(QStringLiteral("@FastAccess"), Value());
        cur.setParam(QStringLiteral("@AvForPay"), true);
        cur.setParam(QStringLiteral("@id_Bsn"), id);
        cur.open();
        const bool base = cur.locate(QStringLiteral("Id_Currency"), currencyId) &&
                          cur.fieldByName(QStringLiteral("Base"))->value().toBool();
        cbCrn->setCurrentIndex(base ? 0 : 3);
    }
    // A new business's own currency needs the currency properties frame; until it is embedded here a new
    // business takes one of the three fixed choices (CheckData refuses item 3).
    cbCrn->setEnabled(isNew);
}

bool TBusinessDetailForm::CheckData() {
    auto fail = [](QWidget* w, const QString& text) {
        DialogService::show(MessageKind::Error, CapMissing, text, MessageButton::Ok);
        w->setFocus();
        return false;
    };
    if (NameEdit->text().trimmed().isEmpty())
        return fail(NameEdit, QStringLiteral("Не введено название"));
    if (ShortNameEdit->text().trimmed().isEmpty())
        return fail(ShortNameEdit, QStringLiteral("Не введено короткое название"));
    if (NumEdit->text().trimmed().isEmpty())
        return fail(NumEdit, QStringLiteral("Не введен код"));
    if (cbCrn->currentIndex() < 0 || (id.toInt() == -1 && cbCrn->currentIndex() == 3))
        return fail(cbCrn, QStringLiteral("Не выбран валюта"));
    return true;
}

bool TBusinessDetailForm::SaveData() {
    if (!CheckData())
        return false;
    const bool isNew = id.toInt() == -1;
    // One transaction: a refused step takes the currencies added before it back with it.
    ServerTransGuard trans(DM->rsCA);
    qint64 dollar = 0;
    qint64 euro = 0;
    Value currency = 0;
    if (isNew) {
        dollar = addCurrency(Dollar);
        euro = addCurrency(Euro);
        if (dollar <= 0 || euro <= 0) {
            trans.Rollback();
            DialogService::error(TxtSaveFailed);
            return false;
        }
        switch (cbCrn->currentIndex()) {
        case 0: {
            ClientDataSet cur;
            cur.setProvider(DM->rsCA, names::provider::dsCur2);
            cur.setParam(QStringLiteral("@FastAccess"), Value());
            cur.setParam(QStringLiteral("@AvForPay"), true);
            cur.setParam(QStringLiteral("@id_Bsn"), -1);
            cur.open();
            currency = cur.locate(QStringLiteral("Base"), true)
                           ? cur.fieldByName(QStringLiteral("Id_Currency"))->value()
                           : Value(0);
            break;
        }
        case 1:
            currency = dollar;
            break;
        case 2:
            currency = euro;
            break;
        }
    }
    QVector<Value> args{isNew ? 0 : 1,   id,   NameEdit->text(), ShortNameEdit->text(), currency,
                        NumEdit->text(), false};
    const Value answer = DM->rsCA->call(names::method::SetBusinessDetail, args);
    if (answer.isNull() || answer.toInt() < 0) {
        trans.Rollback();
        DialogService::error(TxtSaveFailed);
        return false;
    }
    id = answer.toInt();
    if (isNew) {
        for (qint64 c : {dollar, euro})
            DM->rsCA->call(names::method::SetCurid_Bsn, {c, id});
    }
    trans.Commit();
    if (isNew)
        DM->ReloadBusinesses();
    return true;
}
