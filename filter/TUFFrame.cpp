/*
 * Shows and edits a list of filter conditions: a tree to pick properties from, hand-placed editors
 * for the current condition, and a grid with one caption per condition. The conditions live in
 * m_model, and the widgets are refilled from it. A command changes the model, then fillGrid and
 * SelectCondition bring grid and editors back into step, while typing goes through onValueChanged
 * to the model and repaints one row. m_building is set while widgets are being filled, so that
 * their signals are not taken for the user's edits. Init must run first: until then there is no
 * model and the commands stay disabled.
 */
#include "filter/TUFFrame.h"

#include "core/input/InputBoxes.h"
#include "core/settings/FormPlacement.h"
#include "filter/TUFTree.h"
#include "filter/model/FilterTexts.h"
#include "filter/model/UniverseFilter.h"
#include "platform/data/Error.h"
#include "platform/net/ServerConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/editors/NumberField.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

using ravel::connectGuarded;
using ravel::DialogService;
using ravel::GuardedApplication;
using ravel::MessageButton;
using ravel::MessageKind;
using ravel::Value;

namespace {

const QString ufFrameKey = QStringLiteral("\\SOFTWARE\\QD\\Krvx\\TUFFrame");
const QString ufFrameLeftWidth = QStringLiteral("panLeftWidth");
// The format Qt's item views put on a drag by default. It tells that a drag comes from an item
// view, not what was dragged, so a drop takes the tree's selected item instead of decoding the
// data.
const QString ufTreeDragFormat = QStringLiteral("application/x-qabstractitemmodeldatalist");

// Pixel positions inside CondBox, which has no layout; layoutEditors works from them. The editors'
// top comes to 64 + 16 + 2 = 82, just under their labels.
constexpr int ufEdge = 7;
constexpr int ufGap = 17;
constexpr int ufKindTop = 36;
constexpr int ufLabelTop = 64;
constexpr int ufLabelHeight = 16;
constexpr int ufEditorTop = ufLabelTop + ufLabelHeight + 2;

} // namespace

// Builds the lasting widgets and connects them. The value editors are not made here: they depend
// on the condition's kind, and buildEditors makes them anew at each change of condition or kind.
TUFFrame::TUFFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UFFrame1"));
    m_actions.aAdd = ravel::namedAction(this, "aAdd", QStringLiteral("Добавить"));
    m_actions.aDel = ravel::namedAction(this, "aDel", QStringLiteral("Удалить"));
    m_actions.aClear = ravel::namedAction(this, "aClear", QStringLiteral("Очистить"));
    m_actions.aClear->setToolTip(QStringLiteral("Удалить все"));
    m_actions.aUp = ravel::namedAction(this, "aUp", QStringLiteral("Вверх"));
    m_actions.aDown = ravel::namedAction(this, "aDown", QStringLiteral("Вниз"));
    m_actions.aListEdit = ravel::namedAction(this, "aListEdit", QStringLiteral("Редактировать"));
    m_actions.aListEdit->setShortcut(Qt::Key_Return);
    m_actions.aListAdd = ravel::namedAction(this, "aListAdd", QStringLiteral("Добавить"));
    m_actions.aListAdd->setShortcut(Qt::Key_Insert);
    m_actions.aListDel = ravel::namedAction(this, "aListDel", QStringLiteral("Удалить"));
    m_actions.aListDel->setShortcut(Qt::Key_Delete);
    // Return, Insert and Delete must act just while a widget holding these actions has the focus;
    // buildValueList adds them to lbList. With a wider context they would compete with the same
    // keys in the value editors and the grid.
    for (QAction* a : {m_actions.aListEdit, m_actions.aListAdd, m_actions.aListDel})
        a->setShortcutContext(Qt::WidgetShortcut);

    panLeft = new QWidget(this);
    panLeft->setObjectName(QStringLiteral("panLeft"));
    auto* leftLayout = new QVBoxLayout(panLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    UFTree1 = new TUFTree(panLeft);
    UFTree1->setObjectName(QStringLiteral("UFTree1"));
    leftLayout->addWidget(UFTree1);

    CondBox = new QGroupBox(QStringLiteral("Условие фильтра"));
    CondBox->setObjectName(QStringLiteral("CondBox"));
    CondBox->setMinimumHeight(190);
    lblKind = new QLabel(QStringLiteral("Вид условия"), CondBox);
    TypeCondBox = new QComboBox(CondBox);
    TypeCondBox->setObjectName(QStringLiteral("TypeCondBox"));
    ParLabel1 = new QLabel(CondBox);
    ParLabel1->setObjectName(QStringLiteral("ParLabel1"));
    ParLabel2 = new QLabel(CondBox);
    ParLabel2->setObjectName(QStringLiteral("ParLabel2"));
    // The splitters can resize CondBox without resizing the frame, so its own resize events are
    // watched to place the editors again.
    CondBox->installEventFilter(this);

    ToolBar1 = new QToolBar;
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addAction(m_actions.aAdd);
    ToolBar1->addAction(m_actions.aDel);
    ToolBar1->addSeparator();
    ToolBar1->addAction(m_actions.aClear);
    ToolBar1->addAction(m_actions.aUp);
    ToolBar1->addAction(m_actions.aDown);

    auto* top = new QWidget;
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(CondBox, 1);
    topLayout->addWidget(ToolBar1);

    ListBox = new QGroupBox(QStringLiteral("Список фильтров"));
    ListBox->setObjectName(QStringLiteral("ListBox"));
    CondGrid = new QTableWidget(0, 1, ListBox);
    CondGrid->setObjectName(QStringLiteral("CondGrid"));
    CondGrid->horizontalHeader()->hide();
    CondGrid->verticalHeader()->hide();
    CondGrid->horizontalHeader()->setStretchLastSection(true);
    CondGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CondGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    CondGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    CondGrid->setWordWrap(true);
    CondGrid->setAcceptDrops(true);
    CondGrid->viewport()->setAcceptDrops(true);
    // Drag events of a scrolling view arrive at its viewport, not at the table itself, so the
    // filter has to sit there.
    CondGrid->viewport()->installEventFilter(this);
    auto* listLayout = new QVBoxLayout(ListBox);
    listLayout->addWidget(CondGrid);

    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(top);
    right->addWidget(ListBox);
    right->setStretchFactor(1, 1);
    right->setSizes({240, 260});

    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("Splitter1"));
    m_split->addWidget(panLeft);
    m_split->addWidget(right);
    m_split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_split);

    // The signal also comes while SelectCondition clears and refills the box. Without the
    // m_building test each refill would write a kind back into the model.
    connectGuarded(TypeCondBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_building)
            guarded([this] { onTypeChanged(); });
    });
    // The current cell also moves when the code selects a row. A row that is already the model's
    // current one is passed over, so the editors are not rebuilt for nothing.
    connectGuarded(CondGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_building && row >= 0 && row < m_model->Count() && row != m_model->Current())
            SelectCondition(row);
    });
    connectGuarded(UFTree1, &TUFTree::SelectionChanged, this, &TUFFrame::updateActions);
    connectGuarded(UFTree1, &TUFTree::NodeActivated, this, [this] { guarded([this] { treeActivated(); }); });
    connectGuarded(m_actions.aAdd, &QAction::triggered, this,
                   [this] { guarded([this] { addCondition(); }); });
    connectGuarded(m_actions.aDel, &QAction::triggered, this,
                   [this] { guarded([this] { deleteCondition(); }); });
    connectGuarded(m_actions.aClear, &QAction::triggered, this,
                   [this] { guarded([this] { clearConditions(); }); });
    connectGuarded(m_actions.aUp, &QAction::triggered, this,
                   [this] { guarded([this] { moveCondition(true); }); });
    connectGuarded(m_actions.aDown, &QAction::triggered, this,
                   [this] { guarded([this] { moveCondition(false); }); });
    connectGuarded(m_actions.aListAdd, &QAction::triggered, this,
                   [this] { guarded([this] { editListEntry(true); }); });
    connectGuarded(m_actions.aListEdit, &QAction::triggered, this,
                   [this] { guarded([this] { editListEntry(false); }); });
    connectGuarded(m_actions.aListDel, &QAction::triggered, this,
                   [this] { guarded([this] { deleteListEntry(); }); });

    // Reads the width the destructor stored under the same key and name. With no stored value the
    // panes start in the ratio 250 to 500, which the splitter scales to its real width.
    try {
        ravel::RegistryKey key(ufFrameKey, false);
        if (key.isOpen() && key.valueExists(ufFrameLeftWidth))
            RestorePaneSize(m_split, 0, key.readInteger(ufFrameLeftWidth), 250);
        else
            m_split->setSizes({250, 500});
    } catch (...) {
        // A width that cannot be read leaves the default.
        m_split->setSizes({250, 500});
    }
    // There is no model yet, so this empties the editors and disables the condition box and the
    // commands until Init.
    SelectCondition(-1);
}

// Stores the tree's width and silences the widgets. No exception may leave a destructor, hence the
// catch of everything around the store.
TUFFrame::~TUFFrame() {
    try {
        ravel::RegistryKey key(ufFrameKey, true);
        key.writeInteger(ufFrameLeftWidth, panLeft->width());
        key.closeKey();
    } catch (...) {
        // The width is a convenience: a store that cannot be written costs nothing else.
    }
    // The tree and the editors signal while they go, and the model goes before them.
    UFTree1->disconnect(this);
    // m_model is a member and is destroyed when this body ends, while the child widgets live on
    // until the QWidget base destructor. A signal from them in between would reach handlers that
    // use the model.
    CondGrid->disconnect(this);
    TypeCondBox->disconnect(this);
    freeEditors();
}

// Starts the frame on a set of conditions, and may be called again for another. The old editors go
// before the old model is replaced, because they show its values. The connection is kept by
// address for the object chooser, so it must outlive the frame's use of it. The first condition is
// selected if there is one, otherwise none.
void TUFFrame::Init(ravel::ServerConnection& connection, int id_univ, int business,
                    const TTaskMasterClass& source, const TSelectObjectEvent& onSelectObject) {
    m_connection = &connection;
    const Value bsn = Value(qint64(business));
    UFTree1->Init(connection, id_univ, bsn);
    freeEditors();
    m_model = std::make_unique<UFConditionEdit>(connection);
    m_model->Load(id_univ, bsn);
    m_business = business;
    m_model->CopyFrom(source);
    m_onSelectObject = onSelectObject;
    fillGrid();
    SelectCondition(m_model->Count() > 0 ? 0 : -1);
}

// Hands a new business to the model and the tree together, so that both work on the same one.
// Passing the current business again returns at once unless force is set; before Init the call
// does nothing, not even remember the business.
void TUFFrame::SetBusiness(int business, bool force) {
    if (!m_model || (business == m_business && !force))
        return;
    m_business = business;
    m_model->SetBusiness(Value(qint64(business)), true);
    UFTree1->SetBusiness(Value(qint64(business)), force);
}

// The model answers with the index of an incomplete condition, or a negative number when there is
// none. An answer of 2 selects the third row, so the user sees what to fill in, and returns false.
// Without a model there is nothing to complete, which counts as true.
bool TUFFrame::CheckComplete() {
    if (!m_model)
        return true;
    const int incomplete = m_model->CheckComplete();
    if (incomplete < 0)
        return true;
    SelectCondition(incomplete);
    return false;
}

// Makes a condition current in the model and refills the kind box, the editors and the grid's
// current row from it; -1 stands for no condition. m_building is set throughout, and cleared after
// the catch, so that a failure on the way cannot leave the frame deaf to its widgets.
void TUFFrame::SelectCondition(int index) {
    m_building = true;
    try {
        if (m_model)
            m_model->Select(index);
        TypeCondBox->clear();
        // Read back from the model rather than taken from the argument: the model has the last
        // word on which condition is current.
        const int current = m_model ? m_model->Current() : -1;
        if (current < 0) {
            ParLabel1->clear();
            ParLabel2->clear();
            freeEditors();
            CondGrid->setCurrentCell(-1, -1);
        } else {
            CondGrid->setCurrentCell(current, 0);
            const QVector<FilterOperatorItem> ops = m_model->Operators();
            for (const FilterOperatorItem& op : ops)
                TypeCondBox->addItem(op.caption, op.code);
            // Makes the drop-down tall enough to show the whole set of kinds without scrolling;
            // the lower bound of 1 covers an empty set.
            TypeCondBox->setMaxVisibleItems(qMax(1, static_cast<int>(ops.size())));
            // A code that is not among the offered kinds gives -1 from findData, which leaves the
            // box with nothing chosen. The model keeps its code, since m_building holds back
            // onTypeChanged.
            TypeCondBox->setCurrentIndex(TypeCondBox->findData(int(m_model->CurrentCondition()->CondCode)));
            buildEditors();
            repaintRow(current);
        }
    } catch (...) {
        // The condition stays current without its editors.
    }
    m_building = false;
    const bool current = m_model && m_model->Current() >= 0;
    // A condition whose kinds could not be filled in leaves the box empty, and the whole group is
    // then disabled.
    CondBox->setEnabled(current && TypeCondBox->count() > 0);
    updateActions();
}

// Passes the chosen kind to the model and rebuilds the editors for it. A ravel::Error from SetCode
// is held back until the widgets match the new kind and m_building is clear again, and is reported
// last.
void TUFFrame::onTypeChanged() {
    if (!m_model || !m_model->CurrentCondition())
        return;
    // With nothing chosen the code becomes 0, for which buildEditors shows neither labels nor
    // editors.
    const QVariant code = TypeCondBox->currentData();
    // The kind is taken even when the description cannot be asked for: its editors follow it.
    std::exception_ptr refusal;
    try {
        m_model->SetCode(code.isValid() ? code.toInt() : 0);
    } catch (const ravel::Error&) {
        refusal = std::current_exception();
    }
    m_building = true;
    try {
        repaintRow(m_model->Current());
        buildEditors();
    } catch (...) {
        // A name the server does not give leaves the field empty.
    }
    m_building = false;
    updateActions();
    // Thrown again inside guarded, so that it is reported in the same way as an error from any
    // other command.
    if (refusal)
        guarded([&refusal] { std::rethrow_exception(refusal); });
}

// Runs a command and reports a ravel::Error from it, after which the caller carries on normally.
// Exceptions of other types pass through to the caller.
void TUFFrame::guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const ravel::Error&) {
        GuardedApplication::reportCurrentException(this);
    }
}

// Takes the current value editors away and forgets them. They are hidden and detached at once but
// deleted from the event loop, so a widget still handling an event is not destroyed under it.
// Entries in m_entries are not lost by the clearing, because listChanged has already given each
// change to the model.
void TUFFrame::freeEditors() {
    for (QWidget* w : {m_editor1, m_editor2, static_cast<QWidget*>(panList)}) {
        if (!w)
            continue;
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
    // The time box stands beside the date editor, not inside it, so it needs freeing on its own.
    // It is reached as the parent of its check box and takes the time editor with it.
    for (QWidget* w : {static_cast<QWidget*>(chTime1), static_cast<QWidget*>(chTime2)}) {
        if (!w || !w->parentWidget())
            continue;
        QWidget* box = w->parentWidget();
        box->hide();
        box->setParent(nullptr);
        box->deleteLater();
    }
    // Other methods test these pointers to learn which editors exist: layoutEditors looks at
    // panList and the check boxes, updateActions at lbList. One left set would point to a deleted
    // widget.
    m_editor1 = m_editor2 = nullptr;
    dtPar1 = dtPar2 = nullptr;
    chTime1 = chTime2 = nullptr;
    tmPar1 = tmPar2 = nullptr;
    edObject = nullptr;
    panList = nullptr;
    lbList = nullptr;
    m_entries.clear();
}

// Makes the editors that the current condition's kind calls for. Its callers keep m_building set
// meanwhile. No condition, or a kind code of 0, leaves the box without editors and with empty
// labels.
void TUFFrame::buildEditors() {
    freeEditors();
    const TFilterData* f = m_model ? m_model->CurrentCondition() : nullptr;
    if (!f || f->CondCode == 0) {
        ParLabel1->clear();
        ParLabel2->clear();
        return;
    }
    ParLabel1->setText(FirstValueLabel(f->CondCode));
    ParLabel2->setText(SecondValueLabel(f->CondCode));
    // Preparing may change the condition's values, so the row's caption is redrawn, and the
    // editors below are made afterwards from the prepared values.
    if (m_model->PrepareValues())
        repaintRow(m_model->Current());
    // A value list takes the place of the first editor: it is reached through panList, and
    // m_editor1 stays null.
    const UFEditorKinds kinds = m_model->Editors();
    if (kinds.first == UFValueEditor::List)
        buildValueList();
    else if (kinds.first != UFValueEditor::None)
        m_editor1 = makeValueEditor(kinds.first, 1);
    if (kinds.second != UFValueEditor::None)
        m_editor2 = makeValueEditor(kinds.second, 2);

    // Tab goes through the first value's editor, its time check box and time, then the same for
    // the second value. The order is set explicitly, skipping the editors this kind does not have.
    QList<QWidget*> order;
    for (QWidget* w : {m_editor1, static_cast<QWidget*>(chTime1), static_cast<QWidget*>(tmPar1), m_editor2,
                       static_cast<QWidget*>(chTime2), static_cast<QWidget*>(tmPar2)})
        if (w)
            order.append(w);
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Qt keeps a child hidden when it is added to a parent that is already visible, so the new
    // editors have to be shown explicitly.
    for (QWidget* w : order)
        w->show();
    layoutEditors();
}

// Makes the editor for the first or second value (which is 1 or 2) and returns the widget to be
// kept as m_editor1 or m_editor2. Each one gets its starting value before its signals are
// connected, so that filling it does not write back to the model. Kinds without a case here give
// nullptr.
QWidget* TUFFrame::makeValueEditor(UFValueEditor kind, int which) {
    const TFilterData* f = m_model->CurrentCondition();
    const QString value = which == 1 ? f->Par1 : f->Par2;
    const QString suffix = QString::number(which);
    switch (kind) {
    // The condition holds the object's number in Par1, while the field shows its name. The field
    // is therefore read-only, and the value changes through the button and chooseObjectValue.
    case UFValueEditor::Object: {
        auto* box = new QWidget(CondBox);
        auto* l = new QHBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        edObject = new QLineEdit(box);
        edObject->setObjectName(QStringLiteral("edObject"));
        edObject->setReadOnly(true);
        edObject->setText(m_model->ObjectName());
        auto* btn = new QToolButton(box);
        btn->setObjectName(QStringLiteral("btnObject"));
        btn->setText(QStringLiteral("..."));
        l->addWidget(edObject, 1);
        l->addWidget(btn);
        connectGuarded(btn, &QToolButton::clicked, this,
                       [this] { guarded([this] { chooseObjectValue(); }); });
        return box;
    }
    case UFValueEditor::Text:
    case UFValueEditor::Number: {
        auto* ed = new QLineEdit(CondBox);
        ed->setObjectName(QStringLiteral("edPar") + suffix);
        if (kind == UFValueEditor::Number) {
            ed->setAlignment(Qt::AlignRight);
            // Beside no label of its own: a refusal names the property the condition is on.
            ravel::NumberField::attach(ed, f->Target ? f->Target->Name : QString());
            ed->setText(NumberFieldText(value));
        } else {
            ed->setText(value);
        }
        connectGuarded(ed, &QLineEdit::textChanged, this,
                       [this, which] { guarded([this, which] { onValueChanged(which); }); });
        return ed;
    }
    // Gives two sibling widgets: the date editor, which is returned, and a box with a check mark
    // and a time, reached through chTime and tmPar. A value without a valid date shows today; one
    // without a time shows 00:00:00, disabled.
    case UFValueEditor::Date: {
        const UFDateValue v = DateValueOf(value);
        auto* de = new ravel::DateEdit(CondBox);
        de->setObjectName(QStringLiteral("dtPar") + suffix);
        de->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        de->setCalendarPopup(true);
        de->setDate(v.date.isValid() ? v.date : QDate::currentDate());
        auto* timeBox = new QWidget(CondBox);
        auto* l = new QHBoxLayout(timeBox);
        l->setContentsMargins(0, 0, 0, 0);
        auto* check = new QCheckBox(timeBox);
        check->setObjectName(QStringLiteral("chTime") + suffix);
        check->setChecked(v.timed);
        auto* te = new QTimeEdit(timeBox);
        te->setObjectName(QStringLiteral("tmPar") + suffix);
        te->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        te->setTime(v.timed ? v.time : QTime(0, 0));
        te->setEnabled(v.timed);
        l->addWidget(check);
        l->addWidget(te, 1);
        timeBox->show();
        (which == 1 ? dtPar1 : dtPar2) = de;
        (which == 1 ? chTime1 : chTime2) = check;
        (which == 1 ? tmPar1 : tmPar2) = te;
        connectGuarded(de, &QDateEdit::dateChanged, this,
                       [this, which] { guarded([this, which] { onValueChanged(which); }); });
        connectGuarded(te, &QTimeEdit::timeChanged, this,
                       [this, which] { guarded([this, which] { onValueChanged(which); }); });
        // The check mark decides whether the time belongs to the value, so toggling it sends the
        // value to the model again even though neither date nor time has changed.
        connectGuarded(check, &QCheckBox::toggled, this, [this, te, which](bool on) {
            te->setEnabled(on);
            guarded([this, which] { onValueChanged(which); });
        });
        return de;
    }
    default:
        return nullptr;
    }
}

// Makes the panel for a condition with a list of values: the list and a narrow column of buttons.
// It is a child of CondBox, sized later by layoutEditors and freed by freeEditors.
void TUFFrame::buildValueList() {
    panList = new QWidget(CondBox);
    panList->setObjectName(QStringLiteral("panList"));
    QFont small = panList->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    panList->setFont(small);
    auto* l = new QHBoxLayout(panList);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    lbList = new QListWidget(panList);
    lbList->setObjectName(QStringLiteral("lbList"));
    // With this policy the list's own actions form its context menu. Adding them to the list is
    // also what makes their shortcuts work while it has the focus.
    lbList->setContextMenuPolicy(Qt::ActionsContextMenu);
    lbList->addActions({m_actions.aListEdit, m_actions.aListAdd, m_actions.aListDel});
    auto* bar = new QVBoxLayout;
    bar->setSpacing(1);
    // A narrow bar: signs on the buttons, the commands' names in their hints.
    const std::pair<QAction*, QString> buttons[] = {{m_actions.aListAdd, QStringLiteral("+")},
                                                    {m_actions.aListEdit, QStringLiteral("…")},
                                                    {m_actions.aListDel, QStringLiteral("−")}};
    for (const auto& button : buttons) {
        // Named, not bound: clang 14 cannot capture a structured binding.
        QAction* a = button.first;
        const QString& sign = button.second;
        auto* b = new QToolButton(panList);
        // The leading letter of the action's name is dropped: aListAdd gives btnListAdd.
        b->setObjectName(QStringLiteral("btn") + a->objectName().mid(1));
        b->setText(sign);
        b->setToolTip(a->text());
        b->setFixedWidth(24);
        b->setEnabled(a->isEnabled());
        // The button is not given the action as its default, which would replace the sign with the
        // action's text. Clicks and the enabled state are therefore linked by hand. The button is
        // the context of the second link, which ends with it, while the action outlives the panel.
        connect(b, &QToolButton::clicked, a, &QAction::trigger);
        connectGuarded(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
        bar->addWidget(b);
    }
    bar->addStretch();
    l->addWidget(lbList, 1);
    l->addLayout(bar);
    connectGuarded(lbList, &QListWidget::itemDoubleClicked, this,
                   [this] { guarded([this] { editListEntry(false); }); });
    connectGuarded(lbList, &QListWidget::currentRowChanged, this, &TUFFrame::updateActions);
    // m_entries and the rows of lbList run in the same order, and the list commands use the
    // current row as an index into m_entries. A change to one must be made to the other, as
    // listChanged does.
    m_entries = m_model->ListEntries();
    for (const UFListEntry& e : m_entries)
        lbList->addItem(e.text);
    if (lbList->count() > 0)
        lbList->setCurrentRow(0);
    panList->show();
}

// Places the contents of CondBox by hand. For a contents width of 414 the kind box is 414 - 14 =
// 400 wide, and so is a lone editor. A lone date and its time get (400 - 20) / 2 = 190 each, at x
// = 7 and 214. With a second editor each column is (400 - 60) / 4 = 85 wide, so two dates with
// times stand at 7, 109, 211 and 313.
void TUFFrame::layoutEditors() {
    const int width = CondBox->contentsRect().width();
    const int kindWidth = qMax(60, width - 2 * ufEdge);
    lblKind->setGeometry(ufEdge, ufKindTop - ufLabelHeight - 2, kindWidth, ufLabelHeight);
    TypeCondBox->setGeometry(ufEdge, ufKindTop, kindWidth, TypeCondBox->sizeHint().height());
    if (panList) {
        ParLabel1->setGeometry(ufEdge, ufLabelTop, kindWidth, ufLabelHeight);
        // The list starts at 64 + 16 + 5 = 85 and fills the box down to 8 pixels from its bottom:
        // in a box 190 high it gets 97. It never becomes lower than 40.
        const int top = ufLabelTop + ufLabelHeight + 5;
        panList->setGeometry(ufEdge, top, kindWidth, qMax(40, CondBox->height() - top - 8));
        ParLabel2->setGeometry(0, 0, 0, 0);
        return;
    }
    QWidget* time1 = chTime1 ? chTime1->parentWidget() : nullptr;
    QWidget* time2 = chTime2 ? chTime2->parentWidget() : nullptr;
    int w1 = kindWidth;
    // The width is divided by four whenever there is a second editor, with or without time boxes;
    // the second value then simply moves left into the free column.
    if (m_editor2)
        w1 = (kindWidth - 60) / 4;
    else if (time1)
        w1 = (kindWidth - 20) / 2;
    auto height = [](QWidget* w) { return w->sizeHint().height(); };
    int x = ufEdge;
    ParLabel1->setGeometry(x, ufLabelTop, w1, ufLabelHeight);
    if (m_editor1)
        m_editor1->setGeometry(x, ufEditorTop, w1, height(m_editor1));
    x += w1 + ufGap;
    if (time1) {
        time1->setGeometry(x, ufEditorTop, w1, height(time1));
        x += w1 + ufGap;
    }
    if (m_editor2) {
        ParLabel2->setGeometry(x, ufLabelTop, w1, ufLabelHeight);
        m_editor2->setGeometry(x, ufEditorTop, w1, height(m_editor2));
        x += w1 + ufGap;
        if (time2)
            time2->setGeometry(x, ufEditorTop, w1, height(time2));
    } else {
        ParLabel2->setGeometry(x, ufLabelTop, w1, ufLabelHeight);
    }
}

// Writes the edited value to the model at each change and redraws the condition's caption. For a
// date, the date, check mark and time go together, whichever of them changed.
void TUFFrame::onValueChanged(int which) {
    if (m_building || !m_model || !m_model->CurrentCondition())
        return;
    QDateEdit* de = which == 1 ? dtPar1 : dtPar2;
    if (de) {
        QCheckBox* check = which == 1 ? chTime1 : chTime2;
        QTimeEdit* te = which == 1 ? tmPar1 : tmPar2;
        m_model->SetDateValue(which, de->date(), check && check->isChecked(), te ? te->time() : QTime());
    } else if (auto* ed = qobject_cast<QLineEdit*>(which == 1 ? m_editor1 : m_editor2)) {
        m_model->SetValue(which, ed->text());
    }
    repaintRow(m_model->Current());
}

// Lets the user choose the object of the condition. The search starts from the present number:
// "42" gives 42, while empty or non-numeric text gives -1. A cancelled choice changes neither the
// model nor the field.
void TUFFrame::chooseObjectValue() {
    const TFilterData* f = m_model ? m_model->CurrentCondition() : nullptr;
    if (!f)
        return;
    bool ok = false;
    qint64 id = f->Par1.trimmed().toLongLong(&ok);
    if (!ok)
        id = -1;
    QString name;
    if (!chooseObject(id, name))
        return;
    m_model->SetObjectChoice(id, name);
    if (edObject)
        edObject->setText(name);
    repaintRow(m_model->Current());
}

// Asks for an object, both for a single value and for a list entry. The handler given to Init is
// tried first, if the model names an extId, and the standard box comes after it. The caller's id
// and name are changed only when the result is true.
bool TUFFrame::chooseObject(qint64& id, QString& name) {
    const UFObjectChoice c = m_model->ObjectChoiceFor();
    if (c.noBusiness) {
        DialogService::show(MessageKind::Error, filtertext::NoBusinessCaption, filtertext::NoBusiness,
                            MessageButton::Ok, MessageButton::None, this);
        setFocus();
        return false;
    }
    if (m_onSelectObject && !c.extId.isNull()) {
        int handlerId = static_cast<int>(id);
        QString handlerName;
        // goOn starts as true, so a handler that leaves it alone passes the choice on to the
        // standard box. Once it is false, the handler's answer is final, including a refusal to
        // choose.
        bool goOn = true;
        bool chosen = false;
        m_onSelectObject(this, handlerId, handlerName, goOn, chosen, c.extId, c.business);
        if (!goOn) {
            if (chosen) {
                id = handlerId;
                name = handlerName;
            }
            return chosen;
        }
    }
    // The box works on copies, so whatever it does before being cancelled does not reach the
    // caller's id and name.
    qint64 chosenId = id;
    QString chosenName;
    if (!InputBoxObj(c.caption, c.objKind, chosenId, chosenName, m_connection, c.minLen, c.boxBusiness, this))
        return false;
    id = chosenId;
    name = chosenName;
    return true;
}

// Adds an entry to the value list or replaces the current one. An object condition uses the object
// chooser, others an input box for their data type. m_entries is touched only after the user has
// confirmed, so cancelling leaves the list as it was.
void TUFFrame::editListEntry(bool adding) {
    const TFilterData* f = m_model ? m_model->CurrentCondition() : nullptr;
    if (!f || !f->Target || !lbList)
        return;
    const int row = lbList->currentRow();
    if (!adding && (row < 0 || row >= m_entries.size()))
        return;
    UFListEntry entry;
    if (dynamic_cast<const TObjData*>(f->Target)) {
        bool ok = false;
        qint64 id = adding ? -1 : m_entries[row].value.toLongLong(&ok);
        if (!adding && !ok)
            id = -1;
        QString name;
        if (!chooseObject(id, name))
            return;
        entry = UFListEntry{QString::number(id), name};
    } else {
        const QString caption = f->Target->GetFullName();
        const QString shown = adding ? QString() : m_entries[row].text;
        Value value;
        bool ok = false;
        switch (f->Target->DataType) {
        case fieldtype::Integer:
        case fieldtype::Real: {
            const QString number = NumberValueText(adding ? QString() : m_entries[row].value);
            value = number.isEmpty() ? Value(0.0) : Value(number.toDouble());
            ok = InputBoxDigit(this, caption, QString(), value);
            break;
        }
        case fieldtype::Date: {
            const UFDateValue d = DateValueOf(adding ? QString() : m_entries[row].value);
            value = d.date.isValid() ? Value(ravel::DateTime::fromQDate(d.date)) : Value();
            ok = InputBoxDate(this, caption, QString(), value);
            break;
        }
        default:
            value = Value(shown);
            ok = InputBoxStr(this, caption, QString(), value, 1000);
            break;
        }
        if (!ok)
            return;
        entry = UFConditionEdit::ListEntryOf(value);
    }
    if (adding)
        m_entries.append(entry);
    else
        m_entries[row] = entry;
    listChanged();
    // listChanged has refilled the list, so the row is selected again. Adding to three entries
    // selects row 3, the new last one; editing returns to the edited row.
    lbList->setCurrentRow(adding ? static_cast<int>(m_entries.size()) - 1 : row);
}

void TUFFrame::deleteListEntry() {
    if (!lbList)
        return;
    const int row = lbList->currentRow();
    if (row < 0 || row >= m_entries.size())
        return;
    m_entries.removeAt(row);
    listChanged();
    // The entry that moved up into the freed place becomes current. After deleting row 2 of three,
    // min(2, 1) gives row 1, the new last one.
    if (!m_entries.isEmpty())
        lbList->setCurrentRow(qMin(row, static_cast<int>(m_entries.size()) - 1));
}

// Carries a changed m_entries into the model, the visible list, the condition's caption and the
// commands. It must follow each change to m_entries, or the model would keep the old values.
void TUFFrame::listChanged() {
    m_model->SetListEntries(m_entries);
    {
        // Clearing and refilling move the current row step by step. The signals are blocked
        // meanwhile, and updateActions is called once at the end instead.
        const QSignalBlocker block(lbList);
        lbList->clear();
        for (const UFListEntry& e : m_entries)
            lbList->addItem(e.text);
    }
    if (lbList->count() > 0 && lbList->currentRow() < 0)
        lbList->setCurrentRow(0);
    repaintRow(m_model->Current());
    updateActions();
}

// Adds the activated property as a condition. An external parameter already in use gets a message
// of its own; other items that cannot be added are passed over silently.
void TUFFrame::treeActivated() {
    const TUFDBObj* item = UFTree1->SelectedItem();
    if (!item || !m_model)
        return;
    if (m_model->IsUsedExtParam(item)) {
        DialogService::show(MessageKind::Warning, QString(), filtertext::ExtParamOnce(item->Name),
                            MessageButton::Ok, MessageButton::None, this);
        return;
    }
    if (m_model->CanAdd(item))
        addCondition();
}

// Reached from the command, from the tree's activation and from a drop, so it checks CanAdd
// itself. The item is dereferenced on the strength of that answer, which means CanAdd has to
// refuse a null selection. A negative index means nothing was added, and the current condition
// stays.
void TUFFrame::addCondition() {
    const TUFDBObj* item = UFTree1->SelectedItem();
    if (!m_model || !m_model->CanAdd(item))
        return;
    const int index = m_model->Add(*item);
    if (index < 0)
        return;
    fillGrid();
    SelectCondition(index);
}

void TUFFrame::deleteCondition() {
    if (!m_model || !m_model->CurrentCondition())
        return;
    if (DialogService::show(MessageKind::Confirmation, filtertext::DeleteCaption,
                            filtertext::DeleteConditionAsk, MessageButton::Yes | MessageButton::No,
                            MessageButton::No, this) != MessageButton::Yes)
        return;
    // The editors go first because they belong to the condition about to be deleted. The model
    // then decides which condition is current next, and SelectCondition builds editors for that
    // one.
    freeEditors();
    m_model->DeleteCurrent();
    fillGrid();
    SelectCondition(m_model->Current());
}

void TUFFrame::clearConditions() {
    if (!m_model)
        return;
    if (DialogService::show(MessageKind::Confirmation, filtertext::DeleteCaption,
                            filtertext::ClearConditionsAsk, MessageButton::Yes | MessageButton::No,
                            MessageButton::No, this) != MessageButton::Yes)
        return;
    freeEditors();
    m_model->Clear();
    fillGrid();
    SelectCondition(-1);
}

// Moves the current condition one place. The order in the model has changed, so the captions are
// written again and the current row is read back from the model.
void TUFFrame::moveCondition(bool up) {
    if (!m_model)
        return;
    if (up)
        m_model->MoveUp();
    else
        m_model->MoveDown();
    fillGrid();
    SelectCondition(m_model->Current());
}

// Matches the grid's rows to the model. Changing the row count can move the current cell, which
// without m_building would select a condition. The earlier flag is put back rather than cleared,
// so a call during another rebuild does not end it. Callers follow up with SelectCondition.
void TUFFrame::fillGrid() {
    const bool building = m_building;
    m_building = true;
    const int count = m_model ? m_model->Count() : 0;
    CondGrid->setRowCount(count);
    for (int row = 0; row < count; ++row)
        repaintRow(row);
    m_building = building;
}

void TUFFrame::repaintRow(int row) {
    // The grid is checked as well as the model, because between a change in the model and fillGrid
    // the two can differ in length.
    if (!m_model || row < 0 || row >= m_model->Count() || row >= CondGrid->rowCount())
        return;
    const QString text = m_model->Task().GetFilter(row)->GetCaption();
    QTableWidgetItem* item = CondGrid->item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        CondGrid->setItem(row, 0, item);
    }
    item->setText(text);
    // Works out the height the wrapped caption needs. The 100000 leaves the text's height
    // unbounded in practice, and the 5 is spare room: two lines measuring 32 pixels together give
    // a row of 37.
    const int width = qMax(40, CondGrid->viewport()->width() - 6);
    const QRect wrapped =
        CondGrid->fontMetrics().boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
    CondGrid->setRowHeight(row, wrapped.height() + 5);
}

// Brings the commands into line with the model and the value list; call it after a change to
// either. Without a model or a list the matching commands are off. The buttons beside the list
// follow by themselves through QAction::changed.
void TUFFrame::updateActions() {
    const bool model = m_model != nullptr;
    m_actions.aAdd->setEnabled(model && m_model->CanAdd(UFTree1->SelectedItem()));
    m_actions.aDel->setEnabled(model && m_model->CanDelete());
    m_actions.aClear->setEnabled(model && m_model->CanDelete());
    m_actions.aUp->setEnabled(model && m_model->CanMoveUp());
    m_actions.aDown->setEnabled(model && m_model->CanMoveDown());
    const bool entry = lbList && lbList->currentRow() >= 0;
    m_actions.aListAdd->setEnabled(lbList != nullptr);
    m_actions.aListEdit->setEnabled(entry);
    m_actions.aListDel->setEnabled(entry);
}

// Handles resizing of CondBox and the grid, and drags from the tree onto the grid. CondGrid is
// tested because the filter on CondBox is installed before the grid is made. Drag events end here
// with true, so the table's own drop handling never sees them; resize events go on to their
// widget.
bool TUFFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CondBox && event->type() == QEvent::Resize) {
        layoutEditors();
    } else if (CondGrid && watched == CondGrid->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt derives the enter and move events from QDropEvent, so one cast serves both cases.
            auto* e = static_cast<QDropEvent*>(event);
            const bool fromTree = e->mimeData() && e->mimeData()->hasFormat(ufTreeDragFormat);
            if (fromTree && m_model && m_model->CanAdd(UFTree1->SelectedItem())) {
                e->acceptProposedAction();
            } else {
                e->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            const bool fromTree = e->mimeData() && e->mimeData()->hasFormat(ufTreeDragFormat);
            // Asked again at the drop, since it is the tree's selection at this moment that
            // addCondition will use.
            if (fromTree && m_model && m_model->CanAdd(UFTree1->SelectedItem())) {
                e->acceptProposedAction();
                guarded([this] { addCondition(); });
            } else {
                e->ignore();
            }
            return true;
        }
        case QEvent::Resize:
            // A new width wraps the captions differently, so the row heights are computed again.
            for (int row = 0; m_model && row < m_model->Count(); ++row)
                repaintRow(row);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUFFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutEditors();
}

#include "moc_TUFFrame.cpp"
