#include "catalogs/places/TMeasuresForm.h"

#include "catalogs/base/BusinessWindowState.h"
#include "catalogs/places/TMeasuresFrame.h"
#include "common/Names.h"
#include "core/input/TfBsnSelector.h"
#include "platform/ui/grid/DataGrid.h"

#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

TMeasuresForm::TMeasuresForm(QWidget* parent) : TCatalogForm(parent, CapMeasures) {
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    topLayout()->addWidget(fBsnSelector1);
    fMeasures = new TMeasuresFrame(this);
    fMeasures->setObjectName(QStringLiteral("fMeasures"));
    setFrame(fMeasures);
    btnOk->setText(QStringLiteral("Ok"));
    // The frame's own key: a picker and the child window are one kind and share the last business.
    m_state = new BusinessWindowState(
        fBsnSelector1, fMeasures->layoutKey(),
        {[this] { fMeasures->setColumnVisible(QStringLiteral("Koef"), false); },
         // No business chosen lists the measures of none.
         [this](const Value& bsn) { fMeasures->Load(bsn.toInt() > 0 ? bsn : Value()); },
         {}});
}

void TMeasuresForm::Init(const Value& business, bool readOnly, bool toolBar, bool) {
    fMeasures->setReadOnly(readOnly);
    fMeasures->setToolBarVisible(toolBar);
    okPanel->setVisible(isPicker());
    fMeasures->baseMeasure = names::id::BaseMeasures;
    // The chooser shows the business the list is of: the opener's, else the last one of the window.
    m_state->restore(business);
}

#include "moc_TMeasuresForm.cpp"
