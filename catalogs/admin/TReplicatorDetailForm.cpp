#include "catalogs/admin/TReplicatorDetailForm.h"

#include "catalogs/admin/TListPair.h"
#include "catalogs/admin/uFormApi_Admin.h"
#include "catalogs/base/CatalogWidgets.h"
#include "common/Names.h"
#include "core/model/ServerTrans.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

using namespace ravel;

namespace {

// Stands in the password edit of a stored replicator; it is never sent unless the user edits the field.
const QString ReplicatorPasswordFiller(10, QLatin1Char('*'));

} // namespace

TReplicatorDetailForm::TReplicatorDetailForm(QWidget* parent) : TDetailForm(parent) {
    setObjectName(QStringLiteral("TReplicatorDetailForm"));
    NameEdit = lineEdit(this, 50);
    ShortNameEdit = lineEdit(this, 5);
    LoginEdit = lineEdit(this, 20);
    PasswordEdit = lineEdit(this, 20);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    DelPeriodEdit = new QLineEdit(this);
    // Days with up to two decimals, "." or "," whatever the locale; SaveData reads them with NumberParser.
    DelPeriodEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9 \u00A0]{0,9}([.,][0-9]{0,2})?")), DelPeriodEdit));
    DisabledCheckBox = new QCheckBox(QStringLiteral("Заблокировано:"), this);
    businesses = new TListPair(this);
    fields->addRow(new QLabel(QStringLiteral("Общие данные:"), this));
    fields->addRow(QStringLiteral("Имя:"), NameEdit);
    fields->addRow(QStringLiteral("Кратк. имя:"), ShortNameEdit);
    fields->addRow(QStringLiteral("Логин:"), LoginEdit);
    fields->addRow(QStringLiteral("Пароль:"), PasswordEdit);
    fields->addRow(QStringLiteral("Период очистки \r\nбазы, дней:"), DelPeriodEdit);
    fields->addRow(DisabledCheckBox);
    fields->addRow(new QLabel(QStringLiteral("Бизнесы репликатора:"), this));
    auto* captions = new QWidget(this);
    auto* cl = new QHBoxLayout(captions);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new QLabel(QStringLiteral("Все бизнесы "), captions));
    cl->addStretch(1);
    cl->addWidget(new QLabel(QStringLiteral("Выбранные бизнесы "), captions));
    fields->addRow(captions);
    fields->addRow(businesses);
    addRequired(DelPeriodEdit, QStringLiteral("Период очистки базы"));
    addRequired(PasswordEdit, QStringLiteral("Пароль"));
    addRequired(LoginEdit, QStringLiteral("Логин"));
    addRequired(ShortNameEdit, QStringLiteral("Краткое наименование"));
    addRequired(NameEdit, QStringLiteral("Наименование"));
    connect(PasswordEdit, &QLineEdit::textEdited, this, [this](const QString& t) { FPassword = t; });
}

void TReplicatorDetailForm::LoadData() {
    FPassword.clear();
    PasswordEdit->clear();
    if (id.toInt() != -1) {
        ClientDataSet rec;
        rec.setProvider(DM->rsCA, names::provider::dsGetReplicatorInfo);
        rec.setParam(QStringLiteral("Id"), id);
        rec.setParam(QStringLiteral("CallType"), 1);
        rec.open();
        auto value = [&rec](const char* name) {
            Field* f = rec.findField(QLatin1String(name));
            return f ? f->value() : Value();
        };
        NameEdit->setText(value("Name").toString());
        ShortNameEdit->setText(value("ShortName").toString());
        LoginEdit->setText(value("Login").toString());
        const Value period = value("DelPeriod");
        DelPeriodEdit->setText(period.isNull() ? QString() : QString::number(period.toDouble()));
        DisabledCheckBox->setChecked(value("Disabled").toBool());
        if (!rec.isEmpty())
            PasswordEdit->setText(ReplicatorPasswordFiller);
    }
    businesses->Load(
        AdminMembers(names::provider::dsGetReplicatorInfo, id, 2, QStringLiteral("Id_Business")),
        AdminMembers(names::provider::dsGetReplicatorInfo, id, 3, QStringLiteral("Id_Business")));
}

bool TReplicatorDetailForm::SaveData() {
    double period = 0;
    const NumberParser::Status read = NumberParser().readDouble(DelPeriodEdit->text(), &period);
    if (read != NumberParser::Status::Number && read != NumberParser::Status::Empty) {
        DelPeriodEdit->setFocus();
        DialogService::show(MessageKind::Error, QString(), NumberParser::message(read, DelPeriodEdit->text()),
                            MessageButton::Ok, MessageButton::Ok, this);
        return false;
    }
    const bool isNew = id.toInt() == -1;
    QVector<Value> args{isNew ? 0 : 1,     id,        NameEdit->text(), ShortNameEdit->text(),
                        LoginEdit->text(), FPassword, period,           DisabledCheckBox->isChecked()};
    // The record and its businesses together: a refused list leaves no half-saved replicator behind.
    ServerTransGuard trans(DM->rsCA);
    const Value answer = DM->rsCA->call(names::method::SetReplicatorDetail, args);
    if (!AdminCallDone(answer, TxtSaveFailed))
        return false;
    if (!AdminCallDone(DM->rsCA->call(names::method::SetReplBusiness, {answer, businesses->SelectedIdText()}),
                       TxtSaveFailed))
        return false;
    trans.Commit();
    id = answer.toInt();
    return true;
}
