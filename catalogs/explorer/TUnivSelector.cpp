/*
 * Lets the user pick one object of several allowed kinds from the explorer frame. Start chooses
 * how the frame is filled, and takeChoice copies the selection into a TSelectedObj. Between the
 * two, a timer calls updateActions, which writes the selection into the bold label and enables the
 * aOk action, and the OK button mirrors that action. The button, Enter and a double click in the
 * grid all end in OkExecute, which checks the selection once more before accepting.
 */
#include "catalogs/explorer/TUnivSelector.h"

#include "catalogs/explorer/TfEForm.h"
#include "core/model/RegKeyPath.h"
#include "core/model/TSelectedObj.h"
#include "core/settings/FormPlacement.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using ravel::connectGuarded;

QString SelectedKindText(quint8 kind) {
    switch (kind) {
    case objkind::Account:
        return QStringLiteral("Выбран счет");
    case objkind::Warehouse:
        return QStringLiteral("Выбран склад");
    case objkind::Manufacture:
        return QStringLiteral("Выбрано производство");
    case objkind::Counterparty:
        return QStringLiteral("Выбран контрагент");
    case objkind::Representative:
        return QStringLiteral("Выбран представитель контрагента");
    case objkind::Ware:
        return QStringLiteral("Выбран товар");
    case objkind::RepresentativeList:
        return QStringLiteral("Выбран представитель");
    default:
        return {};
    }
}

// Joins the words of the mask's kinds in table order, with commas and an "или" before the last.
// Account, warehouse and ware give "Выберите счет, склад или товар", and a single kind gets no
// separator. Bits without a table entry, such as RepresentativeList, add nothing.
QString SelectorPrompt(quint16 mask) {
    static const std::pair<quint16, const char*> words[] = {
        {objkind::bit(objkind::Account), "счет"},
        {objkind::bit(objkind::Warehouse), "склад"},
        {objkind::bit(objkind::Manufacture), "производство"},
        {objkind::bit(objkind::Counterparty), "конитрагента"},
        {objkind::bit(objkind::Representative), "представителя контрагента"},
        {objkind::bit(objkind::Ware), "товар"},
    };
    QStringList chosen;
    for (const auto& [bit, word] : words) {
        if (mask & bit)
            chosen << QString::fromUtf8(word);
    }
    QString prompt = QStringLiteral("Выберите ");
    for (int i = 0; i < chosen.size(); ++i) {
        if (i > 0)
            prompt += i == chosen.size() - 1 ? QStringLiteral(" или ") : QStringLiteral(", ");
        prompt += chosen[i];
    }
    return prompt;
}

TUnivSelector::TUnivSelector(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("UnivSelector"));
    setWindowTitle(QStringLiteral("Объекты системы"));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    auto* root = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    root->addWidget(Label1);
    root->addWidget(Label2);
    fEForm1 = new TfEForm(this);
    root->addWidget(fEForm1, 1);

    // The panel has no layout of its own, since placeButtons sets the positions. Its 36 pixels
    // hold the 6 above the buttons, their height of 25 and 5 below.
    Panel2 = new QWidget(this);
    Panel2->setMinimumHeight(36);
    root->addWidget(Panel2);
    aOk = new QAction(QStringLiteral("OK"), this);
    aOk->setEnabled(false);
    connectGuarded(aOk, &QAction::triggered, this, [this] { OkExecute(); });
    btnOk = new QPushButton(QStringLiteral("OK"), Panel2);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setEnabled(false);
    // Enter is handled in eventFilter, so neither button may claim it as an automatic default.
    btnOk->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, aOk, &QAction::trigger);
    // The button was connected by hand and not built from the action, so its enabled state has to
    // be carried over on each change.
    connectGuarded(aOk, &QAction::changed, btnOk, [this] { btnOk->setEnabled(aOk->isEnabled()); });
    btnCancel = new QPushButton(QStringLiteral("Отмена"), Panel2);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 520);

    // The selection is polled ten times a second, so the label and OK can lag behind the frame by
    // about 100 ms. The timer is a child of the dialog and ends with it.
    auto* idle = new QTimer(this);
    idle->setInterval(100);
    connectGuarded(idle, &QTimer::timeout, this, [this] { updateActions(); });
    idle->start();
    qApp->installEventFilter(this);
}

TUnivSelector::~TUnivSelector() {
    qApp->removeEventFilter(this);
    SaveFormPlacement(this, RegKeyPath() + QStringLiteral("\\UnivSelector"));
}

void TUnivSelector::start(const TSelectedObj& preselection, Scope scope, const ravel::Value& bsnOrFunc,
                          const ravel::Value& warehouse, quint16 mask) {
    const ravel::Value disabled(0);
    // bsnOrFunc is a function number under Scope::Function and a business otherwise. In the
    // remaining scope a business of -1 is turned into a call of InitForFunction with a Null
    // function, while other values, Null included, go to Init.
    if (scope == Scope::Function)
        fEForm1->InitForFunction(preselection, bsnOrFunc, disabled, mask);
    else if (scope == Scope::WareHouse)
        fEForm1->InitWithWareHouse(preselection, bsnOrFunc, warehouse, disabled, mask);
    else if (bsnOrFunc.isNumeric() && bsnOrFunc.toInt() == -1)
        fEForm1->InitForFunction(preselection, ravel::Value(), disabled, mask);
    else
        fEForm1->Init(preselection, bsnOrFunc, disabled, mask);
    Label2->setText(SelectorPrompt(mask));
    // OK takes the focus when the frame has no ware filter to give it to.
    if (!fEForm1->focusWareFilter())
        btnOk->setFocus();
    updateActions();
}

// The kind decides which extra fields are written. Those that do not apply keep the caller's
// values, so an obj used before can still carry the counterparty or ware category of an earlier
// choice.
void TUnivSelector::takeChoice(TSelectedObj& obj) const {
    obj.ID = fEForm1->GetSelectedID();
    obj.Name = fEForm1->GetSelectedName();
    obj.ObjType = fEForm1->GetSelectedKind();
    if (obj.ObjType == objkind::Representative) {
        if (const ravel::ClientDataSet* repr = fEForm1->navigatorRepresentatives()) {
            obj.CAName = repr->fieldByName(QStringLiteral("CAName"))->asString();
            obj.id_ContrAgent = repr->fieldByName(QStringLiteral("id_ContrAgent"))->value();
        }
    }
    if (obj.ObjType == objkind::Ware) {
        // A ware without a known category leaves id_Ctg_Goods untouched.
        if (const std::optional<ravel::Value> ctg = fEForm1->wareCategory())
            obj.id_Ctg_Goods = static_cast<int>(ctg->toInt());
    }
    // An empty name is turned into Null, so callers have one form of "no counterparty" to test
    // for.
    if (obj.CAName.isNull() || obj.CAName.toString().isEmpty())
        obj.CAName = ravel::Value();
    const ravel::Value bsn = fEForm1->GetSelectedBsn();
    // The frame's -1 for the business is handed out as Null; a business 7 stays 7.
    obj.id_Bsn = bsn.isNumeric() && bsn.toInt() == -1 ? ravel::Value() : bsn;
    obj.BsnName = fEForm1->GetSelectedBsnName();
}

void TUnivSelector::updateActions() {
    const bool selected = fEForm1->IsObjectSelected();
    const QString text = selected ? SelectedKindText(fEForm1->GetSelectedKind()) + QLatin1Char(' ') +
                                        fEForm1->GetSelectedName()
                                  : TxtNothingSelected;
    // The timer comes through here all the time, so the label is touched only when its text
    // differs.
    if (Label1->text() != text)
        Label1->setText(text);
    aOk->setEnabled(selected);
}

void TUnivSelector::OkExecute() {
    // The state may be up to one timer tick old. If the selection was lost 40 ms after the last
    // tick, aOk would still be enabled without this call.
    updateActions();
    if (aOk->isEnabled())
        accept();
}

bool TUnivSelector::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sees the events of the whole application. isAncestorOf holds only within one
    // window, so other windows, including dialogs opened from this one, keep their Enter and
    // double clicks.
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A focused combo box keeps Enter for its own use. Anywhere else in the dialog, even on
        // the Cancel button, Enter works as OK and is used up when nothing is selected.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !qobject_cast<QComboBox*>(QApplication::focusWidget())) {
            OkExecute();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The focus and the clicked widget must both be in the grid of the current kind, so a
        // double click on a tree or a filter does not close the dialog.
        if (mouse->button() == Qt::LeftButton && fEForm1->GetSelectedKind() != 0 &&
            fEForm1->isCurrentKindGrid(QApplication::focusWidget()) && fEForm1->isCurrentKindGrid(widget)) {
            OkExecute();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The stored placement is applied before the buttons are laid out, because their positions depend
// on the panel's width.
void TUnivSelector::showEvent(QShowEvent* event) {
    LoadDialogPlacement(this, RegKeyPath() + QStringLiteral("\\UnivSelector"));
    QDialog::showEvent(event);
    placeButtons();
}

void TUnivSelector::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeButtons();
}

// Keeps both buttons at the right edge. In a panel 760 wide OK spans 575 to 660 and Cancel 666 to
// 751, which leaves 6 between them and 9 at the edge. It has to run again whenever the width
// changes.
void TUnivSelector::placeButtons() {
    const int right = Panel2->width();
    btnOk->setGeometry(right - 185, 6, 85, 25);
    btnCancel->setGeometry(right - 94, 6, 85, 25);
}

#include "moc_TUnivSelector.cpp"
