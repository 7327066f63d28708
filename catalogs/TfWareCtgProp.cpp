/*
 * Loads one ware category into a client dataset, lets the user edit it and writes it back through
 * remote calls on the data module's connection. The dataset sits between the controls and the
 * server: Init fills it and then the controls, ConfirmChanges copies the controls back and
 * validates them, and Save reads the dataset alone. So the caller has to run Init, ConfirmChanges
 * and Save in that order, and go on to Save when ConfirmChanges returned true. An id of -1 in FID
 * marks a category not yet added and chooses between the add and the edit call.
 */
#include "catalogs/TfWareCtgProp.h"

#include "catalogs/uFormApi_Ware.h"
#include "core/ServerTrans.h"
#include "core/TDM.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using ravel::Value;

namespace {
const QChar Slash(u'/');
}

TfWareCtgProp::TfWareCtgProp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fWareCtgProp"));
    edParent = new QLineEdit(this);
    edParent->setObjectName(QStringLiteral("edParent"));
    edParent->setReadOnly(true);
    btnParent = new QPushButton(QStringLiteral("..."), this);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    // The filter sees key presses before the line edit does, which lets eventFilter refuse a slash
    // before it reaches the text.
    edName->installEventFilter(this);
    edShortName = new QLineEdit(this);
    edShortName->setObjectName(QStringLiteral("edShortName"));
    edShortName->setMaxLength(100);
    chDisabled = new QCheckBox(QStringLiteral("Заблокировать"), this);
    // Hidden, yet still loaded by Init and written back by writeControls, so the record's flag
    // survives an edit.
    chDisabled->setVisible(false);
    auto* parentRow = new QWidget(this);
    auto* pl = new QHBoxLayout(parentRow);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(edParent, 1);
    pl->addWidget(btnParent);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Родительская категория"), parentRow);
    form->addRow(QStringLiteral("Название"), edName);
    form->addRow(QStringLiteral("Короткое название"), edShortName);
    form->addRow(QString(), chDisabled);
    connect(btnParent, &QPushButton::clicked, this, &TfWareCtgProp::btnParentClick);
    if (DM)
        cdsCtgGoodsProp.setProvider(DM->rsCA, QStringLiteral("dsCtgGoodsProp"));
}

bool TfWareCtgProp::eventFilter(QObject* watched, QEvent* event) {
    // Tests the text the key yields rather than its key code, so a slash is caught whichever key
    // of the layout types it. Pasted text does not come through here as a slash, which is why
    // ConfirmChanges searches the whole name again.
    if (watched == edName && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text().contains(Slash)) {
        QApplication::beep();
        ravel::DialogService::show(ravel::MessageKind::Error, CapSlashInName, TxtSlashInName,
                                   ravel::MessageButton::Ok);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfWareCtgProp::Init(qint64 id, qint64 business, const Value& parent) {
    FID = Value(id);
    FBsn = business;
    // UnverifiedWares counts as no parent: it becomes null, so it is not stored as the parent id
    // of a new category.
    FParent = !parent.isNull() && parent.toInt() == UnverifiedWares ? Value() : parent;
    cdsCtgGoodsProp.close();
    cdsCtgGoodsProp.setParam(QStringLiteral("@id_Ctg"), Value(id));
    cdsCtgGoodsProp.open();
    // A new category, or an id that brought no row, gets a local record with defaults, so the
    // field reads below have a row to work on.
    if (id == -1 || cdsCtgGoodsProp.isEmpty()) {
        chDisabled->setEnabled(false);
        cdsCtgGoodsProp.append();
        cdsCtgGoodsProp.fieldByName(QStringLiteral("Disabled"))->setValue(Value(false));
        cdsCtgGoodsProp.fieldByName(QStringLiteral("id_business"))->setValue(Value(business));
        cdsCtgGoodsProp.fieldByName(QStringLiteral("id_BaseCtg_Goods"))->setValue(FParent);
        if (!FParent.isNull()) {
            // The call hands the parent's name back in the third argument, so args[2] is read
            // after it reports success.
            QVector<Value> args{Value(0), FParent, Value()};
            if (DM->rsCA->call(QStringLiteral("CtgByID"), args).toBool())
                cdsCtgGoodsProp.fieldByName(QStringLiteral("ParentName"))->setValue(args[2]);
        }
        // Posting leaves the dataset in Browse state, which writeControls tests before it calls
        // edit.
        cdsCtgGoodsProp.post();
    }
    auto text = [this](const char* f) { return cdsCtgGoodsProp.fieldByName(QLatin1String(f))->asString(); };
    edParent->setText(text("ParentName"));
    edName->setText(text("Name"));
    edShortName->setText(text("ShortName"));
    chDisabled->setChecked(cdsCtgGoodsProp.fieldByName(QStringLiteral("Disabled"))->asBoolean());
}

void TfWareCtgProp::writeControls() {
    bool changed = false;
    auto put = [&](const char* field, const Value& v) {
        ravel::Field* f = cdsCtgGoodsProp.fieldByName(QLatin1String(field));
        // Leaving equal values alone keeps an untouched row out of edit mode, so nothing is posted
        // for it.
        if (Value::sameValue(f->value(), v))
            return;
        if (cdsCtgGoodsProp.state() == ravel::DataSetState::Browse)
            cdsCtgGoodsProp.edit();
        f->setValue(v);
        changed = true;
    };
    put("Name", Value(edName->text()));
    put("ShortName", Value(edShortName->text()));
    put("Disabled", Value(chDisabled->isChecked()));
    if (cdsCtgGoodsProp.state() != ravel::DataSetState::Browse)
        cdsCtgGoodsProp.post();
}

bool TfWareCtgProp::ConfirmChanges() {
    using ravel::DialogService;
    using ravel::MessageKind;
    // Runs before the checks, so the dataset holds the typed values even when a check below fails.
    writeControls();
    const QString name = edName->text();
    if (name.trimmed().isEmpty()) {
        DialogService::show(MessageKind::Error, TxtNotAllData, TxtNoName, ravel::MessageButton::Ok);
        edName->setFocus();
        return false;
    }
    if (name.contains(Slash)) {
        DialogService::show(MessageKind::Error, CapSlashInName, TxtSlashInName, ravel::MessageButton::Ok);
        edName->setFocus();
        // Selects the first slash so that typing replaces it: in "A/B" the index is 1 and one
        // character is selected.
        edName->setSelection(int(name.indexOf(Slash)), 1);
        return false;
    }
    // The parent comes from the dataset, not from FParent, because btnParentClick changes the
    // field alone. A result of -1 means the name is taken.
    QVector<Value> check{Value(1), Value(FBsn),
                         cdsCtgGoodsProp.fieldByName(QStringLiteral("id_BaseCtg_Goods"))->value(),
                         Value(name), FID};
    if (DM->rsCA->call(QStringLiteral("UN_Check_Ctg_Ware"), check).toInt() == -1) {
        DialogService::show(MessageKind::Error, CapCtgNameTaken, TxtCtgNameTaken, ravel::MessageButton::Ok);
        edName->setFocus();
        return false;
    }
    // A new category has no earlier values to compare, so it needs no confirmation.
    if (FID.toInt() == -1)
        return true;
    QStringList list;
    LogFieldChange(cdsCtgGoodsProp, QStringLiteral("Name"), QStringLiteral("Название"), list, true,
                   QStringLiteral("0.##"));
    LogFieldChange(cdsCtgGoodsProp, QStringLiteral("ShortName"), QStringLiteral("Короткое название"), list,
                   true, QStringLiteral("0.##"));
    LogFieldChange(cdsCtgGoodsProp, QStringLiteral("Disabled"), QStringLiteral("Заблокировать"), list, false,
                   QStringLiteral("0.##"));
    if (list.isEmpty())
        return true;
    return DialogService::show(MessageKind::Confirmation, TxtConfirmChanges,
                               TxtChangedData + QLatin1Char('\n') + list.join(QLatin1Char('\n')),
                               ravel::MessageButton::Yes | ravel::MessageButton::No) ==
           ravel::MessageButton::Yes;
}

bool TfWareCtgProp::Save() {
    ravel::WaitCursor wait;
    try {
        ServerTransGuard tr;
        auto v = [this](const char* f) { return cdsCtgGoodsProp.fieldByName(QLatin1String(f))->value(); };
        const Value business = v("id_business");
        const Value parent = v("id_BaseCtg_Goods");
        // Name, short name and the flag are converted, so a null field goes out as text or a
        // boolean; business and parent keep their null.
        const Value name(v("Name").toString());
        const Value shortName(v("ShortName").toString());
        const Value disabled(v("Disabled").toBool());
        if (FID.toInt() == -1) {
            QVector<Value> args{business, parent, name, shortName, disabled};
            const qint64 id = DM->rsCA->call(QStringLiteral("Ctg_GoodsAdd"), args).toInt();
            // Returning here skips Commit, so the transaction stays uncommitted.
            if (id == -1)
                return false;
            FID = Value(id);
        } else {
            QVector<Value> args{FID, business, parent, name, shortName, disabled};
            if (DM->rsCA->call(QStringLiteral("Ctg_GoodsEdit"), args).toInt() != 1)
                return false;
        }
        tr.Commit();
        return true;
    } catch (const std::exception&) {
        // Exceptions from the transaction or the calls end here, so the caller sees false without
        // the cause.
        return false;
    }
}

void TfWareCtgProp::btnParentClick() {
    Value id;
    QString name;
    if (!SelectWareCtg(Value(FBsn), id, name, true, false, FID, false))
        return;
    if (cdsCtgGoodsProp.state() == ravel::DataSetState::Browse)
        cdsCtgGoodsProp.edit();
    cdsCtgGoodsProp.fieldByName(QStringLiteral("id_BaseCtg_Goods"))->setValue(id);
    cdsCtgGoodsProp.fieldByName(QStringLiteral("ParentName"))
        ->setValue(name.isEmpty() ? Value() : Value(name));
    // Posted at once, so ConfirmChanges finds the chosen parent in the row and the dataset is back
    // in Browse state.
    cdsCtgGoodsProp.post();
    edParent->setText(name);
}
