#include "catalogs/wares/TWareMemo.h"

#include "catalogs/wares/uFormApi_Ware.h"
#include "common/Names.h"
#include "core/model/ServerTrans.h"
#include "core/TDM.h"
#include "core/TPrgForm.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using ravel::Value;
namespace names = ravel::names;

TWareMemo::TWareMemo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Список товаров"));
    edMeasure = new QLineEdit(this);
    edMeasure->setObjectName(QStringLiteral("edMeasure"));
    edMeasure->setReadOnly(true);
    btnMeasure = new QPushButton(QStringLiteral("..."), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Единица измерения"), this));
    top->addWidget(edMeasure, 1);
    top->addWidget(btnMeasure);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    connect(btnMeasure, &QPushButton::clicked, this, &TWareMemo::btnMeasureClick);
    connect(btnOK, &QPushButton::clicked, this, &TWareMemo::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TWareMemo::btnMeasureClick() {
    const WareMeasurePicker& pick = wareMeasurePicker();
    if (!pick)
        return;
    Value id(FMeasure);
    QString name = edMeasure->text();
    if (pick(this, FBsn, id, name)) {
        edMeasure->setText(name);
        FMeasure = id.toInt();
    }
}

void TWareMemo::accept() {
    using ravel::DialogService;
    if (edMeasure->text().trimmed().isEmpty()) {
        DialogService::show(ravel::MessageKind::Error, TxtNotAllData, TxtNoMeasure, ravel::MessageButton::Ok);
        edMeasure->setFocus();
        return;
    }
    const int lines = Memo1->toPlainText().isEmpty() ? 0 : Memo1->document()->blockCount();
    if (lines == 0) {
        DialogService::show(ravel::MessageKind::Error, TxtNotAllData, TxtNoWareNames,
                            ravel::MessageButton::Ok);
        Memo1->setFocus();
        return;
    }
    QVector<Value> args{Value(0), Value(FCategory), Value()};
    if (DM->rsCA->call(names::method::CtgByID, args).toBool()) {
        const QString text = QStringLiteral("Добавить") + QString::number(lines) +
                             QStringLiteral(" товаров в категорию ") + args[2].toString() + QLatin1Char('?');
        if (DialogService::show(
                ravel::MessageKind::Confirmation, QStringLiteral("Подтвердите оптовое создание товаров"),
                text, ravel::MessageButton::Yes | ravel::MessageButton::No) != ravel::MessageButton::Yes)
            return;
    }
    QDialog::accept();
}

bool TWareMemo::CreateWares() {
    FFirstID = -1;
    ravel::WaitCursor wait;
    PrgFormCloser closer;
    try {
        ServerTransGuard tr(DM->rsCA);
        Memo1->setPlainText(Memo1->toPlainText().trimmed());
        const QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
        const Value category = FCategory == UnverifiedWares ? Value() : Value(FCategory);
        for (int i = 0; i < lines.size(); ++i) {
            ShowPrgForm(this, i + 1, int(lines.size()), QStringLiteral("Создание товаров..."));
            const QString name = lines.at(i).trimmed();
            if (name.isEmpty())
                continue;
            QVector<Value> check{Value(0), category, Value(name), Value()};
            if (DM->rsCA->call(names::method::UN_Check_Ware, check).toInt() != 1)
                continue;
            QVector<Value> add{Value(0),     category,        Value(name), Value(), Value(),
                               Value(false), Value(FMeasure), Value(),     Value(), Value(),
                               Value(),      Value(),         Value()};
            const qint64 id = DM->rsCA->call(names::method::WareAdd, add).toInt();
            if (id == -1)
                return false;
            if (FFirstID == -1)
                FFirstID = id;
        }
        tr.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
