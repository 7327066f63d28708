#include "platform/ui/editors/FieldNote.h"
#include "platform/ui/editors/NumberField.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_fieldnote {

using namespace ravel;

// The note a refused key leaves beside its field: it must never take the click or the focus meant for the
// field beside it, nor hide a field the user can reach.
class TestFieldNote : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noteTakesNoClickNorFocus();
    void noteCoversNoField_data();
    void noteCoversNoField();
};

QRect globalRect(const QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The budget line's three sums, one under the other, and OK / Отмена.
struct SumsForm {
    QWidget window;
    QLineEdit* start;
    QLineEdit* plan;
    QLineEdit* correction;

    SumsForm() {
        auto* layout = new QVBoxLayout(&window);
        auto* form = new QFormLayout;
        const auto sum = [&](const QString& label) {
            auto* e = new QLineEdit(&window);
            NumberField::attach(e, label);
            form->addRow(label, e);
            return e;
        };
        start = sum(QStringLiteral("На начало"));
        plan = sum(QStringLiteral("План"));
        correction = sum(QStringLiteral("Коррекция"));
        layout->addLayout(form);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(new QPushButton(QStringLiteral("OK"), &window));
        buttons->addWidget(new QPushButton(QStringLiteral("Отмена"), &window));
        layout->addLayout(buttons);
    }
};

// Would catch the «Бюджет» line's fault: a letter typed into «План», then a click on «Коррекция» under the
// note and «7» typed; the note kept the click, and the 7 went into «План».
void TestFieldNote::noteTakesNoClickNorFocus() {
    SumsForm f;
    f.window.resize(440, 200);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.plan->setFocus();
    QTest::keyClicks(f.plan, QStringLiteral("-1,23x"));
    const QLabel* note = NumberField::note(f.plan);
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("В поле «План» допускается только число"));
    QVERIFY(note->windowFlags().testFlag(Qt::WindowTransparentForInput));
    QVERIFY(note->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(note->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(note->focusPolicy(), Qt::NoFocus);
    QVERIFY(!globalRect(note).intersects(globalRect(f.correction)));
    QVERIFY(f.plan->hasFocus());
    // What lies under the note is what a click there reaches.
    QVERIFY(QApplication::widgetAt(globalRect(note).center()) != note);

    QTest::mouseClick(f.correction, Qt::LeftButton);
    QTest::keyClicks(f.correction, QStringLiteral("7"));
    QCOMPARE(f.correction->text(), QStringLiteral("7"));
    QCOMPARE(f.plan->text(), QStringLiteral("-1,23"));
}

void TestFieldNote::noteCoversNoField_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("where");

    QTest::newRow("a wide window: beside the field") << QSize(700, 150) << "inside";
    QTest::newRow("a narrow window: beside the buttons or below the window") << QSize(230, 150) << "anywhere";
}

// Would catch a note put under its field over the next one, or over the buttons, whatever room the window
// leaves.
void TestFieldNote::noteCoversNoField() {
    QFETCH(QSize, size);
    QFETCH(QString, where);
    SumsForm f;
    f.window.resize(size);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    for (QLineEdit* field : {f.start, f.plan, f.correction}) {
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("x"));
        const QLabel* note = NumberField::note(field);
        QVERIFY(note && note->isVisible());
        const QRect at = globalRect(note);
        for (const QWidget* other : f.window.findChildren<QWidget*>())
            if (other != field && other->focusPolicy() != Qt::NoFocus)
                QVERIFY2(!at.intersects(globalRect(other)), qPrintable(FieldNote::captionOf(field)));
        if (where == QLatin1String("inside"))
            QVERIFY(globalRect(&f.window).contains(at));
    }
}

RAVEL_TEST_MAIN(TestFieldNote)

} // namespace tst_fieldnote

#include "tst_fieldnote.moc"
