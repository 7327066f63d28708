/*
 * Lets the user pick a representative from an embedded list or leave for the wider object search.
 * The result code tells where the answer is: after Chosen it is the list's current row, read
 * through chosen(), and after Searched it is in found. init() passes the starting position on to
 * the list. The constructor only stores the search arguments, and extendedSearch() uses them when
 * its button is pressed.
 */
#include "operations/TRepSelector.h"

#include "catalogs/counterparties/TfRepSelector.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "operations/model/OperTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

TRepSelector::TRepSelector(const TSelectedObj& obj, const Value& preselected, const Value& business,
                           const Value& passedOn, quint16 mask, QWidget* parent)
    : QDialog(parent), found(obj), fRepSelector(new TfRepSelector(this)),
      btnSearch(new QPushButton(OperTexts::BtnExtSearch, this)),
      btnOk(new QPushButton(OperTexts::BtnOk, this)), btnCancel(new QPushButton(OperTexts::BtnCancel, this)),
      m_preselected(preselected), m_business(business), m_passedOn(passedOn), m_mask(mask) {
    setWindowTitle(OperTexts::CapRepSelector);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSearch);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fRepSelector, 1);
    layout->addLayout(buttons);
    btnOk->setDefault(true);
    // OK on an empty list does nothing and the dialog stays open, because chosen() would have no
    // row to read.
    connectGuarded(btnOk, &QPushButton::clicked, this, [this] {
        if (!fRepSelector->representatives().isEmpty())
            done(Chosen);
    });
    // reject() ends with 0, which equals Cancelled. Chosen equals QDialog::Accepted (1) but
    // Searched is 6, so a caller that tests for Accepted alone would miss an extended search that
    // succeeded.
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(btnSearch, &QPushButton::clicked, this, &TRepSelector::extendedSearch);
    // Activating a row goes through the button, so the empty-list check above holds for it too.
    connectGuarded(fRepSelector, &TfRepSelector::rowActivated, this, [this](int) { btnOk->click(); });
    resize(560, 400);
}

void TRepSelector::init(int repr, const Value& current) {
    fRepSelector->Init(repr, current);
}

TSelectedObj TRepSelector::chosen() const {
    const ClientDataSet& ds = fRepSelector->representatives();
    const auto v = [&ds](const char* name) { return ds.fieldByName(QString::fromLatin1(name))->value(); };
    TSelectedObj obj;
    obj.ObjType = objkind::Representative;
    obj.ID = v("id_Repr");
    obj.Name = v("Name").toString();
    obj.CAName = v("CAName");
    obj.id_ContrAgent = v("id_ContrAgent");
    obj.id_Bsn = v("id_Bsn");
    obj.BsnName = v("BsnName").toString();
    return obj;
}

void TRepSelector::extendedSearch() {
    // A non-null m_preselected decides the route and m_business is then not passed at all. Without
    // it the search starts from the business, converted to int.
    const bool chose = !m_preselected.isNull()
                           ? SelectUnivObjectEx(this, m_preselected, found, m_passedOn, m_mask, true)
                           : SelectUnivObject(this, static_cast<int>(m_business.toInt()), found, m_passedOn,
                                              m_mask, true, -1);
    // When the search is given up the dialog stays open, and a row of the list can still be taken.
    if (chose)
        done(Searched);
}

#include "moc_TRepSelector.cpp"
