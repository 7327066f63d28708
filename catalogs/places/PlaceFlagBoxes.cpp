/*
 * Builds the three flag boxes of a place's detail form and moves their states between the widgets
 * and the form's record. The box pointers are null until create has run, so it must come before
 * the other methods.
 */
#include "catalogs/places/PlaceFlagBoxes.h"

#include "catalogs/base/TDetailForm.h"
#include "catalogs/base/TFrmuInputQuery_Grp.h"
#include "catalogs/places/model/PlaceKind.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QFormLayout>

void PlaceFlagBoxes::create(QWidget* form, QFormLayout* fields) {
    cbNeedSend = new QCheckBox(QStringLiteral("Передавать в удаленные базы:"), form);
    cbNeedSend->setObjectName(QStringLiteral("cbNeedSend"));
    cbShowInRoot = new QCheckBox(CapShowInRoot, form);
    cbShowInRoot->setObjectName(QStringLiteral("cbShowInRoot"));
    DisabledCheckBox = new QCheckBox(QStringLiteral("Удалить:"), form);
    DisabledCheckBox->setObjectName(QStringLiteral("DisabledCheckBox"));
    // The box gets no row and stays invisible, yet it holds the loaded deletion mark, so that take
    // writes the same mark back on saving.
    DisabledCheckBox->setVisible(false);
    fields->addRow(cbNeedSend);
    fields->addRow(cbShowInRoot);
}

void PlaceFlagBoxes::showNew() {
    // The other two boxes keep the unchecked state in which QCheckBox starts.
    cbNeedSend->setChecked(true);
}

void PlaceFlagBoxes::showFlags(bool disabled, bool needSend, bool showInRoot) {
    DisabledCheckBox->setChecked(disabled);
    cbNeedSend->setChecked(needSend);
    cbShowInRoot->setChecked(showInRoot);
}

bool PlaceFlagBoxes::disabled() const {
    return DisabledCheckBox->isChecked();
}

bool PlaceFlagBoxes::needSend() const {
    return cbNeedSend->isChecked();
}

bool PlaceFlagBoxes::showInRoot() const {
    return cbShowInRoot->isChecked();
}

void showPlaceSaveRefused(QWidget* form, bool nameTaken, const PlaceKind& kind, const QString& name) {
    // The name is trimmed for the message only, and the caller's text is not changed.
    ravel::DialogService::error(nameTaken ? kind.nameTaken.arg(name.trimmed()) : TxtSaveRefused, {}, form);
}
