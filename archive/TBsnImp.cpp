/*
 * Leads the user through copying catalogs between two businesses in a fixed order: choosing a
 * target enables the source panel, choosing a source enables the options, and the import button
 * starts the copy. The choices are kept in m_model, and the read-only fields only mirror their
 * names. The check boxes are themselves the record of what to copy, and parts() turns them into
 * bit flags at the moment of the import. A box counts only while it is enabled, so the enabled
 * state of the panels and of the window affects the result as well as the look.
 */
#include "archive/TBsnImp.h"

#include "archive/model/BsnImpTexts.h"
#include "core/TDM.h"
#include "core/input/TBsnSelector.h"
#include "core/input/TPrgForm.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// The object name is converted as Latin-1, so the names passed here must stay within that range.
QCheckBox* option(const QString& caption, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QToolButton* chooser(const char* name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    return b;
}

QLineEdit* readOnly(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

// The window is off while a copy runs and on again however it ends.
class Disabled {
public:
    // The earlier state is not remembered, and the destructor always enables the widget. It
    // therefore suits only a widget that was enabled before, and one that outlives this object.
    explicit Disabled(QWidget* w) : m_w(w) { m_w->setEnabled(false); }
    ~Disabled() { m_w->setEnabled(true); }
    // A copy would have its own destructor and would enable the window while the original is still
    // meant to keep it off.
    Disabled(const Disabled&) = delete;
    Disabled& operator=(const Disabled&) = delete;

private:
    QWidget* m_w;
};

} // namespace

// The model is bound to DM->rsCA during construction, so DM must be set up before this window is
// created.
TBsnImp::TBsnImp(QWidget* parent) : QWidget(parent), m_model(*DM->rsCA) {
    setObjectName(QStringLiteral("TBsnImp"));
    setWindowTitle(BsnImpTexts::CapBsnImp);
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(BsnImpTexts::LblTarget, this));
    auto* targetLine = new QHBoxLayout;
    edName = readOnly("edName", this);
    Button1 = chooser("Button1", this);
    targetLine->addWidget(edName, 1);
    targetLine->addWidget(Button1);
    layout->addLayout(targetLine);

    pnlSource = new QWidget(this);
    pnlSource->setObjectName(QStringLiteral("pnlSource"));
    auto* source = new QVBoxLayout(pnlSource);
    source->setContentsMargins(0, 0, 0, 0);
    source->addWidget(new QLabel(BsnImpTexts::LblSource, pnlSource));
    auto* sourceLine = new QHBoxLayout;
    Edit1 = readOnly("Edit1", pnlSource);
    Button4 = chooser("Button4", pnlSource);
    sourceLine->addWidget(Edit1, 1);
    sourceLine->addWidget(Button4);
    source->addLayout(sourceLine);
    layout->addWidget(pnlSource);

    pnlOptions = new QWidget(this);
    pnlOptions->setObjectName(QStringLiteral("pnlOptions"));
    auto* options = new QGridLayout(pnlOptions);
    options->setContentsMargins(0, 0, 0, 0);
    options->addWidget(new QLabel(BsnImpTexts::LblOptions, pnlOptions), 0, 0, 1, 2);
    cbAcc = option(BsnImpTexts::CapAcc, "cbAcc", pnlOptions);
    cbAccGrp = option(BsnImpTexts::CapAccGrp, "cbAccGrp", pnlOptions);
    cbWH = option(BsnImpTexts::CapWH, "cbWH", pnlOptions);
    cbWHGrp = option(BsnImpTexts::CapWHGrp, "cbWHGrp", pnlOptions);
    cbCA = option(BsnImpTexts::CapCA, "cbCA", pnlOptions);
    cbCAGrp = option(BsnImpTexts::CapCAGrp, "cbCAGrp", pnlOptions);
    cbMN = option(BsnImpTexts::CapMN, "cbMN", pnlOptions);
    cbMNGrp = option(BsnImpTexts::CapMNGrp, "cbMNGrp", pnlOptions);
    cbWare = option(BsnImpTexts::CapWare, "cbWare", pnlOptions);
    // The wares have no groups box, hence the null pointer, which the loop tests before adding to
    // the second column.
    const QList<std::pair<QCheckBox*, QCheckBox*>> pairs = {
        {cbAcc, cbAccGrp}, {cbWH, cbWHGrp}, {cbCA, cbCAGrp}, {cbMN, cbMNGrp}, {cbWare, nullptr}};
    // Row 0 holds the caption. The five pairs take rows 1 to 5, the five fixed boxes rows 6 to 10,
    // and the import button lands in row 11.
    int row = 1;
    for (const auto& [catalog, groups] : pairs) {
        options->addWidget(catalog, row, 0);
        if (groups)
            options->addWidget(groups, row, 1);
        ++row;
    }
    // Balances and debts are never copied: the boxes only say so.
    const QList<std::pair<QString, const char*>> never = {{BsnImpTexts::CapAccState, "cbAccState"},
                                                          {BsnImpTexts::CapToBaseCrn, "cbAccCrn"},
                                                          {BsnImpTexts::CapCAState, "cbCAState"},
                                                          {BsnImpTexts::CapToBaseCrn, "cbCACrn"},
                                                          {BsnImpTexts::CapWareState, "cbWareState"}};
    // These boxes are kept in no member and parts() does not look at them, so they can add nothing
    // to a copy.
    for (const auto& [caption, name] : never) {
        QCheckBox* box = option(caption, name, pnlOptions);
        box->setEnabled(false);
        options->addWidget(box, row++, 0, 1, 2);
    }
    RxSpeedButton2 = new QPushButton(BsnImpTexts::CapImport, pnlOptions);
    RxSpeedButton2->setObjectName(QStringLiteral("RxSpeedButton2"));
    options->addWidget(RxSpeedButton2, row, 1);
    layout->addWidget(pnlOptions);

    btnCancel = new QPushButton(BsnImpTexts::CapClose, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(btnCancel, 0, Qt::AlignRight);
    // Escape goes through close() like the button, so closeEvent asks its question in both cases.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connectGuarded(esc, &QShortcut::activated, this, &QWidget::close);

    // Both panels start disabled; setTarget and setSource open them one after the other.
    pnlSource->setEnabled(false);
    pnlOptions->setEnabled(false);
    for (QCheckBox* box : {cbAcc, cbWH, cbCA, cbMN, cbWare})
        connectGuarded(box, &QCheckBox::toggled, this, &TBsnImp::cbAccClick);
    connectGuarded(Button1, &QToolButton::clicked, this, &TBsnImp::Button1Click);
    connectGuarded(Button4, &QToolButton::clicked, this, &TBsnImp::Button2Click);
    connectGuarded(RxSpeedButton2, &QPushButton::clicked, this, &TBsnImp::RxSpeedButton2Click);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    // Puts the group boxes into their starting state, disabled, since no catalog is ticked yet.
    cbAccClick();
}

// A source chosen earlier is kept when the target changes; whether the two fit together is tested
// only at the import.
void TBsnImp::setTarget(const Value& id, const QString& name) {
    m_model.target = {id, name};
    edName->setText(name);
    pnlSource->setEnabled(true);
}

// The panel is enabled before cbAccClick runs, because a box inside a disabled panel reports
// itself disabled. In the reverse order the group boxes would stay off even beside a ticked
// catalog.
void TBsnImp::setSource(const Value& id, const QString& name) {
    m_model.source = {id, name};
    Edit1->setText(name);
    pnlOptions->setEnabled(true);
    cbAccClick();
}

// Ticking accounts and their groups gives Accounts | AccountGroups. If accounts is then unticked,
// the groups box keeps its tick but is disabled by cbAccClick, so both flags drop out and the
// result is 0.
int TBsnImp::parts() const {
    using M = BsnImpModel;
    int p = 0;
    const QList<std::pair<QCheckBox*, int>> boxes = {
        {cbAcc, M::Accounts},          {cbAccGrp, M::AccountGroups},    {cbWH, M::Warehouses},
        {cbWHGrp, M::WarehouseGroups}, {cbCA, M::Counterparties},       {cbCAGrp, M::CounterpartyGroups},
        {cbMN, M::Manufactures},       {cbMNGrp, M::ManufactureGroups}, {cbWare, M::Wares}};
    for (const auto& [box, part] : boxes)
        if (box->isEnabled() && box->isChecked())
            p |= part;
    return p;
}

// The chooser works on local copies, so the model and the field change only when it answers true.
void TBsnImp::Button1Click() {
    // Only the user's own businesses are offered; the server refuses one whose catalogs he may not change.
    Value id = m_model.target.id;
    QString name = m_model.target.name;
    if (SelectBusiness(id, name, Value(), this, false, false))
        setTarget(id, name);
}

// Serves Button4, the chooser of the source, in the same way as Button1Click serves the target.
void TBsnImp::Button2Click() {
    Value id = m_model.source.id;
    QString name = m_model.source.name;
    if (SelectBusiness(id, name, Value(), this, false, false))
        setSource(id, name);
}

// Groups can be asked for only together with their catalog. The tick itself is left alone, so it
// counts again once the catalog is ticked again.
void TBsnImp::cbAccClick() {
    const QList<std::pair<QCheckBox*, QCheckBox*>> pairs = {
        {cbAcc, cbAccGrp}, {cbWH, cbWHGrp}, {cbCA, cbCAGrp}, {cbMN, cbMNGrp}};
    for (const auto& [catalog, groups] : pairs)
        groups->setEnabled(catalog->isEnabled() && catalog->isChecked());
}

// The timer covers the check and the copy. It is read while the final message text is being built,
// so the time that message stays open is not counted.
void TBsnImp::RxSpeedButton2Click() {
    QElapsedTimer timer;
    timer.start();
    switch (m_model.check()) {
    case BsnImpModel::Check::NoTarget:
        DialogService::show(MessageKind::Error, BsnImpTexts::CapNotAllData, BsnImpTexts::TxtNoTarget,
                            MessageButton::Ok);
        edName->setFocus();
        return;
    case BsnImpModel::Check::NoSource:
        DialogService::show(MessageKind::Error, BsnImpTexts::CapNotAllData, BsnImpTexts::TxtNoSource,
                            MessageButton::Ok);
        Edit1->setFocus();
        return;
    case BsnImpModel::Check::SameBusiness:
        DialogService::show(MessageKind::Error, BsnImpTexts::CapError,
                            BsnImpTexts::TxtSameBusiness.arg(m_model.target.name), MessageButton::Ok);
        return;
    case BsnImpModel::Check::Ready:
        break;
    }
    // Read before the window is off: a disabled window reports every box disabled.
    const int asked = parts();
    {
        // These objects are destroyed in reverse order at the end of the block, also when the copy
        // throws: the progress closer goes first, then the cursor, and last the window is enabled.
        // The final message comes after the block, so it appears over a usable window and only if
        // the copy did not throw.
        Disabled off(this);
        WaitCursor wait;
        PrgFormCloser closer;
        m_model.copy(asked, [this](const QString& text, int position, int count) {
            // Positions count from 0 and the display from 1, so position 2 of 9 is shown as 3 of
            // 9. With a count of 0 the position is passed as 0 too.
            ShowPrgForm(this, count > 0 ? position + 1 : 0, count, text);
        });
    }
    DialogService::show(MessageKind::Information, BsnImpTexts::CapDone,
                        BsnImpTexts::TxtDone + BsnImpModel::elapsedText(timer.elapsed()), MessageButton::Ok);
}

// No is the default answer, and any answer other than Yes ignores the event, which keeps the
// window and its choices.
void TBsnImp::closeEvent(QCloseEvent* event) {
    if (DialogService::show(MessageKind::Warning, QString(), BsnImpTexts::TxtAskClose,
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) == MessageButton::Yes)
        event->accept();
    else
        event->ignore();
}

// Each call creates another window without a parent. It deletes itself on closing, as nobody else
// holds the pointer.
void ShowBsnImp(const Value& unused1, const Value& unused2) {
    Q_UNUSED(unused1);
    Q_UNUSED(unused2);
    auto* window = new TBsnImp;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

#include "moc_TBsnImp.cpp"
