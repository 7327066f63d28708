/*
 * Edits a place of the kind given to the constructor, which the model uses for its loading, groups
 * and saving. LoadData fills the widgets from the record, or from defaults for a new place, and
 * then builds the group list for the resulting business. SaveData gathers the widgets back into a
 * record and keeps the form open if the model refuses it.
 */
#include "catalogs/places/TPlaceDetailForm.h"

#include "catalogs/places/PlaceFlagBoxes.h"
#include "core/TDM.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace ravel;

TPlaceDetailForm::TPlaceDetailForm(QWidget* parent, const PlaceKind& kind)
    : TDetailForm(parent), m_model(*DM, kind) {
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMaxLength(50);
    AddrEdit = new QPlainTextEdit(this);
    AddrEdit->setObjectName(QStringLiteral("AddrEdit"));
    fields->addRow(QStringLiteral("Наименование:"), NameEdit);
    fields->addRow(QStringLiteral("Адрес:"), AddrEdit);
    addBusinessField(QStringLiteral("Бизнес:"));
    GroupCombo = new QComboBox(this);
    GroupCombo->setObjectName(QStringLiteral("GroupCombo"));
    GroupCombo->setMaxVisibleItems(8);
    fields->addRow(QStringLiteral("Группа:"), GroupCombo);
    flags.create(this, fields);
    addRequired(BusinessEdit, QStringLiteral("Бизнес"));
    addRequired(NameEdit, QStringLiteral("Наименование"));
    NameEdit->setFocus();
}

void TPlaceDetailForm::LoadData() {
    QString bsnName;
    DM->GetBsnName(business, bsnName);
    showBusiness(bsnName);
    // Null and negative ids mean a new place; 0 already counts as an existing one.
    const bool existing = !id.isNull() && id.toInt() > -1;
    if (existing) {
        PlaceRecord rec;
        rec.id = id;
        if (m_model.load(rec)) {
            NameEdit->setText(rec.name);
            AddrEdit->setPlainText(rec.addr);
            showBusiness(rec.businessName);
            business = rec.business;
            flags.show(rec);
            group = rec.group;
        }
    } else {
        flags.showNew();
    }
    // Filled only now because loading may have replaced both the business, which decides the
    // groups offered, and the group to select.
    GroupCombo->clear();
    GroupCombo->addItem(TxtNoGroupItem, QVariant());
    for (const PlaceGroup& g : m_model.groups(business))
        GroupCombo->addItem(g.name, QVariant::fromValue(g.id));
    const int found = group.isNull() ? -1 : GroupCombo->findData(QVariant::fromValue(group.toInt()));
    // Entry 0 is the "no group" item, used for a Null group and for one not in the list. With
    // groups 4 and 7 listed, group 7 is found at index 2, while group 9 gives -1 and falls back to
    // 0.
    GroupCombo->setCurrentIndex(found > 0 ? found : 0);
    lockBusinessIfSet();
}

Value TPlaceDetailForm::chosenGroup() const {
    const QVariant d = GroupCombo->currentData();
    // The "no group" item carries an invalid QVariant, which turns into a Null group here.
    return d.isValid() ? Value(d.toLongLong()) : Value();
}

bool TPlaceDetailForm::SaveData() {
    PlaceRecord rec;
    rec.id = id;
    rec.name = NameEdit->text();
    rec.business = business;
    rec.addr = MemoToText(AddrEdit);
    flags.take(rec);
    rec.group = chosenGroup();
    // A refused save keeps the form open with what the user typed.
    if (!m_model.save(rec)) {
        // The model remembers whether the name was taken, so this must be asked right after the
        // failed save.
        showPlaceSaveRefused(this, m_model.nameTaken(), m_model.kind(), rec.name);
        NameEdit->setFocus();
        return false;
    }
    // Lets the opener find the saved place, a newly added one included.
    id = rec.id;
    return true;
}

#include "moc_TPlaceDetailForm.cpp"
