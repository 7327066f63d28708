/*
 * Modal boxes that ask for a text, a number, a date, a name with a number, or an object picked
 * from a list. Each entry function builds its dialog on the stack, loads the caller's value, runs
 * the dialog over its owner and writes the results back only after acceptance, so cancelling
 * leaves the caller's variables untouched. The numeric boxes share one set of parsing helpers:
 * numberProblem() has to refuse bad text first, because parseNumber() turns it into 0 without a
 * word. TCalculator keeps its current number in the text of the line edit it is given, so typed
 * keys and its buttons work on the same value.
 */
#include "core/input/InputBoxes.h"

#include "core/model/RegKeyPath.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/NumberParser.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/editors/FieldNote.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "platform/ui/grid/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using ravel::connectGuarded;
using ravel::DialogService;
using ravel::Value;

namespace {

const QString TxtNoBlanks = QStringLiteral("Не надо вводить пробелы, введите нормальное значение");
const QString CapNoBlanks = QStringLiteral("Не пытайтесь обмануть программу!!!");
const QString TxtNoValue = QStringLiteral("Не введено значение");
const QString TxtNoNumber = QStringLiteral("Не введено число");
const QString TxtNoDate = QStringLiteral("Не введена дата");
const QString CapNoData = QStringLiteral("Не введены данные");
const QString TxtCancel = QStringLiteral("Отмена");
const QString TxtUseAsDefault = QStringLiteral("Использовать по умолчанию");

// The boxes write numbers as every grid shows them, without grouping: the user types into them.
QChar decimalSeparator() {
    return ravel::DisplayFormat::DecimalMark;
}

bool isCalcOperator(QChar c) {
    return c == u'+' || c == u'-' || c == u'*' || c == u'/';
}

// A typed expression ("150+50", "-2,5*4"): numbers joined by + - * /, computed left to right as the
// calculator's keys compute them (a division by zero gives 0 there too). False for a lone number, which is
// read as such, and for anything else.
bool computeTyped(const QString& text, double* out) {
    const ravel::NumberParser parser;
    // On success there is one operand more than there are operators, which the computing loop
    // relies on when it reads at(i + 1).
    QList<double> operands;
    QList<QChar> operators;
    QString operand;
    bool negative = false;
    // Turns the characters gathered so far into a signed number and resets both for the next one.
    // It runs at each operator and once more after the loop for the last operand.
    const auto takeOperand = [&]() {
        double v = 0;
        if (parser.readDouble(operand, &v) != ravel::NumberParser::Status::Number)
            return false;
        operands << (negative ? -v : v);
        operand.clear();
        negative = false;
        return true;
    };
    // For "-2,5*4" the minus finds no operand yet and becomes a sign, "*" closes the operand as
    // -2.5, and 4 is taken after the loop, giving -10.
    for (const QChar c : text) {
        if (!isCalcOperator(c)) {
            operand += c;
        } else if (operand.trimmed().isEmpty()) {
            // A sign: at the start or right after an operator, and only one.
            if ((c != u'-' && c != u'+') || negative || operands.size() != operators.size())
                return false;
            // The sign belongs to the operand that follows: in "2--3" the first minus is the
            // operator and the second the sign, so the result is 5.
            negative = c == u'-';
            operand.clear();
        } else {
            if (!takeOperand())
                return false;
            operators << c;
        }
    }
    // Without an operator the text is at most a lone number, which callers read through
    // NumberParser. The result is written only on success.
    if (operators.isEmpty() || !takeOperand())
        return false;
    // There is no precedence: "2+3*4" is computed as (2+3)*4 = 20, the same as pressing those keys
    // on the calculator.
    double r = operands.first();
    for (int i = 0; i < operators.size(); ++i) {
        const double b = operands.at(i + 1);
        switch (operators.at(i).unicode()) {
        case u'+':
            r += b;
            break;
        case u'-':
            r -= b;
            break;
        case u'*':
            r *= b;
            break;
        default:
            r = b == 0 ? 0 : r / b;
            break;
        }
    }
    *out = r;
    return true;
}

// The number in a box's text, or the value of the expression typed there; 0 when it is neither, which
// accept() refuses.
double parseNumber(const QString& text) {
    double v = 0;
    if (ravel::NumberParser().readDouble(text, &v) == ravel::NumberParser::Status::Number)
        return v;
    return computeTyped(text, &v) ? v : 0;
}

// The message refusing a text where a number is required, naming the box's field; empty when the text is
// one or an expression.
QString numberProblem(const QLineEdit* input) {
    const QString text = input->text();
    double v = 0;
    // Tried before the number parser, which would otherwise report an expression such as "150+50"
    // as a bad number.
    if (computeTyped(text, &v))
        return {};
    return ravel::NumberParser::message(ravel::NumberParser().readDouble(text, nullptr), text,
                                        ravel::FieldNote::captionOf(input));
}

// A text that already reads as a number does not count, so the callers leave a plain number
// exactly as the user typed it.
bool isTypedExpression(const QString& text) {
    double v = 0;
    return ravel::NumberParser().readDouble(text, nullptr) != ravel::NumberParser::Status::Number &&
           computeTyped(text, &v);
}

// With decimals = 4 the mask is "0.####": up to four decimals, no padding zeros and no group
// marks, so parseNumber() can read the text back.
QString numberText(double v, int decimals) {
    return ravel::DisplayFormat::formatFloat(v, QStringLiteral("0.") + QString(decimals, u'#'));
}

// Focus moves first, so the user is back in the offending input once the message closes. The
// dialog itself stays open, because the accept() methods return right after this call.
void rejectInput(QWidget* dialog, QWidget* input, const QString& text, const QString& caption) {
    input->setFocus();
    DialogService::show(ravel::MessageKind::Error, caption, text, ravel::MessageButton::Ok,
                        ravel::MessageButton::Ok, dialog);
}

QHBoxLayout* buttonStrip(QDialog* dialog, QPushButton** ok, QPushButton** cancel) {
    auto* strip = new QHBoxLayout;
    strip->addStretch();
    *ok = new QPushButton(QStringLiteral("OK"), dialog);
    (*ok)->setObjectName(QStringLiteral("btnOK"));
    *cancel = new QPushButton(TxtCancel, dialog);
    (*cancel)->setObjectName(QStringLiteral("btnCancel"));
    strip->addWidget(*ok);
    strip->addWidget(*cancel);
    // accept() is virtual, so the click reaches the override of the actual box and its checks, not
    // just QDialog's version.
    connectGuarded(*ok, &QPushButton::clicked, dialog, &QDialog::accept);
    connectGuarded(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return strip;
}

// A prompt followed, 10 pixels to its right, by its input control; a long prompt widens the dialog.
QHBoxLayout* promptRow(QLabel* label, QWidget* input) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(label);
    row->addWidget(input, 1);
    return row;
}

// An empty caption or prompt leaves the text that the box's constructor has set.
template <typename Box> void setIfGiven(Box& dialog, const QString& caption, const QString& prompt) {
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    if (!prompt.isEmpty())
        dialog.setPrompt(prompt);
}

// Form placement of the calculator boxes, which alone remember where they were.
void loadCalcPlacement(QWidget* w) {
    // The key ends in the object name, so the calculator box with the default check box and the
    // one without remember separate places. "Top" marks a saved place: without it nothing is
    // moved.
    ravel::RegistryKey reg;
    if (!reg.openKey(RegKeyPath() + u'\\' + w->objectName(), false) ||
        !reg.valueExists(QStringLiteral("Top")))
        return;
    const QPoint at(static_cast<int>(reg.readInteger(QStringLiteral("Left"), w->x())),
                    static_cast<int>(reg.readInteger(QStringLiteral("Top"), w->y())));
    // A place on a screen no longer there, or half off one, would hide the box: it stays where it opened.
    const QScreen* screen = QGuiApplication::screenAt(at);
    // The whole box has to fit. On a screen 1920 wide, a box 300 wide saved at Left 1700 would
    // reach 2000 and is not moved.
    if (screen && screen->availableGeometry().contains(QRect(at, w->size())))
        w->move(at);
}

void saveCalcPlacement(QWidget* w) {
    // This runs from a destructor, where an escaping exception would end the program.
    try {
        ravel::RegistryKey reg;
        if (!reg.openKey(RegKeyPath() + u'\\' + w->objectName(), true))
            return;
        reg.writeInteger(QStringLiteral("Top"), w->y());
        reg.writeInteger(QStringLiteral("Left"), w->x());
        reg.writeInteger(QStringLiteral("Height"), w->height());
        reg.writeInteger(QStringLiteral("Width"), w->width());
    } catch (const std::exception&) {
        // Losing a dialog's position is no reason to stop.
    }
}

QWidget* activeWindowOr(QWidget* owner) {
    return owner ? owner : QApplication::activeWindow();
}

// Over its owner's window, at its final size: left to the window system a box may open in a screen corner.
int runOverOwner(QDialog& dialog) {
    QWidget* parent = dialog.parentWidget();
    // Without a parent the active window serves as owner; a dialog is never centred over itself.
    if (QWidget* owner = parent ? parent->window() : QApplication::activeWindow();
        owner && owner != &dialog) {
        // The size has to be final before the centre is worked out: over an owner centred at (800,
        // 500), a 300 by 200 dialog goes to (650, 400).
        dialog.adjustSize();
        dialog.move(owner->frameGeometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    return ravel::runModal(dialog);
}

} // namespace

// Returns the characters of the windows-1251 code page from the space upwards, in code order; the
// control codes below 32 are left out.
QString InputCharsAll() {
    QByteArray bytes;
    for (int c = 32; c < 256; ++c)
        bytes.append(static_cast<char>(c));
    QStringDecoder decoder("windows-1251");
    return QString(decoder(bytes));
}

// Rounds halves away from zero on both sides: 0.125 becomes 0.13 and -0.125 becomes -0.13. Adding
// or subtracting 0.5 according to the sign is what makes trunc() do this.
double RoundTo2(double x) {
    return x > 0 ? std::trunc(x * 100 + 0.5) / 100 : std::trunc(x * 100 - 0.5) / 100;
}

// --- TFrmInputBox
// --------------------------------------------------------------------------------------------

TFrmInputBox::TFrmInputBox(QWidget* parent, bool numeric, const QString& allowedChars)
    : QDialog(parent), m_numeric(numeric), m_allowed(allowedChars) {
    setObjectName(QStringLiteral("FrmInputBox"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    RxCalcEdit1 = new QLineEdit(this);
    RxCalcEdit1->setObjectName(QStringLiteral("RxCalcEdit1"));
    RxCalcEdit1->setAlignment(Qt::AlignRight);
    // Both edits exist in either mode, but only the one input() returns is visible and placed in
    // the layout.
    Edit1->setVisible(!numeric);
    RxCalcEdit1->setVisible(numeric);
    // Named by the prompt beside it, whatever the caller makes it.
    ravel::NumberField::attach(RxCalcEdit1, {}, ravel::NumberField::Kind::Expression);
    // Only the text edit is filtered, so m_allowed has no say over a numeric box.
    Edit1->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    auto* row = promptRow(Label1, numeric ? RxCalcEdit1 : Edit1);
    layout->addLayout(row);
    layout->addLayout(buttonStrip(this, &btnOK, &btnCancel));
    btnOK->setDefault(true);
    (numeric ? RxCalcEdit1 : Edit1)->setFocus();
}

QLineEdit* TFrmInputBox::input() const {
    return m_numeric ? RxCalcEdit1 : Edit1;
}

void TFrmInputBox::setPrompt(const QString& prompt) {
    Label1->setText(prompt);
}

QString TFrmInputBox::text() const {
    return input()->text();
}

// A numeric box normalises what it is given: an expression is shown computed, at most four
// decimals are kept, and a text that is neither number nor expression appears as 0.
void TFrmInputBox::setText(const QString& text) {
    if (m_numeric)
        RxCalcEdit1->setText(numberText(parseNumber(text), 4));
    else
        Edit1->setText(text);
}

bool TFrmInputBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Arrows, Delete and Ctrl combinations carry no printable character and pass through. An
        // empty m_allowed refuses every printable character typed.
        if (key->key() != Qt::Key_Backspace && text.size() == 1 && text.at(0).isPrint() &&
            !m_allowed.contains(text.at(0))) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmInputBox::accept() {
    const QString text = input()->text();
    // Blanks alone get their own message, so this test comes first and excludes the empty text,
    // which trims to empty as well.
    if (!text.isEmpty() && text.trimmed().isEmpty())
        return rejectInput(this, input(), TxtNoBlanks, CapNoBlanks);
    if (text.isEmpty())
        return rejectInput(this, input(), TxtNoValue, QString());
    // This has to precede the conversion below, since parseNumber() would quietly make 0 of a bad
    // text.
    if (m_numeric && !numberProblem(RxCalcEdit1).isEmpty())
        return rejectInput(this, input(), numberProblem(RxCalcEdit1), CapNoData);
    // The caller reads a number: a typed expression is handed over computed.
    if (m_numeric && isTypedExpression(text))
        RxCalcEdit1->setText(numberText(parseNumber(text), 4));
    QDialog::accept();
}

bool ShowInputBox(const QString& caption, const QString& prompt, QString& value, const QString& allowedChars,
                  bool numeric, QWidget* owner) {
    TFrmInputBox dialog(activeWindowOr(owner ? owner->window() : nullptr), numeric, allowedChars);
    dialog.setWindowTitle(caption);
    dialog.setPrompt(prompt);
    dialog.setText(value);
    if (runOverOwner(dialog) != QDialog::Accepted)
        return false;
    // In a numeric box accept() has already replaced an expression by its result, so "150+50"
    // comes back as "200".
    value = dialog.text();
    return true;
}

// --- TCalculator
// ---------------------------------------------------------------------------------------------

TCalculator::TCalculator(QLineEdit* display, QWidget* parent) : QWidget(parent), m_display(display) {
    setObjectName(QStringLiteral("dxCalculator"));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(2);
    const QStringList keys{QStringLiteral("7"), QStringLiteral("8"),         QStringLiteral("9"),
                           QStringLiteral("/"), QStringLiteral("4"),         QStringLiteral("5"),
                           QStringLiteral("6"), QStringLiteral("*"),         QStringLiteral("1"),
                           QStringLiteral("2"), QStringLiteral("3"),         QStringLiteral("-"),
                           QStringLiteral("0"), QString(decimalSeparator()), QStringLiteral("="),
                           QStringLiteral("+"), QStringLiteral("C"),         QStringLiteral("±")};
    // The keys fill rows of four: index 12, "0", lands in row 3, column 0, and "C" and "±" start a
    // fifth row.
    for (int i = 0; i < keys.size(); ++i) {
        auto* b = new QToolButton(this);
        b->setText(keys[i]);
        // The buttons never take focus, so the user can mix clicks with typing in the display.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(32, 28);
        grid->addWidget(b, i / 4, i % 4);
        connectGuarded(b, &QToolButton::clicked, this, [this, key = keys[i]] { press(key); });
    }
}

// Read from the display each time, so a number or expression typed there counts just like one
// entered with the buttons.
double TCalculator::value() const {
    return parseNumber(m_display->text());
}

// Marks the shown number as finished: the next digit pressed replaces it instead of being
// appended.
void TCalculator::setValue(double v) {
    m_display->setText(numberText(v, 10));
    m_fresh = true;
}

// Applies the pending operator to m_acc and the display. With no operator pending, only a typed
// expression is computed; a plain number stays as it is and no signal is sent.
void TCalculator::evaluate() {
    if (m_op.isEmpty()) {
        // An expression typed into the display is computed as its keys would compute it.
        if (isTypedExpression(m_display->text())) {
            const double r = value();
            setValue(r);
            Q_EMIT resultProduced(r);
        }
        return;
    }
    const double b = value();
    double r = b;
    if (m_op == u"+")
        r = m_acc + b;
    else if (m_op == u"-")
        r = m_acc - b;
    else if (m_op == u"*")
        r = m_acc * b;
    else if (m_op == u"/")
        r = b == 0 ? 0 : m_acc / b;
    // Cleared before the result goes out, so a second "=" does not apply the same operator again.
    m_op.clear();
    setValue(r);
    // Sent after the display is set, so a receiver may replace the shown number. TFrmInputBoxDigit
    // does so to round it.
    Q_EMIT resultProduced(r);
}

void TCalculator::press(const QString& key) {
    if (key.size() == 1 && key.at(0).isDigit()) {
        m_display->setText(m_fresh ? key : m_display->text() + key);
        m_fresh = false;
    } else if (key == QString(decimalSeparator())) {
        // A decimal mark pressed on a finished number starts a new one with "0" before the mark; a
        // number that already has a mark gets no second one.
        if (m_fresh)
            m_display->setText(QStringLiteral("0"));
        if (!m_display->text().contains(decimalSeparator()))
            m_display->setText(m_display->text() + key);
        m_fresh = false;
    } else if (key == u"C") {
        m_display->setText(QStringLiteral("0"));
        // m_acc can keep its old number, because it is read only while an operator is pending.
        m_op.clear();
        m_fresh = true;
    } else if (key == u"±") {
        setValue(-value());
    } else if (key == u"=") {
        evaluate();
    } else {
        // The pending operation is finished first and its result read back from the display. In
        // "2+3*4" the "*" turns the display into 5, which becomes m_acc, and "=" then gives 20.
        evaluate();
        m_acc = value();
        m_op = key;
        m_fresh = true;
    }
}

// --- TFrmInputBoxDigit
// ---------------------------------------------------------------------------------------

TFrmInputBoxDigit::TFrmInputBoxDigit(QWidget* parent, bool withDefault)
    : QDialog(parent), m_withDefault(withDefault) {
    // The name also picks the registry key under which the box's place is saved, so changing it
    // loses the remembered position.
    setObjectName(withDefault ? QStringLiteral("FrmInputBoxDigit_Def") : QStringLiteral("FrmInputBoxDigit"));
    setWindowTitle(QStringLiteral("Число"));
    Label1 = new QLabel(QStringLiteral("Значение"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    RxCalcEdit1 = new QLineEdit(this);
    RxCalcEdit1->setObjectName(QStringLiteral("RxCalcEdit1"));
    RxCalcEdit1->setAlignment(Qt::AlignRight);
    ravel::NumberField::attach(RxCalcEdit1, {}, ravel::NumberField::Kind::Expression);
    dxCalculator = new TCalculator(RxCalcEdit1, this);
    dxCalculator->setValue(0);
    // Every result is rounded to two decimals, intermediate ones too: 2/3*3 goes through 0.67 and
    // ends at 2.01. setValue() sends no signal, so this does not call itself.
    connectGuarded(dxCalculator, &TCalculator::resultProduced, this,
                   [this](double r) { dxCalculator->setValue(RoundTo2(r)); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(promptRow(Label1, RxCalcEdit1));
    layout->addWidget(dxCalculator);
    if (withDefault) {
        CheckBox1 = new QCheckBox(TxtUseAsDefault, this);
        CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
        layout->addWidget(CheckBox1);
    }
    layout->addLayout(buttonStrip(this, &btnOK, &btnCancel));
    RxCalcEdit1->installEventFilter(this);
    dxCalculator->installEventFilter(this);
    RxCalcEdit1->setFocus();
}

// Saves the place however the box was closed, by OK or by Cancel. The widget part is still intact
// here, so its name and geometry can be read.
TFrmInputBoxDigit::~TFrmInputBoxDigit() {
    saveCalcPlacement(this);
}

// The show event comes after runOverOwner() has centred the box, so a remembered place wins over
// the centring. m_placed limits this to the first showing; later ones leave the box where the user
// put it.
void TFrmInputBoxDigit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        loadCalcPlacement(this);
    }
}

bool TFrmInputBoxDigit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter confirms at once, without the empty-display check; a text that is no number is still
            // refused rather than taken as 0.
            if (!RxCalcEdit1->text().isEmpty() && !numberProblem(RxCalcEdit1).isEmpty()) {
                rejectInput(this, RxCalcEdit1, numberProblem(RxCalcEdit1), CapNoData);
                return true;
            }
            // Finishes a pending operation, so "2", "+", "3" and Enter hand over 5.
            dxCalculator->evaluate();
            // The base version is called on purpose: this class's accept() would refuse an empty
            // display.
            QDialog::accept();
            return true;
        }
        // A typed "=" computes the result and is swallowed, so the character never enters the
        // display.
        if (watched == RxCalcEdit1 && key->text() == u"=") {
            dxCalculator->evaluate();
            return true;
        }
        // In the box without the check box, a typed point or comma enters the decimal mark,
        // whichever of the two the keyboard offers.
        if (!m_withDefault && watched == RxCalcEdit1 && (key->text() == u"." || key->text() == u",")) {
            RxCalcEdit1->insert(QString(decimalSeparator()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmInputBoxDigit::setPrompt(const QString& prompt) {
    Label1->setText(prompt);
}

void TFrmInputBoxDigit::setValue(double value) {
    dxCalculator->setValue(value);
}

// The check box exists only when the box was built with withDefault; otherwise the answer is
// false.
bool TFrmInputBoxDigit::useAsDefault() const {
    return CheckBox1 && CheckBox1->isChecked();
}

void TFrmInputBoxDigit::setUseAsDefault(bool on) {
    if (CheckBox1)
        CheckBox1->setChecked(on);
}

// A number with no more than two decimals is returned as it is; others are rounded. For 0.125 the
// scaled 12.5 differs from its whole part 12, so the result is 0.13.
double TFrmInputBoxDigit::result() const {
    const double x = dxCalculator->value();
    const double scaled = x * 100;
    return scaled == std::trunc(scaled) ? x : RoundTo2(x);
}

// The path of the OK button. Unlike Enter in eventFilter(), it refuses an empty display.
void TFrmInputBoxDigit::accept() {
    if (RxCalcEdit1->text().isEmpty())
        return rejectInput(this, RxCalcEdit1, TxtNoNumber, CapNoData);
    if (!numberProblem(RxCalcEdit1).isEmpty())
        return rejectInput(this, RxCalcEdit1, numberProblem(RxCalcEdit1), CapNoData);
    // Runs after the checks and before closing, so that result() reads the finished number and not
    // just the last operand.
    dxCalculator->evaluate();
    QDialog::accept();
}

// The pointer does two jobs: null selects the box without the check box, otherwise it carries the
// initial state in and the user's choice out. A null value leaves the 0 set by the constructor.
static bool runDigit(QWidget* owner, const QString& caption, const QString& prompt, Value& value,
                     bool* useAsDefault) {
    TFrmInputBoxDigit dialog(activeWindowOr(owner), useAsDefault != nullptr);
    setIfGiven(dialog, caption, prompt);
    if (!value.isNull())
        dialog.setValue(value.toDouble());
    if (useAsDefault)
        dialog.setUseAsDefault(*useAsDefault);
    if (runOverOwner(dialog) != QDialog::Accepted)
        return false;
    value = dialog.result();
    if (useAsDefault)
        *useAsDefault = dialog.useAsDefault();
    return true;
}

bool InputBoxDigit(QWidget* owner, const QString& caption, const QString& prompt, Value& value,
                   const QString& displayFormat) {
    Q_UNUSED(displayFormat);
    return runDigit(owner, caption, prompt, value, nullptr);
}

bool InputBoxDigitDef(QWidget* owner, const QString& caption, const QString& prompt, Value& value,
                      bool& useAsDefault, const QString& displayFormat) {
    Q_UNUSED(displayFormat);
    return runDigit(owner, caption, prompt, value, &useAsDefault);
}

// --- TFrmInputBoxStr
// -----------------------------------------------------------------------------------------

TFrmInputBoxStr::TFrmInputBoxStr(QWidget* parent, bool withDefault) : QDialog(parent) {
    setObjectName(withDefault ? QStringLiteral("FrmInputBoxStr_Def") : QStringLiteral("FrmInputBoxStr"));
    Label1 = new QLabel(QStringLiteral("Значение"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(promptRow(Label1, Edit1));
    if (withDefault) {
        CheckBox1 = new QCheckBox(TxtUseAsDefault, this);
        CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
        layout->addWidget(CheckBox1);
    }
    layout->addLayout(buttonStrip(this, &btnOK, &btnCancel));
    btnOK->setDefault(true);
    Edit1->setFocus();
}

void TFrmInputBoxStr::setPrompt(const QString& prompt) {
    Label1->setText(prompt);
}

QString TFrmInputBoxStr::text() const {
    return Edit1->text();
}

void TFrmInputBoxStr::setText(const QString& text) {
    Edit1->setText(text);
}

// A negative length keeps QLineEdit's own limit, while 0 lets no character in.
void TFrmInputBoxStr::setMaxLength(int maxLength) {
    if (maxLength >= 0)
        Edit1->setMaxLength(maxLength);
}

void TFrmInputBoxStr::setPassword(bool on) {
    Edit1->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

bool TFrmInputBoxStr::useAsDefault() const {
    return CheckBox1 && CheckBox1->isChecked();
}

void TFrmInputBoxStr::setUseAsDefault(bool on) {
    if (CheckBox1)
        CheckBox1->setChecked(on);
}

void TFrmInputBoxStr::accept() {
    // Blanks are a value here.
    if (Edit1->text().isEmpty())
        return rejectInput(this, Edit1, TxtNoValue, CapNoData);
    QDialog::accept();
}

static bool runStr(QWidget* owner, const QString& caption, const QString& prompt, Value& value,
                   bool* useAsDefault, int maxLength, QChar passwordChar) {
    TFrmInputBoxStr dialog(activeWindowOr(owner), useAsDefault != nullptr);
    setIfGiven(dialog, caption, prompt);
    if (!value.isNull())
        dialog.setText(value.toString());
    // Set after the text, so a longer initial value is cut: "abcdef" with a limit of 3 shows
    // "abc".
    dialog.setMaxLength(maxLength);
    // The character only switches password mode on; the mask shown is the one QLineEdit uses for
    // that mode.
    if (!passwordChar.isNull())
        dialog.setPassword(true);
    if (useAsDefault)
        dialog.setUseAsDefault(*useAsDefault);
    if (runOverOwner(dialog) != QDialog::Accepted)
        return false;
    value = dialog.text();
    if (useAsDefault)
        *useAsDefault = dialog.useAsDefault();
    return true;
}

bool InputBoxStr(QWidget* owner, const QString& caption, const QString& prompt, Value& value, int maxLength,
                 QChar passwordChar) {
    return runStr(owner, caption, prompt, value, nullptr, maxLength, passwordChar);
}

bool InputBoxStrDef(QWidget* owner, const QString& caption, const QString& prompt, Value& value,
                    bool& useAsDefault, int maxLength) {
    return runStr(owner, caption, prompt, value, &useAsDefault, maxLength, QChar());
}

// --- TfrmInputBoxDate
// ----------------------------------------------------------------------------------------

TfrmInputBoxDate::TfrmInputBoxDate(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmInputBoxDate"));
    setWindowTitle(QStringLiteral("Введите дату"));
    Label1 = new QLabel(QStringLiteral("Дата"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // An empty edit takes a typed date: the first digit starts from today's.
    DateEdit1 = new ravel::OptionalDateEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(promptRow(Label1, DateEdit1));
    layout->addLayout(buttonStrip(this, &btnOK, &btnCancel));
    btnOK->setDefault(true);
    DateEdit1->setFocus();
}

void TfrmInputBoxDate::setPrompt(const QString& prompt) {
    Label1->setText(prompt);
}

QDate TfrmInputBoxDate::date() const {
    return DateEdit1->optionalDate();
}

bool TfrmInputBoxDate::hasDate() const {
    return !DateEdit1->isEmpty();
}

void TfrmInputBoxDate::setDate(const QDate& date) {
    DateEdit1->setOptionalDate(date);
}

void TfrmInputBoxDate::clearDate() {
    DateEdit1->clear();
}

void TfrmInputBoxDate::accept() {
    // Guarantees InputBoxDate() a date to hand back: an empty edit never gets past OK.
    if (!hasDate())
        return rejectInput(this, DateEdit1, TxtNoDate, CapNoData);
    QDialog::accept();
}

namespace {

// The date of a value that is meant to hold one; invalid when it does not.
QDate dateOf(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::DateTime:
    case Value::Kind::Float:
    case Value::Kind::Integer:
        return value.toDateTime().date();
    case Value::Kind::String: {
        const QString s = value.asString().trimmed();
        // The formats are tried in order and the first that fits the whole text wins. "05.03.2024
        // 10:00:00" therefore fails the date-only formats and is read by one with a time, which is
        // then dropped.
        for (const char* fmt : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "yyyy-MM-dd", "dd.MM.yyyy HH:mm:ss",
                                "dd.MM.yyyy H:mm:ss", "yyyy-MM-ddTHH:mm:ss"}) {
            const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(fmt));
            if (dt.isValid())
                return dt.date();
        }
        return {};
    }
    default:
        return {};
    }
}

} // namespace

bool InputBoxDate(QWidget* owner, const QString& caption, const QString& prompt, Value& value) {
    TfrmInputBoxDate dialog(activeWindowOr(owner));
    setIfGiven(dialog, caption, prompt);
    if (!value.isNull())
        dialog.setDate(dateOf(value));
    if (runOverOwner(dialog) != QDialog::Accepted)
        return false;
    // Built from the date alone, so a time of day in the value passed in does not come back.
    value = ravel::DateTime::fromQDate(dialog.date());
    return true;
}

// --- TFrmInputBoxAP
// ------------------------------------------------------------------------------------------

TFrmInputBoxAP::TFrmInputBoxAP(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmInputBoxAP"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    RxCalcEdit2 = new QLineEdit(this);
    RxCalcEdit2->setObjectName(QStringLiteral("RxCalcEdit2"));
    RxCalcEdit2->setAlignment(Qt::AlignRight);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Параметр"), this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Значение"), this), 1, 0);
    grid->addWidget(RxCalcEdit2, 1, 1);
    ravel::NumberField::attach(RxCalcEdit2, {}, ravel::NumberField::Kind::Expression);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonStrip(this, &btnOK, &btnCancel));
    btnOK->setDefault(true);
}

QString TFrmInputBoxAP::name() const {
    return Edit1->text();
}

void TFrmInputBoxAP::setValues(const QString& name, double number) {
    Edit1->setText(name);
    RxCalcEdit2->setText(numberText(number, 4));
}

// Rounds to the four decimals that setValues() shows: 1.23456 becomes 12345.6, then 12346, and
// returns as 1.2346. An expression is computed here, so accept() need not rewrite the edit.
double TFrmInputBoxAP::number() const {
    return std::round(parseNumber(RxCalcEdit2->text()) * 10000) / 10000;
}

// The name is checked before the number, so with both wrong the user is sent to the name first.
void TFrmInputBoxAP::accept() {
    const QString text = Edit1->text();
    if (!text.isEmpty() && text.trimmed().isEmpty())
        return rejectInput(this, Edit1, TxtNoBlanks, CapNoBlanks);
    if (text.isEmpty())
        return rejectInput(this, Edit1, TxtNoValue, QString());
    if (!numberProblem(RxCalcEdit2).isEmpty())
        return rejectInput(this, RxCalcEdit2, numberProblem(RxCalcEdit2), CapNoData);
    QDialog::accept();
}

bool InputBoxAP(const QString& caption, QString& name, double& value) {
    TFrmInputBoxAP dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setValues(name, value);
    if (runOverOwner(dialog) != QDialog::Accepted)
        return false;
    name = dialog.name();
    value = dialog.number();
    return true;
}

// --- TFrmInputBoxObj
// -----------------------------------------------------------------------------------------

TFrmInputBoxObj::TFrmInputBoxObj(QWidget* parent, ravel::DataProvider* connection, int objKind,
                                 int minSearchLength, qint64 business)
    : QDialog(parent), m_model(connection, objKind, minSearchLength, business) {
    setObjectName(QStringLiteral("FrmInputBoxObj"));
    setWindowTitle(QStringLiteral("Выбор объекта"));

    // minSearchLength selects the mode: at 0 or below the list is filtered as the user types;
    // above 0 a search starts on the button or Enter and needs at least that many characters.
    Label1 = new QLabel(
        minSearchLength <= 0 ? QStringLiteral("Поиск") : TxtSearchTooShort.arg(minSearchLength), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setVisible(minSearchLength > 0);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    RxDBGrid1 = new ravel::DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setDataSet(&m_model.rows());
    ravel::DataGridColumn name;
    name.fieldName = QStringLiteral("Name");
    name.title = QStringLiteral("Наименование");
    RxDBGrid1->setColumns({name});

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(FilterEdit, 1);
    top->addWidget(SpeedButton1);
    top->addWidget(Label2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(RxDBGrid1, 1);
    layout->addLayout(buttonStrip(this, &btnOK, &btnCancel));
    disconnect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(btnOK, &QPushButton::clicked, this, &TFrmInputBoxObj::aOk);
    // Without this a dialog lets Enter press one of its buttons; here eventFilter() decides
    // whether Enter searches or confirms.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    connectGuarded(FilterEdit, &QLineEdit::textChanged, this, [this] {
        // In search mode typing alone does nothing, which also means that the setText() in
        // search() triggers no filtering.
        if (m_model.minSearchLength() <= 0)
            refilter();
    });
    connectGuarded(SpeedButton1, &QToolButton::clicked, this, &TFrmInputBoxObj::search);
    connectGuarded(RxDBGrid1, &ravel::DataGrid::rowActivated, this, [this](int) { aOk(); });
    // The grid's inner view is watched as well, since it is the view that receives the keys
    // pressed in the list.
    for (QWidget* w : {static_cast<QWidget*>(FilterEdit), static_cast<QWidget*>(RxDBGrid1->view())})
        w->installEventFilter(this);
    FilterEdit->setFocus();
    updateState();
}

void TFrmInputBoxObj::openFor(qint64 objId) {
    m_model.openFor(objId);
    updateState();
}

void TFrmInputBoxObj::search() {
    const QString text = FilterEdit->text().trimmed();
    FilterEdit->setText(text);
    // The trimmed length counts: with a minimum of 3, " ab " is refused. The error is thrown
    // before the model is asked, so the list shown stays as it was.
    if (text.size() < m_model.minSearchLength())
        throw ravel::Error(TxtSearchTooShort.arg(m_model.minSearchLength()));
    ravel::WaitCursor wait;
    m_model.search(text);
    updateState();
}

void TFrmInputBoxObj::refilter() {
    m_model.setFilterText(FilterEdit->text());
    updateState();
}

bool TFrmInputBoxObj::okEnabled() const {
    return m_model.hasRows();
}

// Has to follow every change to the model's rows, as openFor(), search() and refilter() do, or the
// OK button and the count would describe the earlier list. The count stays blank while the dataset
// is not open.
void TFrmInputBoxObj::updateState() {
    btnOK->setEnabled(okEnabled());
    const ravel::ClientDataSet& rows = m_model.rows();
    Label2->setText(rows.active() ? QStringLiteral("Всего найдено %1").arg(rows.recordCount()) : QString());
}

// Tests for rows itself, because Enter and the activation of a row come here without passing the
// button and its disabled state.
void TFrmInputBoxObj::aOk() {
    if (okEnabled())
        QDialog::accept();
}

bool TFrmInputBoxObj::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the search text starts a search only in search mode; in filter mode, and in
            // the list, it confirms the current row.
            if (watched == FilterEdit && m_model.minSearchLength() > 0)
                search();
            else
                aOk();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool InputBoxObj(const QString& caption, int objKind, qint64& objId, QString& objName,
                 ravel::DataProvider* connection, int minSearchLength, qint64 business, QWidget* owner) {
    TFrmInputBoxObj dialog(activeWindowOr(owner ? owner->window() : nullptr), connection, objKind,
                           minSearchLength, business);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    dialog.openFor(objId);
    if (runOverOwner(dialog) != QDialog::Accepted)
        return false;
    // The id and name come from the model's current row. The model lives inside the dialog, so
    // both are copied out before the dialog goes.
    objId = dialog.model().currentId();
    objName = dialog.model().currentName();
    return true;
}

#include "moc_InputBoxes.cpp"
