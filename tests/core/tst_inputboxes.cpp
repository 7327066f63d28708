/*
 * Drives the modal input boxes the way a user would and checks what their blocking calls return. A
 * test first queues handlers in a ModalScript, then calls a function such as InputBoxDigit; the
 * handler works on the open dialog and closes it, and the test then compares the returned bool and
 * the in/out arguments. A MessageScript has to hold an answer for a refusal message before it
 * appears, and its log gives the texts and captions to compare. The object box tests also pass an
 * ObjProvider, which stands for the server and records the parameters it was opened with.
 */
#include "core/input/InputBoxes.h"
#include "core/qdMyFunc.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataProvider.h"
#include "platform/data/DisplayFormat.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace tst_inputboxes {

using namespace ravel;

// "dsObj" as the client sees it: records what was asked and answers from a fixed list.
class ObjProvider : public DataProvider {
public:
    // One entry per openProvider call, in call order, so the tests can count the requests and read
    // the parameters of the last one.
    QList<Params> opened;

    DataPacket openProvider(const QString& provider, Params& params) override {
        opened.append(params);
        DataPacket p;
        // The field order has to match the values in the rows below, because the filters read the
        // ID as r[0] and the name as r[1].
        p.fields = {
            {"ID", FieldType::Integer}, {"Name", FieldType::String, 255}, {"id_bsn", FieldType::Integer}};
        // A Null or absent parameter means no restriction. When both are given, a row has to pass
        // both tests.
        const Value name = paramValue(params, "@Name");
        const Value id = paramValue(params, "@ID");
        // The last column is the business, and Null marks a row shared by all businesses. The
        // provider returns it but does not filter by it, so narrowing to a business is left to the
        // box: for business 1 that leaves IDs 1, 2 and 4, for business 2 IDs 3, 4 and 5.
        const QVector<Row> all{{1, "Касса", 1},
                               {2, "Расчетный счет", 1},
                               {3, "Касса цеха", 2},
                               {4, "Общий счет", Value()},
                               {5, "Валютный счет", 2}};
        for (const Row& r : all) {
            // Both sides are upper-cased, so the match ignores case and may fall anywhere in the
            // name: "счет" finds IDs 2, 4 and 5, "касса" finds 1 and 3.
            if (!name.isNull() && !r[1].toString().toUpper().contains(name.toString().toUpper()))
                continue;
            if (!id.isNull() && r[0].toInt() != id.toInt())
                continue;
            p.rows.append(r);
        }
        Q_UNUSED(provider);
        return p;
    }
    // The boxes under test only choose a row, so an empty result is enough here.
    ApplyResult applyUpdates(const QString&, const Params&, const ChangePacket&) override { return {}; }
};

// Types one character into a widget as a key press.
void typeChar(QWidget* w, QChar c, Qt::Key key = Qt::Key_unknown) {
    // The character travels as the text of the event, so Cyrillic letters can be sent without a
    // key code of their own. Only the press is sent, which is the event a line edit inserts text
    // on.
    QTest::sendKeyEvent(QTest::Press, w, key, QString(c), Qt::NoModifier);
}

class tst_InputBoxes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void digitRoundsToCents_data();
    void digitRoundsToCents();
    void digitCalculatorAndChecks();
    void digitDefKeepsTheFlag();
    void textBoxFiltersKeysAndRefusesBlanks();
    void numberBoxParsesItsValue_data();
    void numberBoxParsesItsValue();
    void numberBoxesRefuseTextThatIsNoNumber_data();
    void numberBoxesRefuseTextThatIsNoNumber();
    void numberBoxesComputeTypedExpressions_data();
    void numberBoxesComputeTypedExpressions();
    void stringBoxAcceptsBlanks();
    void dateBox_data();
    void dateBox();
    void apBox();
    void objectBoxLocalSearch();
    void objectBoxServerSearch();

private:
    // Owns the directory behind the user store; it is replaced before each test and deleted from
    // disk when reset.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_InputBoxes::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // Has to be set before a box opens, so that what one test leaves in the store, such as a
    // window position, does not reach the next.
    qputenv("RAVEL_USER_STORE_DIR", m_dir->filePath("store").toUtf8());
    // A failure noticed by a script is reported through QFAIL, so it counts against the test that
    // is running at that moment.
    setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
}

void tst_InputBoxes::cleanup() {
    // Removes the handler before the directory goes, so nothing set up by this test stays
    // installed after it.
    setScriptFailureHandler({});
    m_dir.reset();
}

void tst_InputBoxes::digitRoundsToCents_data() {
    QTest::addColumn<double>("calculator");
    QTest::addColumn<double>("result");
    // 2.125 is exact in binary, so this is a true half and the row really tests the rounding
    // direction: 2.125 gives 2.13, and the next row gives -2.13 rather than -2.12.
    QTest::newRow("half up") << 2.125 << 2.13;
    QTest::newRow("negative half away from zero") << -2.125 << -2.13;
    QTest::newRow("cents kept") << 2.12 << 2.12;
    QTest::newRow("below half") << 1.004 << 1.0;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void tst_InputBoxes::digitRoundsToCents() {
    QFETCH(double, calculator);
    QFETCH(double, result);
    ModalScript dialogs;
    dialogs.add([calculator](QDialog& d) {
        auto* box = qobject_cast<TFrmInputBoxDigit*>(&d);
        QVERIFY(box);
        test::child<TCalculator>(box, "dxCalculator")->setValue(calculator);
        test::child<QPushButton>(box, "btnOK")->click();
    });
    // Starts at 7, a value that no row expects, so even the zero row shows that the result came
    // from the calculator and not from the untouched argument.
    Value v = 7;
    QVERIFY(InputBoxDigit(nullptr, QString(), QString(), v, "0.##"));
    QCOMPARE(v.toDouble(), result);
}

// Takes one box through a refused OK, a calculation and a typed number, then cancels a second box.
// The steps share the same display, so it is cleared before the final number is typed.
void tst_InputBoxes::digitCalculatorAndChecks() {
    MessageScript boxes;
    // One answer for the one refusal expected, the OK on an empty display; the log size of 1
    // checked below confirms that nothing else complained.
    boxes.answer(MessageButton::Ok);
    ModalScript dialogs;
    dialogs
        .add([](QDialog& d) {
            auto* box = qobject_cast<TFrmInputBoxDigit*>(&d);
            auto* display = test::child<QLineEdit>(box, "RxCalcEdit1");
            auto* calculator = test::child<TCalculator>(box, "dxCalculator");
            QCOMPARE(box->windowTitle(), QStringLiteral("Сумма"));
            QCOMPARE(test::child<QLabel>(box, "Label1")->text(),
                     QStringLiteral("Значение")); // empty prompt keeps the form's
            QCOMPARE(display->text(), QStringLiteral("10"));
            display->clear();
            test::child<QPushButton>(box, "btnOK")->click();
            QVERIFY(box->isVisible()); // refused: nothing entered
            // 1/8 is 0.125, which the box rounds half up to 0.13 as soon as "=" is pressed, before
            // any OK.
            for (const char* key : {"1", "/", "8", "="})
                calculator->press(key);
            QCOMPARE(display->text(), test::shown("0.13")); // every result is rounded at once
            calculator->press("C");
            // A typed comma becomes the decimal separator; Enter confirms at once.
            display->clear();
            typeChar(display, '3');
            typeChar(display, ',');
            typeChar(display, '5');
            QCOMPARE(display->text(), test::shown("3.5"));
            QTest::keyClick(display, Qt::Key_Return);
        })
        .reject();
    Value v = 10;
    QVERIFY(InputBoxDigit(nullptr, "Сумма", QString(), v));
    QCOMPARE(v.toDouble(), 3.5);
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log()[0].text, QStringLiteral("Не введено число"));
    QCOMPARE(boxes.log()[0].caption, QStringLiteral("Не введены данные"));
    QCOMPARE(boxes.log()[0].kind, MessageKind::Error);

    // Cancel leaves the value as it was.
    QVERIFY(!InputBoxDigit(nullptr, "Сумма", "Цена", v));
    // Still the 3.5 confirmed in the first box, since the rejected call must not write to its
    // argument.
    QCOMPARE(v.toDouble(), 3.5);
}

// The flag goes in through the argument, is shown as a check box and comes back on OK. The second
// half reopens the box to check its remembered position, so it depends on the first box having
// been closed after the move.
void tst_InputBoxes::digitDefKeepsTheFlag() {
    ModalScript dialogs;
    dialogs.add([](QDialog& d) {
        auto* box = qobject_cast<TFrmInputBoxDigit*>(&d);
        // The same form class serves the variants with and without the flag; the object name tells
        // them apart.
        QCOMPARE(box->objectName(), QStringLiteral("FrmInputBoxDigit_Def"));
        QVERIFY(test::child<QCheckBox>(box, "CheckBox1")->isChecked());
        QCOMPARE(test::child<QCheckBox>(box, "CheckBox1")->text(),
                 QStringLiteral("Использовать по умолчанию"));
        test::child<QCheckBox>(box, "CheckBox1")->setChecked(false);
        // Moved before OK, because the position to be remembered is the one the box has when it
        // closes.
        box->move(123, 45);
        test::child<QPushButton>(box, "btnOK")->click();
    });
    Value v; // Null leaves the calculator alone
    bool def = true;
    QVERIFY(InputBoxDigitDef(nullptr, QString(), QString(), v, def));
    QVERIFY(!def);
    // A confirmed box does not hand the Null back: the untouched calculator stands at 0, and that
    // is what OK returns.
    QCOMPARE(v.toDouble(), 0.0);
    // The box reopens where it was left.
    dialogs.add([](QDialog& d) {
        QCOMPARE(d.pos(), QPoint(123, 45));
        d.reject();
    });
    QVERIFY(!InputBoxDigitDef(nullptr, QString(), QString(), v, def));
}

// Covers two separate guards: the key filter, which drops characters outside the allowed set as
// they are typed, and the check on OK, which refuses blank or empty text and keeps the box open.
void tst_InputBoxes::textBoxFiltersKeysAndRefusesBlanks() {
    MessageScript boxes;
    // Two answers, one for the text of blanks and one for the empty text; the log is compared in
    // the same order.
    boxes.answer(MessageButton::Ok).answer(MessageButton::Ok);
    ModalScript dialogs;
    dialogs.add([](QDialog& d) {
        auto* box = qobject_cast<TFrmInputBox*>(&d);
        auto* edit = test::child<QLineEdit>(box, "Edit1");
        auto* ok = test::child<QPushButton>(box, "btnOK");
        QVERIFY(edit->isVisibleTo(box));
        QCOMPARE(box->windowTitle(), QStringLiteral("Номер"));
        QCOMPARE(test::child<QLabel>(box, "Label1")->text(), QStringLiteral("Введите номер"));
        edit->clear();
        typeChar(edit, '4');
        typeChar(edit, 'a');
        typeChar(edit, QChar(0x0436)); // ж
        typeChar(edit, '2');
        // Of the four characters typed, "4", "a", "ж" and "2", only the digits are in the allowed
        // set passed below.
        QCOMPARE(edit->text(), QStringLiteral("42"));
        // Backspace is not in the allowed set either, but the filter has to let it through or the
        // user could not correct a typing error.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("4"));

        // setText sends no key events, so the blanks get past the key filter and reach the check
        // made on OK.
        edit->setText("   ");
        ok->click();
        edit->clear();
        ok->click();
        QVERIFY(box->isVisible());
        edit->setText("4");
        ok->click();
    });
    QString value = "1";
    QVERIFY(InputBoxEx("Номер", "Введите номер", value, "0123456789", false, nullptr));
    QCOMPARE(value, QStringLiteral("4"));
    QCOMPARE(boxes.log().size(), 2);
    QCOMPARE(boxes.log()[0].text, QStringLiteral("Не надо вводить пробелы, введите нормальное значение"));
    QCOMPARE(boxes.log()[0].caption, QStringLiteral("Не пытайтесь обмануть программу!!!"));
    QCOMPARE(boxes.log()[1].text, QStringLiteral("Не введено значение"));
}

// The initial text is trimmed and read with a comma or a point. 0.1234 keeps its four decimals,
// unlike the calculator box, which rounds to cents. Initial text that is no number is shown as 0
// without a message; only text entered in the open box is refused.
void tst_InputBoxes::numberBoxParsesItsValue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("comma") << " 12,5 " << test::shown("12.5");
    QTest::newRow("point") << "0.1234" << test::shown("0.1234");
    QTest::newRow("not a number") << "abc"
                                  << "0";
    QTest::newRow("empty") << ""
                           << "0";
}

void tst_InputBoxes::numberBoxParsesItsValue() {
    QFETCH(QString, value);
    QFETCH(QString, shown);
    // Copied out and compared after the call, because a failed QCOMPARE inside the handler would
    // return from the handler alone, before OK is clicked.
    QString seen;
    ModalScript dialogs;
    dialogs.add([&seen](QDialog& d) {
        auto* box = qobject_cast<TFrmInputBox*>(&d);
        // Both edits exist on the form, and the number mode shows one and hides the other, so
        // visibility is what has to be checked.
        QVERIFY(test::child<QLineEdit>(box, "RxCalcEdit1")->isVisibleTo(box));
        QVERIFY(!test::child<QLineEdit>(box, "Edit1")->isVisibleTo(box));
        seen = test::child<QLineEdit>(box, "RxCalcEdit1")->text();
        test::child<QPushButton>(box, "btnOK")->click();
    });
    QVERIFY(ShowInputBox("Курс", "Значение", value, InputCharsAll(), true, nullptr));
    QCOMPARE(seen, shown);
    // OK without editing returns the normalised text and not the original: " 12,5 " goes in and
    // 12.5 comes out with the display's separator.
    QCOMPARE(value, shown);
}

void tst_InputBoxes::numberBoxesRefuseTextThatIsNoNumber_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("result");
    // Each box names its value's field by the prompt beside it.
    const QString noNumber = QStringLiteral("Поле «Значение»: \"%1\" не является числом");
    // 0: the number box, 1: the calculator box by OK, 2: by Enter, 3: the name and value box.
    for (int box = 0; box < 4; ++box) {
        QTest::addRow("%d letters", box) << box << "12 руб" << noNumber.arg("12 руб") << 1234.5;
        QTest::addRow("%d two commas", box) << box << "1,2,3" << noNumber.arg("1,2,3") << 1234.5;
        // A blank counts as a group separator only where a full group of three digits follows, so
        // "12 34" is refused while "1 800" in the expression test is read as 1800.
        QTest::addRow("%d a group of two", box) << box << "12 34" << noNumber.arg("12 34") << 1234.5;
        QTest::addRow("%d an operator without its number", box)
            << box << "100-" << noNumber.arg("100-") << 1234.5;
        // One sign after an operator is accepted, as in "10/-4" further down; a second one makes
        // the text invalid.
        QTest::addRow("%d two signs", box) << box << "5+--2" << noNumber.arg("5+--2") << 1234.5;
    }
    // An empty field has its own wording in the name and value box, which names the field; the
    // calculator box's message for it is checked in digitCalculatorAndChecks.
    QTest::newRow("3 no value") << 3 << "" << QStringLiteral("Поле «Значение»: не введено число") << 1234.5;
}

// Would catch a text that is no number taken as 0 instead of the box staying open with a message; the
// corrected text is then read under either decimal separator.
void tst_InputBoxes::numberBoxesRefuseTextThatIsNoNumber() {
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(double, result);
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    ModalScript dialogs;
    dialogs.add([&](QDialog& d) {
        QVERIFY(box == 0   ? qobject_cast<TFrmInputBox*>(&d) != nullptr
                : box == 3 ? qobject_cast<TFrmInputBoxAP*>(&d) != nullptr
                           : qobject_cast<TFrmInputBoxDigit*>(&d) != nullptr);
        // In the name and value box the number is held by RxCalcEdit2, as Edit1 there holds the
        // name.
        QLineEdit* edit = test::child<QLineEdit>(d, box == 3 ? "RxCalcEdit2" : "RxCalcEdit1");
        // Calls accept() directly instead of clicking OK, so the refusal has to sit in accept()
        // itself and hold for whatever leads there. Box 2 goes through the Enter key in the edit
        // instead.
        const auto confirm = [&] {
            if (box == 2)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                d.accept();
        };
        edit->setText(typed);
        confirm();
        QVERIFY(d.isVisible());
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.log().first().caption, QStringLiteral("Не введены данные"));
        // The no-break space is a valid group separator here, so the corrected text reads as
        // 1234.5 and the box closes.
        edit->setText(QStringLiteral("1\u00A0234.5"));
        confirm();
    });
    switch (box) {
    case 0: {
        QString value = "7";
        QVERIFY(ShowInputBox("Курс", "Значение", value, InputCharsAll(), true, nullptr));
        // A plain number comes back as the text that was entered, group separator included, so the
        // numeric result of the row is not compared for this box.
        QCOMPARE(value, QStringLiteral("1\u00A0234.5"));
        break;
    }
    case 3: {
        QString name = "НДС";
        double value = 18;
        QVERIFY(InputBoxAP("Константа", name, value));
        QCOMPARE(value, result);
        break;
    }
    // Rows 1 and 2 open the same calculator box and differ only in how confirm closes it.
    default: {
        Value v = 7;
        QVERIFY(InputBoxDigit(nullptr, "Сумма", QString(), v));
        QCOMPARE(v.toDouble(), result);
    }
    }
}

void tst_InputBoxes::numberBoxesComputeTypedExpressions_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("result");
    // 0: the number box, 1: the calculator box by OK, 2: by Enter, 3: by "=" then OK, 4: the name and
    // value box.
    for (int box = 0; box < 5; ++box) {
        QTest::addRow("%d sum", box) << box << "150+50" << 200.0;
        QTest::addRow("%d fractions", box) << box << "2,5*4" << 10.0;
        // There is no operator precedence: 1+2 gives 3, and times 3 gives 9, not 7. This matches
        // pressing the same keys on the calculator.
        QTest::addRow("%d left to right as the keys", box) << box << "1+2*3" << 9.0;
        QTest::addRow("%d signed first number", box) << box << "-10+2.5" << -7.5;
        QTest::addRow("%d signed second number", box) << box << "10/-4" << -2.5;
        // Blanks around the operator are ignored and the one inside "1 800" separates a group, so
        // this computes 1800 - 300.
        QTest::addRow("%d blanks and groups", box) << box << "1 800 - 300" << 1500.0;
    }
}

// Would catch "150+50" typed from the keyboard refused as no number while the calculator's own keys
// compute 200.
void tst_InputBoxes::numberBoxesComputeTypedExpressions() {
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(double, result);
    // No answers are queued, as none of these expressions may raise a message; the empty log is
    // checked at the end.
    MessageScript boxes;
    ModalScript dialogs;
    dialogs.add([&](QDialog& d) {
        QLineEdit* edit = test::child<QLineEdit>(d, box == 4 ? "RxCalcEdit2" : "RxCalcEdit1");
        edit->clear();
        edit->setFocus();
        // Real key clicks rather than setText, so the operators also have to pass whatever the
        // edit does with single keys.
        QTest::keyClicks(edit, typed);
        // Enter computes the expression and closes the box in one step, so nothing is left to
        // click.
        if (box == 2) {
            QTest::keyClick(edit, Qt::Key_Return);
            return;
        }
        if (box == 3) {
            // "=" replaces the expression by its formatted result and leaves the box open; the OK
            // that follows has to return that same number.
            QTest::keyClicks(edit, QStringLiteral("="));
            QCOMPARE(edit->text(), DisplayFormat::formatFloat(result, QStringLiteral("0.##")));
        }
        test::child<QPushButton>(d, "btnOK")->click();
    });
    switch (box) {
    case 0: {
        QString value = "7";
        QVERIFY(ShowInputBox("Курс", "Значение", value, InputCharsAll(), true, nullptr));
        // The argument is a string, so what comes back is the computed number as text: "150+50"
        // returns "200", not the expression.
        QCOMPARE(value, DisplayFormat::formatFloat(result, QStringLiteral("0.##")));
        break;
    }
    case 4: {
        QString name = "НДС";
        double value = 18;
        QVERIFY(InputBoxAP("Константа", name, value));
        QCOMPARE(value, result);
        break;
    }
    default: {
        Value v = 7;
        QVERIFY(InputBoxDigit(nullptr, "Количество", QString(), v));
        QCOMPARE(v.toDouble(), result);
    }
    }
    QVERIFY(boxes.log().isEmpty());
}

// Unlike the box opened by InputBoxEx, this one refuses only empty text; a value made of blanks is
// accepted and returned unchanged.
void tst_InputBoxes::stringBoxAcceptsBlanks() {
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    ModalScript dialogs;
    dialogs
        .add([](QDialog& d) {
            auto* box = qobject_cast<TFrmInputBoxStr*>(&d);
            QCOMPARE(test::child<QLineEdit>(box, "Edit1")->text(), QStringLiteral("125"));
            QCOMPARE(test::child<QLineEdit>(box, "Edit1")->maxLength(), 5);
            QCOMPARE(test::child<QLineEdit>(box, "Edit1")->echoMode(), QLineEdit::Password);
            test::child<QLineEdit>(box, "Edit1")->clear();
            test::child<QPushButton>(box, "btnOK")->click();
            test::child<QLineEdit>(box, "Edit1")->setText("   ");
            test::child<QPushButton>(box, "btnOK")->click();
        })
        .add([](QDialog& d) {
            auto* box = qobject_cast<TFrmInputBoxStr*>(&d);
            QVERIFY(!test::child<QCheckBox>(box, "CheckBox1")->isChecked());
            test::child<QCheckBox>(box, "CheckBox1")->setChecked(true);
            test::child<QLineEdit>(box, "Edit1")->setText("Новое имя");
            test::child<QPushButton>(box, "btnOK")->click();
        });
    // An integer goes in and is shown as "125", but the confirmed value comes back as a string.
    Value v = 125;
    // The 5 limits the length of the text, and the '*' switches the edit to password echo.
    QVERIFY(InputBoxStr(nullptr, "Пароль", "Пароль", v, 5, '*'));
    QCOMPARE(v, Value("   "));
    QCOMPARE(boxes.texts(), QStringList{"Не введено значение"});
    QCOMPARE(boxes.log()[0].caption, QStringLiteral("Не введены данные"));

    bool def = false;
    // No length limit is passed, so the nine characters of "Новое имя" come back whole; with the 5
    // of the first box the edit would have cut them to "Новое".
    QVERIFY(InputBoxStrDef(nullptr, QString(), QString(), v, def));
    QCOMPARE(v, Value("Новое имя"));
    QVERIFY(def);
}

void tst_InputBoxes::dateBox_data() {
    QTest::addColumn<Value>("initial");
    QTest::addColumn<QDate>("shown");
    QTest::newRow("date") << Value(DateTime::fromDate(2024, 3, 5, 14, 30)) << QDate(2024, 3, 5);
    // Text is read with the day first, so this is 5 March. 31 February in the next row is no date,
    // and the box opens empty just as for Null.
    QTest::newRow("text of a date") << Value("05.03.2024") << QDate(2024, 3, 5);
    QTest::newRow("text that is no date") << Value("31.02.2024") << QDate();
    QTest::newRow("null") << Value() << QDate();
}

void tst_InputBoxes::dateBox() {
    QFETCH(Value, initial);
    QFETCH(QDate, shown);
    MessageScript boxes;
    // Only the rows that open without a date click OK too early and so need an answer for the
    // message.
    if (!shown.isValid())
        boxes.answer(MessageButton::Ok);
    ModalScript dialogs;
    dialogs.add([&](QDialog& d) {
        auto* box = qobject_cast<TfrmInputBoxDate*>(&d);
        QCOMPARE(box->windowTitle(), QStringLiteral("Введите дату"));
        QCOMPARE(test::child<QLabel>(box, "Label1")->text(), QStringLiteral("Дата"));
        // A QDateEdit holds some date at all times, so whether the box is empty has to be asked of
        // the box and not of the edit.
        QCOMPARE(box->hasDate(), shown.isValid());
        if (shown.isValid()) {
            QCOMPARE(test::child<QDateEdit>(box, "DateEdit1")->date(), shown);
        } else {
            test::child<QPushButton>(box, "btnOK")->click();
            QVERIFY(box->isVisible());
            // Typed into the empty box as a person types it.
            QTest::keyClicks(test::child<QDateEdit>(box, "DateEdit1"), QStringLiteral("31.12.2023"));
        }
        test::child<QPushButton>(box, "btnOK")->click();
    });
    Value v = initial;
    QVERIFY(InputBoxDate(nullptr, QString(), QString(), v));
    // The expected value is built from the date alone, so the 14:30 in the first row is dropped by
    // the box.
    QCOMPARE(v, Value(DateTime::fromQDate(shown.isValid() ? shown : QDate(2023, 12, 31))));
    if (!shown.isValid())
        QCOMPARE(boxes.texts(), QStringList{"Не введена дата"});
}

void tst_InputBoxes::apBox() {
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    ModalScript dialogs;
    dialogs.add([](QDialog& d) {
        auto* box = qobject_cast<TFrmInputBoxAP*>(&d);
        QCOMPARE(box->windowTitle(), QStringLiteral("Константа"));
        QCOMPARE(test::child<QLineEdit>(box, "Edit1")->text(), QStringLiteral("НДС"));
        QCOMPARE(test::child<QLineEdit>(box, "RxCalcEdit2")->text(), QStringLiteral("18"));
        // A name made of blanks is refused and the box stays open, which lets the same handler
        // correct it and confirm again.
        test::child<QLineEdit>(box, "Edit1")->setText("  ");
        test::child<QPushButton>(box, "btnOK")->click();
        test::child<QLineEdit>(box, "Edit1")->setText("НДС 2");
        test::child<QLineEdit>(box, "RxCalcEdit2")->setText("20,12346");
        test::child<QPushButton>(box, "btnOK")->click();
    });
    QString name = "НДС";
    double value = 18;
    QVERIFY(InputBoxAP("Константа", name, value));
    QCOMPARE(name, QStringLiteral("НДС 2"));
    // The value is rounded to four decimals, so 20.12346 becomes 20.1235; the calculator box would
    // keep only two.
    QCOMPARE(value, 20.1235);
    QCOMPARE(boxes.log()[0].caption, QStringLiteral("Не пытайтесь обмануть программу!!!"));
}

// With a minimum length of 0 the whole list is fetched once on opening, and typing then filters
// the rows already held, so the search button is hidden.
void tst_InputBoxes::objectBoxLocalSearch() {
    ObjProvider provider;
    ModalScript dialogs;
    dialogs.add([](QDialog& d) {
        auto* box = qobject_cast<TFrmInputBoxObj*>(&d);
        QCOMPARE(box->windowTitle(), QStringLiteral("Выбор объекта"));
        QCOMPARE(test::child<QLabel>(box, "Label1")->text(), QStringLiteral("Поиск"));
        QVERIFY(!test::child<QToolButton>(box, "SpeedButton1")->isVisibleTo(box));
        // Business 1: its own rows and the shared one.
        QCOMPARE(box->objects().recordCount(), 3);
        QCOMPARE(test::child<QLabel>(box, "Label2")->text(), QStringLiteral("Всего найдено 3"));
        QCOMPARE(box->objects().fieldByName("ID")->asInteger(), 2); // the given id is located
        for (QChar c : QStringLiteral("касс"))
            typeChar(test::child<QLineEdit>(box, "FilterEdit"), c);
        // "касс" fits IDs 1 and 3, but ID 3 belongs to business 2, so one row remains.
        QCOMPARE(box->objects().recordCount(), 1);
        test::child<QLineEdit>(box, "FilterEdit")->setText("нет такого");
        QCOMPARE(box->objects().recordCount(), 0);
        // With no row left there is nothing to choose, so OK is disabled.
        QVERIFY(!test::child<QPushButton>(box, "btnOK")->isEnabled());
        // A filter of blanks counts as none and brings the three rows back, which the locate below
        // needs in order to find ID 4.
        test::child<QLineEdit>(box, "FilterEdit")->setText(" ");
        QCOMPARE(box->objects().recordCount(), 3);
        box->objects().locate("ID", {Value(4)});
        QTest::keyClick(test::child<QLineEdit>(box, "FilterEdit"),
                        Qt::Key_Return); // Enter chooses the current row
    });
    qint64 id = 2;
    QString name;
    QVERIFY(InputBoxObj(QString(), 2, id, name, &provider, 0, 1, nullptr));
    QCOMPARE(id, 4);
    QCOMPARE(name, QStringLiteral("Общий счет"));
    // One request in total, although the filter changed several times: proof that the search
    // stayed local.
    QCOMPARE(provider.opened.size(), 1);
    QCOMPARE(paramValue(provider.opened[0], "@id_Obj").toInt(), 2);
    QVERIFY(paramValue(provider.opened[0], "@Name").isNull());
    QVERIFY(paramValue(provider.opened[0], "@ID").isNull()); // no minimum length: the whole list
}

// With a minimum length of 3 the box asks the server by name only on an explicit search. The first
// box starts without an id and therefore empty; the second starts on a known id and is cancelled.
void tst_InputBoxes::objectBoxServerSearch() {
    ObjProvider provider;
    ModalScript dialogs;
    dialogs
        .add([&provider](QDialog& d) {
            auto* box = qobject_cast<TFrmInputBoxObj*>(&d);
            QCOMPARE(test::child<QLabel>(box, "Label1")->text(), QStringLiteral("Введите не менее 3 букв"));
            QVERIFY(test::child<QToolButton>(box, "SpeedButton1")->isVisibleTo(box));
            QVERIFY(!box->objects().active()); // nothing asked before the first search
            QVERIFY(test::child<QLabel>(box, "Label2")->text().isEmpty());
            QVERIFY(!test::child<QPushButton>(box, "btnOK")->isEnabled());
            test::child<QLineEdit>(box, "FilterEdit")->setText(" ка ");
            // The blanks are trimmed first, which leaves two letters, too few for a search.
            // search() is called directly so that the exception reaches the test instead of
            // passing through Qt's event delivery.
            QVERIFY_THROWS_EXCEPTION(Error, box->search());
            QCOMPARE(test::child<QLineEdit>(box, "FilterEdit")->text(), QStringLiteral("ка"));
            QVERIFY(!box->objects().active());
            QVERIFY(provider.opened.isEmpty());
            test::child<QLineEdit>(box, "FilterEdit")->setText("счет");
            test::child<QToolButton>(box, "SpeedButton1")->click();
            // The call below passes -1 as the business, so nothing is narrowed and IDs 2, 4 and 5
            // all stay; OK then takes the first of them, "Расчетный счет".
            QCOMPARE(test::child<QLabel>(box, "Label2")->text(), QStringLiteral("Всего найдено 3"));
            test::child<QPushButton>(box, "btnOK")->click();
        })
        .add([&provider](QDialog& d) {
            // With an id the list opens on it at once; a business narrows the server's answer by name too.
            auto* box = qobject_cast<TFrmInputBoxObj*>(&d);
            QVERIFY(box->objects().active());
            QCOMPARE(paramValue(provider.opened.last(), "@ID").toInt(), 3);
            QCOMPARE(box->objects().recordCount(), 1);
            test::child<QLineEdit>(box, "FilterEdit")->setText("касса");
            // Here Enter in the filter runs the search and keeps the box open, whereas in the
            // local mode it chooses the current row.
            QTest::keyClick(test::child<QLineEdit>(box, "FilterEdit"), Qt::Key_Return);
            QCOMPARE(paramValue(provider.opened.last(), "@Name").toString(), QStringLiteral("касса"));
            // A search by name drops the id the box was opened with; sending both would limit the
            // answer to ID 3 whatever was typed.
            QVERIFY(paramValue(provider.opened.last(), "@ID").isNull());
            QCOMPARE(box->objects().recordCount(), 1); // "Касса" of business 1 is not shown
            QCOMPARE(box->objects().fieldByName("ID")->asInteger(), 3);
            d.reject();
        });
    // -1 stands for no current object, so the box has no row to open on and makes no request at
    // first.
    qint64 id = -1;
    QString name;
    QVERIFY(InputBoxObj("Счет", 2, id, name, &provider, 3, -1, nullptr));
    QCOMPARE(name, QStringLiteral("Расчетный счет"));
    QCOMPARE(paramValue(provider.opened.last(), "@Name").toString(), QStringLiteral("счет"));

    id = 3;
    // The current row at the time of the cancel also has ID 3, so the id alone would prove
    // nothing; a name that is in no row shows that the arguments were left untouched.
    name = "было";
    QVERIFY(!InputBoxObj("Счет", 2, id, name, &provider, 3, 2, nullptr));
    QCOMPARE(id, 3);
    QCOMPARE(name, QStringLiteral("было"));
}

RAVEL_TEST_MAIN(tst_InputBoxes)

} // namespace tst_inputboxes

#include "tst_inputboxes.moc"
