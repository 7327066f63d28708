/*
 * Edits the properties of one ware, moving them from a client dataset to the controls and back,
 * and sends them to the server through remote calls. Init opens the row or appends a fresh one,
 * ConfirmChanges writes the controls into it and checks them, and Save sends the posted values in
 * a transaction. Category and measure take another path: their buttons put the chosen id straight
 * into the dataset and leave it in edit mode until writeControls posts it. FCategory mirrors the
 * category id for the name check and Save. An FID of -1 means the ware is not on the server yet.
 */
#include "catalogs/TfWareProp.h"

#include "catalogs/uFormApi_Ware.h"
#include "core/ServerTrans.h"
#include "core/TDM.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

using ravel::Value;

namespace {

// Adding the widgets to the layout moves them under the row widget, which owns them from then on
// instead of their first parent.
QWidget* withButton(QWidget* parent, QLineEdit* edit, QPushButton* button) {
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(edit, 1);
    l->addWidget(button);
    return row;
}

// Null for an empty text lets setText treat an empty control and a null field as equal, so
// confirming an untouched ware does not turn nulls into empty strings.
Value textOrNull(const QString& text) {
    return text.isEmpty() ? Value() : Value(text);
}

} // namespace

TfWareProp::TfWareProp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fWareProp"));
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    edName = edit("edName");
    edName->setMaxLength(255);
    edShortName = edit("edShortName");
    edShortName->setMaxLength(100);
    edBarCode = edit("edBarCode");
    edBarCode->setMaxLength(20);
    edCategory = edit("edCategory");
    edCategory->setReadOnly(true);
    btnCategory = new QPushButton(QStringLiteral("..."), this);
    chDisabled = new QCheckBox(QStringLiteral("Заблокировано"), this);
    chDisabled->setVisible(false);
    edMeasure = edit("edMeasure");
    // Read-only because the text is the name belonging to an id; the button changes both together.
    edMeasure->setReadOnly(true);
    btnMeasure = new QPushButton(QStringLiteral("..."), this);
    edGTD = edit("edGTD");
    edCountry = edit("edCountry");
    edDocNomCode = edit("edDocNomCode");
    edDocPriceCode = edit("edDocPriceCode");
    edDocArt = edit("edDocArt");
    edDocNumber = edit("edDocNumber");
    for (QLineEdit* e : {edGTD, edDocNomCode, edDocPriceCode, edDocArt, edDocNumber})
        e->setMaxLength(50);
    edCountry->setMaxLength(255);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Название"), edName);
    form->addRow(QStringLiteral("Короткое название"), edShortName);
    form->addRow(QStringLiteral("Код"), edBarCode);
    form->addRow(QStringLiteral("Категория"), withButton(this, edCategory, btnCategory));
    form->addRow(QString(), chDisabled);
    form->addRow(QStringLiteral("Единица измерения"), withButton(this, edMeasure, btnMeasure));
    form->addRow(QStringLiteral("ГТД"), edGTD);
    form->addRow(QStringLiteral("Страна"), edCountry);
    form->addRow(QStringLiteral("Код продукции"), edDocNomCode);
    form->addRow(QStringLiteral("Номер прейскуранта"), edDocPriceCode);
    form->addRow(QStringLiteral("Артикул"), edDocArt);
    form->addRow(QStringLiteral("№ по складской картотеке"), edDocNumber);

    connect(btnCategory, &QPushButton::clicked, this, &TfWareProp::btnCategoryClick);
    connect(btnMeasure, &QPushButton::clicked, this, &TfWareProp::btnMeasureClick);
    if (DM)
        cdsGoodsProp.setProvider(DM->rsCA, QStringLiteral("dsGoodsProp"));
}

void TfWareProp::Init(const Value& category, qint64 id, qint64 business) {
    FBsn = business;
    FID = Value(id);
    // UnverifiedWares is turned into null, so a new ware starts without a category when the caller
    // passes it.
    const bool unverified = !category.isNull() && category.toInt() == UnverifiedWares;
    FCategory = unverified ? Value() : category;
    cdsGoodsProp.close();
    cdsGoodsProp.setParam(QStringLiteral("@id_Goods"), Value(id));
    cdsGoodsProp.open();
    if (id != -1 && !cdsGoodsProp.isEmpty()) {
        // For an existing ware the stored category wins over the one the caller passed.
        FCategory = cdsGoodsProp.fieldByName(QStringLiteral("id_Ctg_Goods"))->value();
    } else {
        chDisabled->setEnabled(false);
        // The appended row stays in insert mode after Init. writeControls sees that as wasEditing
        // and posts the record even if no control was changed.
        cdsGoodsProp.append();
        cdsGoodsProp.fieldByName(QStringLiteral("Disabled"))->setValue(Value(false));
        cdsGoodsProp.fieldByName(QStringLiteral("id_Ctg_Goods"))->setValue(FCategory);
    }
    auto text = [this](const char* f) { return cdsGoodsProp.fieldByName(QLatin1String(f))->asString(); };
    edName->setText(text("Name"));
    edShortName->setText(text("ShortName"));
    edBarCode->setText(text("BarCode"));
    chDisabled->setChecked(cdsGoodsProp.fieldByName(QStringLiteral("Disabled"))->asBoolean());
    edMeasure->setText(text("MeasureName"));
    edGTD->setText(text("GTD"));
    edCountry->setText(text("Country"));
    edDocNomCode->setText(text("DocNomCode"));
    edDocPriceCode->setText(text("DocPriceCode"));
    edDocArt->setText(text("DocArt"));
    edDocNumber->setText(text("DocNumber"));
    // Only a positive id is looked up; CtgByID returns the name through the third argument.
    if (!unverified && !FCategory.isNull() && FCategory.toInt() > 0) {
        QVector<Value> args{Value(0), FCategory, Value()};
        if (DM->rsCA->call(QStringLiteral("CtgByID"), args).toBool())
            edCategory->setText(args[2].toString());
    }
}

void TfWareProp::ensureEditing() {
    // Calls edit only from Browse state, so a record already being edited or inserted keeps the
    // values set so far.
    if (cdsGoodsProp.state() == ravel::DataSetState::Browse)
        cdsGoodsProp.edit();
}

// Returns whether the field was changed; writeControls collects these results to decide between
// post and cancel. The dataset must already be in an editing state.
bool TfWareProp::setText(const QString& field, const QString& text) {
    ravel::Field* f = cdsGoodsProp.fieldByName(field);
    const Value v = textOrNull(text);
    if (Value::sameValue(f->value(), v))
        return false;
    f->setValue(v);
    return true;
}

void TfWareProp::writeControls() {
    // Taken before ensureEditing changes the state. It is true after a category or measure choice
    // and for an appended ware, and such pending values have to be posted even if the controls add
    // nothing.
    const bool wasEditing = cdsGoodsProp.state() != ravel::DataSetState::Browse;
    ensureEditing();
    bool changed = false;
    ravel::Field* name = cdsGoodsProp.fieldByName(QStringLiteral("Name"));
    // The null test makes sure a null name becomes the control's text even if both read as empty.
    if (name->asString() != edName->text() || name->isNull()) {
        name->setValue(Value(edName->text()));
        changed = true;
    }
    ravel::Field* disabled = cdsGoodsProp.fieldByName(QStringLiteral("Disabled"));
    if (disabled->asBoolean() != chDisabled->isChecked() || disabled->isNull()) {
        disabled->setValue(Value(chDisabled->isChecked()));
        changed = true;
    }
    // setText stands on the left of || so that it runs for each field. With changed first, the
    // operator would stop calling it after the first difference and the remaining fields would not
    // be stored.
    for (const auto& [field, edit] :
         {std::pair{"ShortName", edShortName}, std::pair{"BarCode", edBarCode}, std::pair{"GTD", edGTD},
          std::pair{"Country", edCountry}, std::pair{"DocNomCode", edDocNomCode},
          std::pair{"DocPriceCode", edDocPriceCode}, std::pair{"DocArt", edDocArt},
          std::pair{"DocNumber", edDocNumber}})
        changed = setText(QLatin1String(field), edit->text()) || changed;
    // An untouched record must not count as changed: posting an edit marks the row.
    if (changed || wasEditing)
        cdsGoodsProp.post();
    else
        cdsGoodsProp.cancel();
}

bool TfWareProp::ConfirmChanges() {
    using ravel::DialogService;
    using ravel::MessageKind;
    // The controls go into the dataset first, because the change list further down compares the
    // row's values.
    writeControls();
    if (edName->text().trimmed().isEmpty()) {
        DialogService::show(MessageKind::Error, TxtNotAllData, TxtNoName, ravel::MessageButton::Ok);
        edName->setFocus();
        return false;
    }
    // The name is checked together with FCategory and this ware's own id; -1 means the name is
    // taken.
    QVector<Value> check{Value(1), FCategory, Value(edName->text()), FID};
    if (DM->rsCA->call(QStringLiteral("UN_Check_Ware"), check).toInt() == -1) {
        DialogService::show(MessageKind::Error, CapWareNameTaken, TxtWareNameTaken, ravel::MessageButton::Ok);
        edName->setFocus();
        return false;
    }
    const QString code = edBarCode->text().trimmed();
    if (!code.isEmpty()) {
        QVector<Value> args{Value(code)};
        const qint64 owner = DM->rsCA->call(QStringLiteral("CheckGoods"), args).toInt();
        // CheckGoods returns the id of the ware that holds the code, or -1 if none does. With FID
        // 57, an owner of 57 is this ware and passes, while 60 is refused. A new ware has FID -1,
        // so it is refused for any owner found.
        if (owner != -1 && owner != FID.toInt()) {
            DialogService::show(MessageKind::Error, CapCodeUnique,
                                QStringLiteral("Код ") + edBarCode->text() +
                                    QStringLiteral(" уже используется! Введите уникальный код."),
                                ravel::MessageButton::Ok);
            edBarCode->setFocus();
            return false;
        }
    }
    // The control is read-only, so an empty text means that a measure was neither loaded nor
    // picked.
    if (edMeasure->text().trimmed().isEmpty()) {
        DialogService::show(MessageKind::Error, TxtNotAllData, TxtNoMeasure, ravel::MessageButton::Ok);
        edMeasure->setFocus();
        return false;
    }
    if (FID.toInt() == -1)
        return true;
    QStringList list;
    // The captions are narrow literals decoded with fromUtf8 below, so they have to be encoded as
    // UTF-8.
    const std::pair<const char*, const char*> fields[] = {
        {"Name", "Название"},
        {"ShortName", "Короткое название"},
        {"BarCode", "Код"},
        {"Disabled", "Заблокировано"},
        {"Country", "Страна"},
        {"GTD", "ГТД"},
        {"DocNomCode", "Код продукции"},
        {"DocPriceCode", "Номер прейскуранта"},
        {"DocArt", "Артикул"},
        {"DocNumber", "№ по складской картотеке"},
    };
    for (const auto& [field, caption] : fields)
        LogFieldChange(cdsGoodsProp, QString::fromUtf8(field), QString::fromUtf8(caption), list, true,
                       QStringLiteral("0.##"));
    if (list.isEmpty())
        return true;
    return DialogService::show(MessageKind::Confirmation, TxtConfirmChanges,
                               TxtChangedData + QLatin1Char('\n') + list.join(QLatin1Char('\n')),
                               ravel::MessageButton::Yes | ravel::MessageButton::No) ==
           ravel::MessageButton::Yes;
}

bool TfWareProp::Save() {
    // With no pending change there is nothing to send, so success is reported without opening a
    // transaction.
    if (cdsGoodsProp.changeCount() == 0)
        return true;
    ravel::WaitCursor wait;
    try {
        ServerTransGuard tr;
        auto v = [this](const char* f) { return cdsGoodsProp.fieldByName(QLatin1String(f))->value(); };
        // UnverifiedWares is tested again because btnCategoryClick stores the picked id without
        // converting it as Init does.
        const Value ctg = !FCategory.isNull() && FCategory.toInt() == UnverifiedWares ? Value() : FCategory;
        // findField allows for a row without id_Measure; null is sent then.
        ravel::Field* measure = cdsGoodsProp.findField(QStringLiteral("id_Measure"));
        // Both calls read these values by position: WareEdit gets 0 and FID in front of them,
        // WareAdd just 0, so a change of order here affects both. Name and flag are converted and
        // never go out as null, while the optional texts keep the nulls that textOrNull stored.
        QVector<Value> values{ctg,
                              Value(v("Name").toString()),
                              v("ShortName"),
                              v("BarCode"),
                              Value(v("Disabled").toBool()),
                              measure ? measure->value() : Value(),
                              v("GTD"),
                              v("Country"),
                              v("DocNomCode"),
                              v("DocPriceCode"),
                              v("DocArt"),
                              v("DocNumber")};
        if (FID.toInt() != -1) {
            QVector<Value> args{Value(0), FID};
            args += values;
            // The edit call reports success with 1; any other result leaves without Commit.
            if (DM->rsCA->call(QStringLiteral("WareEdit"), args).toInt() != 1)
                return false;
        } else {
            QVector<Value> args{Value(0)};
            args += values;
            const qint64 id = DM->rsCA->call(QStringLiteral("WareAdd"), args).toInt();
            if (id == -1)
                return false;
            // MakeCode builds its code from FID, so a new ware needs this id first.
            FID = Value(id);
        }
        tr.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Joins the business number, the fixed part "-1-" and the ware id padded with zeros to five
// digits: with number "12" and FID 57 it gives "12-1-00057". A longer id is not cut, so 123456
// stays whole.
QString TfWareProp::MakeCode() {
    QVector<Value> args{FID};
    const Value business = DM->rsCA->call(QStringLiteral("UNSel_PL_GoodsInf"), args);
    QString num;
    DM->GetBsnNum(business, num);
    return num + QStringLiteral("-1-") + QStringLiteral("%1").arg(FID.toInt(), 5, 10, QLatin1Char('0'));
}

void TfWareProp::btnCategoryClick() {
    Value id = FCategory;
    QString name;
    if (!SelectWareCtg(Value(FBsn), id, name, false, true, Value(), false))
        return;
    // Three places have to agree: FCategory is what Save sends, the control shows the name, and
    // the dataset field marks the row as changed so that Save does not return early.
    FCategory = id;
    edCategory->setText(name);
    ensureEditing();
    cdsGoodsProp.fieldByName(QStringLiteral("id_Ctg_Goods"))->setValue(id);
}

void TfWareProp::btnMeasureClick() {
    const WareMeasurePicker& pick = wareMeasurePicker();
    // The picker is a callable that may not be set; the button then does nothing.
    if (!pick)
        return;
    Value id = cdsGoodsProp.fieldByName(QStringLiteral("id_Measure"))->value();
    QString name = edMeasure->text();
    if (!pick(window(), FBsn, id, name))
        return;
    ensureEditing();
    // Id and name are set together, because Save sends the id while ConfirmChanges tests the shown
    // name.
    cdsGoodsProp.fieldByName(QStringLiteral("id_Measure"))->setValue(id);
    cdsGoodsProp.fieldByName(QStringLiteral("MeasureName"))->setValue(Value(name));
    edMeasure->setText(name);
}
