/*
 * Shows the approval frame in a dialog with a save button that triggers the frame's own aSave
 * action, so saving has one path.
 */
#include "catalogs/explorer/TNewObj.h"

#include "catalogs/explorer/TfNewObj.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TNewObj::TNewObj(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NewObj"));
    setWindowTitle(QStringLiteral("Визирование объектов"));
    auto* root = new QVBoxLayout(this);
    fNewObj1 = new TfNewObj(this);
    fNewObj1->useChoiceCaptions();
    root->addWidget(fNewObj1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    // The caption is copied once, here; a later change of the action's text does not reach the
    // button.
    btnSave = new QPushButton(fNewObj1->actions().aSave->text(), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Keeps Enter in the dialog from pressing the save button.
    btnSave->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, fNewObj1->actions().aSave, &QAction::trigger);
    bottom->addWidget(btnSave);
    root->addLayout(bottom);
    resize(760, 480);
}

void TNewObj::Refresh() {
    fNewObj1->Refresh();
}

#include "moc_TNewObj.cpp"
