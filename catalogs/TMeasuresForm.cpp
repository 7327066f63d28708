/*
 * Joins a business chooser and the measures frame in one catalog window. Init() configures the
 * frame and makes the first load; afterwards each change in the chooser reloads the list.
 */
#include "catalogs/TMeasuresForm.h"

#include "catalogs/TMeasuresFrame.h"
#include "common/Names.h"
#include "core/TfBsnSelector.h"
#include "platform/ui/DataGrid.h"

#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

TMeasuresForm::TMeasuresForm(QWidget* parent) : TCatalogForm(parent, CapMeasures) {
    fBsnSelector1 = new TfBsnSelector(this);
    topLayout()->addWidget(fBsnSelector1);
    fMeasures = new TMeasuresFrame(this);
    setFrame(fMeasures);
    btnOk->setText(QStringLiteral("Ok"));
    // The window does not follow the business it was opened with; the chooser names the one to list.
    connect(fBsnSelector1, &TfBsnSelector::businessChanged, this, [this] {
        const Value bsn = fBsnSelector1->GetID_Bsn();
        // No chosen business is passed as -1, because Load() would turn Null into -333, which
        // stands for no business.
        fMeasures->Load(bsn.isNull() ? Value(-1) : bsn);
    });
}

void TMeasuresForm::Init(const Value& business, bool readOnly, bool toolBar, bool) {
    fMeasures->setReadOnly(readOnly);
    fMeasures->ToolBar->setVisible(toolBar);
    okPanel->setVisible(isPicker());
    const int koef = fMeasures->grid->columnOfField(QStringLiteral("Koef"));
    // A negative index means the grid has no such column, so there is nothing to hide.
    if (koef >= 0)
        fMeasures->grid->setColumnVisible(koef, false);
    // Set ahead of Load(), so that the value is in place when the list opens.
    fMeasures->baseMeasure = names::id::BaseMeasures;
    fMeasures->Load(business);
}
