/*
 * Builds the parts that money editors have in common and holds the logic behind their shared
 * commands. An instance adds one button row to a window's layout; button and menuButton append to
 * it, and moneyButtons uses both to make the standard set. The caller keeps the returned pointers
 * and hands them back to updateMoneyMenu, which sets the menu from the model's current values. The
 * static helpers need no instance: they build pages and groups inside a frame and return the
 * widgets for the caller to fill.
 */
#include "operations/finance/EditorChrome.h"

#include "common/Names.h"
#include "common/OperRights.h"
#include "core/IOper.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "operations/TOperEditor.h"
#include "operations/TfBJByOper.h"
#include "operations/TfExtDataVal.h"
#include "operations/finance/CommentHeight.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/finance/model/MoneyOperModel.h"
#include "operations/model/OperCloseModel.h"
#include "operations/model/OperStateService.h"
#include "operations/model/OperTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

EditorChrome::EditorChrome(QWidget* window, QBoxLayout* layout) : m_window(window) {
    m_row = new QHBoxLayout;
    // The stretch comes before the buttons and takes the free width, so they gather at the right
    // edge while keeping the order they were added in.
    m_row->addStretch(1);
    layout->addLayout(m_row);
}

QPushButton* EditorChrome::button(const QString& text, const char* name) {
    auto* b = new QPushButton(text, m_window);
    b->setObjectName(QLatin1String(name));
    m_row->addWidget(b);
    return b;
}

QToolButton* EditorChrome::menuButton(const QString& text, const char* name) {
    auto* b = new QToolButton(m_window);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    // InstantPopup opens the menu on the press itself, so the button has no action of its own to
    // connect.
    b->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership; the button as parent is what deletes the menu.
    b->setMenu(new QMenu(b));
    m_row->addWidget(b);
    return b;
}

void EditorChrome::name(std::initializer_list<std::pair<QObject*, const char*>> objects) {
    // Null entries are skipped, so a widget or action that a window did not make may stay in the
    // list.
    for (const auto& [object, memberName] : objects)
        if (object)
            object->setObjectName(QLatin1String(memberName));
}

EditorChrome::MoneyButtons EditorChrome::moneyButtons(bool withPay) {
    namespace F = FinTexts;
    MoneyButtons b;
    b.visa = button(OperTexts::BtnVisa, "btnVisa");
    b.more = menuButton(OperTexts::BtnAdvMenu, "btnMore");
    b.print = button(OperTexts::BtnPrint, "btnPrint");
    b.menu = b.more->menu();
    b.menu->setObjectName(QStringLiteral("pmMore"));
    // Makes one action and stores it in the field that the member pointer selects. Actions are
    // appended, so the order of the calls below is the order of the menu.
    const auto add = [&b](QAction* MoneyActions::*member, const char* name, const QString& caption) {
        QAction* a = b.menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        b.actions.*member = a;
    };
    add(&MoneyActions::aMark, "aMark", OperTexts::BtnMark);
    add(&MoneyActions::aUnvisa, "aUnvisa", OperTexts::MnuUnVisa);
    add(&MoneyActions::aCopy, "aCopy", OperTexts::MnuCopy);
    add(&MoneyActions::aOffSameDay, "aOffSameDay", OperTexts::MnuOff);
    // Without withPay the aPay field stays null, so code that uses it must test it first.
    if (withPay)
        add(&MoneyActions::aPay, "aPay", F::MnuPay);
    add(&MoneyActions::aGenerate, "aGenerate", OperTexts::MnuGen);
    add(&MoneyActions::aSettlements, "aSettlements", OperTexts::MnuBalance);
    add(&MoneyActions::aAccCard, "aAccCard", OperTexts::MnuCard);
    return b;
}

void EditorChrome::updateMoneyMenu(const MoneyButtons& b, const MoneyOperModel& m, bool readOnly) {
    namespace F = FinTexts;
    const MoneyActions& a = b.actions;
    // State -1 switches the caption to BtnUnmark, and only from BtnMark, so any other text set on
    // the action stays.
    if (m.value("OperState").toInt() == -1 && a.aMark->text() == OperTexts::BtnMark)
        a.aMark->setText(OperTexts::BtnUnmark);
    // isHidden tells whether the button itself was hidden; isVisible would also be false while its
    // window is not yet shown.
    a.aMark->setEnabled(!b.visa->isHidden() && !readOnly);
    a.aCopy->setEnabled(m.GetOperID() > 0);
    a.aGenerate->setEnabled(Openers::get().GenerateAPOperations.isSet());
    a.aSettlements->setEnabled(m.value("id_ContrAgent").toInt() > 0);
    a.aAccCard->setEnabled(m.value("id_Acc").toInt() > 0);
    // The decision is left to OperStateService, fed with the header as it stands now, so the menu
    // holds no rule of its own for removing a visa.
    a.aUnvisa->setEnabled(
        OperStateService::judge(OperStateService::Action::Unvisa, OperStateService::factsOf(m.cdsOperFin))
            .allowed);
}

void EditorChrome::visaClicked(TOperEditor* editor) {
    QString text;
    QString caption;
    // PrevViza fills text and caption when it refuses. A refusal with an empty text shows no box
    // here, and the editor stays open.
    if (editor->PrevViza(text, caption)) {
        editor->closeWith(OperCloseModel::Visa);
        return;
    }
    if (!text.isEmpty())
        DialogService::show(MessageKind::Error, caption, text, MessageButton::Ok, MessageButton::None,
                            editor);
}

void EditorChrome::generate(QWidget* owner, int id_Oper) {
    // An id of -1 raises the error even when no posting run is registered; for another id an unset
    // opener makes the call do nothing.
    if (id_Oper == -1)
        throw Error(OperTexts::TxtNotSavedNoGen);
    if (Openers::get().GenerateAPOperations)
        Openers::get().GenerateAPOperations(owner, id_Oper, 0);
}

QTabWidget* EditorChrome::addPages(QWidget* frame) {
    auto* top = new QVBoxLayout(frame);
    top->setContentsMargins(0, 0, 0, 0);
    auto* pages = new QTabWidget(frame);
    top->addWidget(pages);
    return pages;
}

bool EditorChrome::confirmChanges(QWidget* frame, const QStringList& lines) {
    if (lines.isEmpty())
        return true;
    // Only Yes lets the change through; every other result counts as a refusal.
    return DialogService::show(MessageKind::Confirmation, OperTexts::CapConfirm,
                               MoneyOperModel::changeQuestion(lines), MessageButton::Yes | MessageButton::No,
                               MessageButton::None, frame) == MessageButton::Yes;
}

QLineEdit* EditorChrome::readOnlyEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

QToolButton* EditorChrome::toolButton(const QString& text, QWidget* parent, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

QString EditorChrome::dateText(const Value& v) {
    // In this mask mm is the month and nn the minutes, so 14:07 comes from hh:nn; writing hh:mm
    // would change the meaning.
    return v.isNull() ? QString()
                      : DisplayFormat::formatDateTime(v.toDateTime(), QStringLiteral("dd.mm.yyyy hh:nn"));
}

EditorChrome::DocumentGroup EditorChrome::addDocumentGroup(QWidget* frame, QWidget* page, QBoxLayout* layout,
                                                           const std::function<void(int)>& paste) {
    namespace F = FinTexts;
    auto* doc = new QGroupBox(OperTexts::GrpDocument, page);
    auto* docl = new QGridLayout(doc);
    DocumentGroup g;
    g.payBasic = new QLineEdit(doc);
    g.payAssignment = new QLineEdit(doc);
    g.contract = new QLineEdit(doc);
    const QString labels[] = {OperTexts::LblPayBasicOrInvoice, OperTexts::ChgPayAssignment,
                              OperTexts::LblContract};
    QLineEdit* edits[] = {g.payBasic, g.payAssignment, g.contract};
    // The index ties the arrays together and is also what paste receives: 0 is payBasic, 1
    // payAssignment, 2 contract. A new order must be made in both arrays and in the callers' paste
    // functions.
    for (int i = 0; i < 3; ++i) {
        docl->addWidget(new QLabel(labels[i], doc), i, 0);
        docl->addWidget(edits[i], i, 1);
        QToolButton* button = toolButton(F::BtnPasteText, doc);
        docl->addWidget(button, i, 2);
        // paste is captured by copy because the reference ends with this call, while the clicks
        // come later.
        connectGuarded(button, &QToolButton::clicked, frame, [paste, i] { paste(i); });
    }
    layout->addWidget(doc);
    return g;
}

EditorChrome::CommentSplit EditorChrome::addCommentSplit(QWidget* frame, QWidget* page, QBoxLayout* layout) {
    auto* split = new QSplitter(Qt::Vertical, page);
    // The group is created before the extra data and so becomes pane 0, the pane whose height
    // CommentHeight restores and stores. Swapping the two would keep the wrong height.
    auto* group = new QGroupBox(OperTexts::GrpComment, split);
    auto* cl = new QVBoxLayout(group);
    CommentSplit c;
    c.comment = new QPlainTextEdit(group);
    c.comment->setMinimumHeight(45);
    cl->addWidget(c.comment);
    c.extData = new TfExtDataVal(split);
    layout->addWidget(split, 1);
    // The splitter owns this object, so no pointer is kept. The frame must already have its parent
    // here, or no height is kept.
    new CommentHeight(split, frame);
    return c;
}

bool EditorChrome::lacksKindRight(int kind, bool creating) {
    // While DM is null the answer is false, so the editor is not made read-only on this ground.
    return !creating && DM && !DM->HasRight(opright::newOperFunc(kind), Value());
}

EditorChrome::InfoPage EditorChrome::addInfoPage(QTabWidget* pages) {
    namespace F = FinTexts;
    InfoPage p;
    auto* info = new QWidget;
    auto* il = new QGridLayout(info);
    p.creator = readOnlyEdit(info);
    p.dateLocal = readOnlyEdit(info);
    p.checker = readOnlyEdit(info);
    p.checkDate = readOnlyEdit(info);
    il->addWidget(new QLabel(OperTexts::LblEnteredBy, info), 0, 0);
    il->addWidget(p.creator, 0, 1);
    il->addWidget(new QLabel(OperTexts::LblDateLocal, info), 0, 2);
    il->addWidget(p.dateLocal, 0, 3);
    il->addWidget(new QLabel(OperTexts::LblChecker, info), 1, 0);
    il->addWidget(p.checker, 1, 1);
    il->addWidget(new QLabel(OperTexts::LblCheckDate, info), 1, 2);
    il->addWidget(p.checkDate, 1, 3);
    p.budget = new TfBJByOper(info);
    // Spans all four columns of the label and field pairs above it.
    il->addWidget(p.budget, 2, 0, 1, 4);
    pages->addTab(info, OperTexts::TabComment);
    return p;
}

QPushButton* EditorChrome::addGeneratedPage(QTabWidget* pages, std::function<qint64()> operId) {
    auto* generated = new QWidget;
    auto* gl = new QVBoxLayout(generated);
    auto* button = new QPushButton(OperTexts::BtnShowOpers, generated);
    const auto& show = Openers::get().ShowRelatedOpers;
    // Decided once, when the page is built, so the archive's opener has to be registered before
    // that; the press checks it again.
    button->setEnabled(show.isSet());
    gl->addWidget(button, 0, Qt::AlignLeft);
    gl->addStretch(1);
    pages->addTab(generated, OperTexts::TabGenOpers);
    connectGuarded(button, &QPushButton::clicked, generated,
                   [generated, operId = std::move(operId), list = QPointer<QWidget>()]() mutable {
                       const auto& opener = Openers::get().ShowRelatedOpers;
                       const qint64 id = operId();
                       if (!opener.isSet() || id <= 0)
                           return;
                       RelatedOpers what;
                       what.parent = id;
                       what.kinds = RelatedOpers::Kinds::FinanceAndOffset;
                       // The opener works on a plain pointer, so the remembered widget goes in
                       // through made and the result is stored back for the next press.
                       QWidget* made = list.data();
                       opener(generated, made, what);
                       list = made;
                   });
    return button;
}
