/*
 * Turns the value typed in a filter strip into dataset filter text and runs the strip's button,
 * menu and editors. A change in an editor passes through valueChanged to the virtual ApplyFilter,
 * which does nothing here; a derived class can read currentValue and build the text with
 * GridFilterCondition and GridFilterText. Editors are created on first use and then only hidden,
 * so their pointers may be null and their contents outlive a switch of column.
 */
#include "core/grid/TBaseGridFilter.h"

#include "platform/data/NumberParser.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/OptionalDateEdit.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>
#include <cmath>

using namespace ravel;

namespace {

const QString StripCaption = QStringLiteral("Фильтр");
constexpr int ButtonWidth = 70;
constexpr int ChoiceWidth = 90;
constexpr int OperatorWidth = 40;

// A number as the filter dialect reads it: a decimal point, no grouping.
QString stripNumberText(double v) {
    // Whole numbers are printed through an integer; the limit keeps the cast well within qint64.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    // QString::number ignores the locale, so the separator is a point. Fifteen digits round off
    // binary residue.
    return QString::number(v, 'g', 15);
}

QString stripDateText(const QDate& d) {
    return QLatin1Char('\'') + d.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'');
}

// "lo <= x < hi" for "=", from lo for ">=", below hi for "<=", outside for "<>".
QString rangeCondition(const QString& x, const QString& lo, const QString& hi, const QString& op) {
    if (op == QLatin1String(">="))
        return x + QStringLiteral(">=") + lo;
    if (op == QLatin1String("<="))
        return x + QLatin1Char('<') + hi;
    // The brackets hold the OR together should the condition be joined to another by AND.
    if (op == QLatin1String("<>"))
        return QLatin1Char('(') + x + QLatin1Char('<') + lo + QStringLiteral(" OR ") + x +
               QStringLiteral(">=") + hi + QLatin1Char(')');
    // Also taken for an operator not matched above. The upper bound is exclusive, so neighbouring
    // days or minutes don't overlap.
    return x + QStringLiteral(">=") + lo + QStringLiteral(" AND ") + x + QLatin1Char('<') + hi;
}

} // namespace

// An unset value gives an empty string, which GridFilterText reads as no condition. The field name
// and operator are inserted as they come, so the caller must pass ones the filter dialect accepts.
QString GridFilterCondition(const QString& f, const GridFilterValue& v) {
    switch (v.editor) {
    case GridFilterEditor::Text: {
        // Only the blank test trims; spaces around a typed word remain part of the search.
        if (v.text.trimmed().isEmpty())
            return QString();
        QString u = v.text.toUpper();
        // Quotes are doubled to stay inside the literal: o'n is searched as O''N.
        u.replace(QLatin1Char('\''), QStringLiteral("''"));
        // The upper-cased text is tried against the field as stored and against UPPER of it, as a
        // part and as the whole. The OR chain carries no brackets of its own and relies on those
        // GridFilterText adds.
        return f + QStringLiteral(" LIKE '%") + u + QStringLiteral("%' OR ") + f + QStringLiteral("='") + u +
               QStringLiteral("' OR UPPER(") + f + QStringLiteral(") LIKE '%") + u +
               QStringLiteral("%' OR UPPER(") + f + QStringLiteral(")='") + u + QLatin1Char('\'');
    }
    case GridFilterEditor::Number: {
        if (!v.number)
            return QString();
        const double n = *v.number;
        // Stored fractions seldom equal a typed one exactly, so "=" accepts a band of 0.005 either
        // side: 12.5 becomes >=12.495 AND <=12.505. Other operators use the number itself.
        if (!v.integer && v.op == QLatin1String("="))
            return f + QStringLiteral(">=") + stripNumberText(n - 0.005) + QStringLiteral(" AND ") + f +
                   QStringLiteral("<=") + stripNumberText(n + 0.005);
        return f + v.op + stripNumberText(n);
    }
    case GridFilterEditor::Date:
        if (!v.date.isValid())
            return QString();
        // For 5 March 2024, "=" gives >='05.03.2024' AND <'06.03.2024', which also catches values
        // with a time of day.
        return rangeCondition(f, stripDateText(v.date), stripDateText(v.date.addDays(1)), v.op);
    case GridFilterEditor::Time: {
        if (!v.time.isValid())
            return QString();
        // Seconds since midnight: 14:30 is 50400 + 1800 = 52200, so "=" covers 52200 up to but not
        // including 52260.
        const int from = v.time.hour() * 3600 + v.time.minute() * 60;
        return rangeCondition(QStringLiteral("TIMEOFDAY(") + f + QLatin1Char(')'), QString::number(from),
                              QString::number(from + 60), v.op);
    }
    case GridFilterEditor::Choice:
        // The numbers are positions in cbChoice, so the order of its items in showEditor must
        // match.
        if (v.choice == 2)
            return f + QStringLiteral("<>0");
        if (v.choice == 1)
            return f + QStringLiteral("=0");
        return QString();
    case GridFilterEditor::None:
        break;
    }
    return QString();
}

QString GridFilterText(const QString& condition, const QString& defFilter) {
    // Starting from a condition that is true for every row lets each part be appended with " and
    // ", whichever of them are present. With neither, the text is just "1=1".
    QString text = QStringLiteral("1=1");
    if (!condition.isEmpty())
        text += QStringLiteral(" and (") + condition + QLatin1Char(')');
    const QString base = defFilter.trimmed();
    if (!base.isEmpty())
        text += QStringLiteral(" and (") + base + QLatin1Char(')');
    return text;
}

TBaseGridFilter::TBaseGridFilter(QWidget* parent) : QWidget(parent), m_caption(StripCaption) {
    setObjectName(QStringLiteral("EhGridFilter1"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(1);
    btnFilter = new QToolButton(this);
    btnFilter->setObjectName(QStringLiteral("btnFilter"));
    btnFilter->setText(m_caption);
    btnFilter->setMinimumWidth(ButtonWidth);
    btnFilter->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmColumns"));
    btnFilter->setMenu(m_menu);
    layout->addWidget(btnFilter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

TBaseGridFilter::~TBaseGridFilter() = default;

void TBaseGridFilter::SetCaption(const QString& caption) {
    m_caption = caption;
    btnFilter->setText(caption);
}

void TBaseGridFilter::SetDefFilter(const QString& text) {
    m_defFilter = text;
    ApplyFilter();
}

void TBaseGridFilter::SetDisableFieldType(DisableFieldTypes types) {
    m_disabled = types;
    BuildColumnMenu();
}

void TBaseGridFilter::clearMenu() {
    m_menu->clear();
    // Submenus and radio groups are the menu's children; they go with the items they held.
    QList<QPointer<QObject>> owned;
    // Children are gathered first because deleting one changes the list being walked. A QPointer
    // turns null if its object went along with another, and deleting null does nothing.
    for (QObject* child : m_menu->children())
        if (qobject_cast<QMenu*>(child) || qobject_cast<QActionGroup*>(child))
            owned.append(child);
    for (const QPointer<QObject>& child : owned)
        delete child.data();
}

// Fills the member passed as slot on first use and returns the same widget later. The new editor
// starts hidden at the end of the layout.
template <class W> W* TBaseGridFilter::editorWidget(W*& slot, const char* name) {
    if (slot)
        return slot;
    slot = new W(this);
    slot->setObjectName(QString::fromLatin1(name));
    slot->hide();
    layout()->addWidget(slot);
    return slot;
}

void TBaseGridFilter::showEditor(GridFilterEditor editor, bool withOperator, bool integer) {
    // Must come before m_editor is set, since it resets it to None. It also hides the operator
    // box, which stays hidden unless withOperator brings it back.
    hideEditor();
    m_editor = editor;
    m_integer = integer;
    QWidget* shown = nullptr;
    switch (editor) {
    case GridFilterEditor::Text:
        // Connecting inside the creation branch gives the editor one connection however often it
        // is shown.
        if (!edText) {
            editorWidget(edText, "edText");
            connectGuarded(edText, &QLineEdit::textChanged, this, [this] { valueChanged(edText); });
        }
        shown = edText;
        break;
    case GridFilterEditor::Number:
        if (!edNumber) {
            editorWidget(edNumber, "edNumber");
            NumberField::attach(edNumber, {});
            connectGuarded(edNumber, &QLineEdit::textChanged, this, [this] { valueChanged(edNumber); });
        }
        shown = edNumber;
        break;
    case GridFilterEditor::Date:
        if (!edDate) {
            editorWidget(edDate, "edDate");
            edDate->setCalendarPopup(true);
            // The date is emptied before the signal is connected, so setting up the editor doesn't
            // start a filter; the time editor below keeps the same order.
            edDate->clear();
            connectGuarded(edDate, &QDateEdit::dateChanged, this, [this] { valueChanged(edDate); });
        }
        shown = edDate;
        break;
    case GridFilterEditor::Time:
        if (!edTime) {
            editorWidget(edTime, "edTime");
            edTime->setDisplayFormat(QStringLiteral("HH:mm"));
            // Its lowest value, shown blank, stands for no time.
            edTime->setMinimumTime(QTime(0, 0));
            edTime->setSpecialValueText(QStringLiteral(" "));
            edTime->setTime(QTime(0, 0));
            connectGuarded(edTime, &QTimeEdit::timeChanged, this, [this] { valueChanged(edTime); });
        }
        shown = edTime;
        break;
    case GridFilterEditor::Choice:
        if (!cbChoice) {
            editorWidget(cbChoice, "cbChoice");
            cbChoice->addItems(
                {QStringLiteral("Все"), QStringLiteral("Не отмеченные"), QStringLiteral("Отмеченные")});
            cbChoice->setFixedWidth(ChoiceWidth);
            connectGuarded(cbChoice, &QComboBox::currentIndexChanged, this,
                           [this] { valueChanged(cbChoice); });
        }
        shown = cbChoice;
        break;
    case GridFilterEditor::None:
        break;
    }
    if (withOperator && editor != GridFilterEditor::None) {
        if (!cbOperator) {
            cbOperator = new QComboBox(this);
            cbOperator->setObjectName(QStringLiteral("cbOperator"));
            static const char* const Operators[] = {"=", ">=", "<=", "<>"};
            for (int i = 0; i < 4; ++i)
                cbOperator->addItem(QString::fromLatin1(Operators[i]), i + 1);
            cbOperator->setMinimumWidth(OperatorWidth);
            // Position 0 is the button, so the operator box stands between it and the editors,
            // which are appended after it.
            static_cast<QHBoxLayout*>(layout())->insertWidget(1, cbOperator);
            connectGuarded(cbOperator, &QComboBox::currentIndexChanged, this,
                           [this] { valueChanged(cbOperator); });
        }
        cbOperator->show();
    }
    if (shown)
        shown->show();
    adjustSize();
}

void TBaseGridFilter::nameEditors(const QString& column) {
    // The editors stand beside no label: a refusal names the column they filter.
    for (QWidget* w : std::initializer_list<QWidget*>{edText, edNumber, edDate, edTime, cbChoice})
        if (w)
            w->setAccessibleName(column);
}

void TBaseGridFilter::hideEditor() {
    for (QWidget* w : std::initializer_list<QWidget*>{edText, edNumber, edDate, edTime, cbChoice, cbOperator})
        if (w)
            w->hide();
    // With None, currentValue yields a value for which GridFilterCondition returns no condition.
    m_editor = GridFilterEditor::None;
    adjustSize();
}

void TBaseGridFilter::ClearValue() {
    // Each clear can emit a change signal, and valueChanged would then filter on half-cleared
    // editors. The flag mutes them, so a caller that wants the rows updated must call ApplyFilter
    // itself.
    m_quiet = true;
    if (edText)
        edText->clear();
    if (edNumber)
        edNumber->clear();
    if (edDate)
        edDate->clear();
    if (cbOperator)
        cbOperator->setCurrentIndex(0);
    m_quiet = false;
}

GridFilterValue TBaseGridFilter::currentValue() const {
    GridFilterValue v;
    v.editor = m_editor;
    v.integer = m_integer;
    // isHidden tells whether the box itself was hidden, so the operator is read even while the
    // window isn't on screen.
    if (cbOperator && !cbOperator->isHidden())
        v.op = cbOperator->currentText();
    // showEditor creates the widget matching m_editor, so the pointer used in each case is set.
    switch (m_editor) {
    case GridFilterEditor::Text:
        v.text = edText->text();
        break;
    case GridFilterEditor::Number: {
        double d = 0;
        // Text that doesn't read as a number leaves v.number empty, and the column is then not
        // filtered.
        if (NumberParser().readDouble(edNumber->text(), &d) == NumberParser::Status::Number)
            v.number = d;
        break;
    }
    case GridFilterEditor::Date:
        v.date = edDate->optionalDate();
        break;
    case GridFilterEditor::Time:
        if (edTime->time() != edTime->minimumTime())
            v.time = edTime->time();
        break;
    case GridFilterEditor::Choice:
        v.choice = cbChoice->currentIndex();
        break;
    case GridFilterEditor::None:
        break;
    }
    return v;
}

void TBaseGridFilter::markCaption(bool condition) {
    m_hasCondition = condition;
    QPalette pal = btnFilter->palette();
    // The normal colour comes from the application palette because the button's own may still be
    // red.
    pal.setColor(QPalette::ButtonText,
                 condition ? QColor(Qt::red) : QApplication::palette().color(QPalette::ButtonText));
    btnFilter->setPalette(pal);
}

void TBaseGridFilter::valueChanged(QWidget* from) {
    // An editor hidden after a switch of column must not refilter the grid for the column now
    // chosen.
    if (m_quiet || from->isHidden())
        return;
    ApplyFilter();
}

#include "moc_TBaseGridFilter.cpp"
