#include "platform/ui/DialogService.h"
#include "platform/ui/ScreenFit.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QtTest>

namespace tst_screenfit {

using namespace ravel;

// Where windows land as they are first shown, with the filter installed as the client installs it: a
// window the window system would have put in a corner (or, offscreen, at 0,0) lands over the middle of
// the main window, inside the screen's free area; a placed one stays where it was put.
class tst_ScreenFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void centredBoundsStayInsideTheArea_data();
    void centredBoundsStayInsideTheArea();
    void newWindowLandsOverTheMainWindow();
    void placedWindowStaysWhereItWasPut();
    void windowWithoutMainWindowLandsMidScreen();
    void narrowWindowWidensToShowItsTitle();
    void widenedDialogLandsOverItsOwner();

private:
    QRect area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

void tst_ScreenFit::initTestCase() {
    qApp->installEventFilter(new ScreenFit(qApp));
}

void tst_ScreenFit::cleanup() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            windows.append(w);
    qDeleteAll(windows);
}

void tst_ScreenFit::centredBoundsStayInsideTheArea_data() {
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 1000, 800);
    QTest::newRow("over the anchor's middle")
        << QRect(0, 0, 200, 100) << QRect(100, 100, 600, 400) << QRect(300, 250, 200, 100);
    QTest::newRow("no anchor: the area's middle")
        << QRect(5, 5, 200, 100) << QRect() << QRect(400, 350, 200, 100);
    QTest::newRow("anchor at the edge: pushed back inside")
        << QRect(0, 0, 400, 300) << QRect(900, 700, 100, 100) << QRect(600, 500, 400, 300);
    QTest::newRow("taller than the area: cut to it")
        << QRect(0, 0, 300, 1200) << QRect(0, 0, 1000, 800) << QRect(350, 0, 300, 800);
}

void tst_ScreenFit::centredBoundsStayInsideTheArea() {
    QFETCH(QRect, bounds);
    QFETCH(QRect, anchor);
    QFETCH(QRect, expected);
    QCOMPARE(ScreenFit::centred(bounds, anchor, QRect(0, 0, 1000, 800)), expected);
}

void tst_ScreenFit::newWindowLandsOverTheMainWindow() {
    auto* main = new QMainWindow;
    main->setGeometry(QRect(area().topLeft() + QPoint(40, 30), QSize(500, 400)));
    main->show();
    auto* editor = new QWidget(nullptr, Qt::Window);
    editor->resize(300, 200);
    editor->show();
    QCOMPARE(editor->frameGeometry().center(), main->frameGeometry().center());
    // Hidden and shown again, it keeps the place it had (the user's, once he moved it).
    editor->move(area().topLeft() + QPoint(10, 10));
    editor->hide();
    editor->show();
    QCOMPARE(editor->pos(), area().topLeft() + QPoint(10, 10));
    // A window owned by another window lands over its owner.
    auto* owner = new QWidget(nullptr, Qt::Window);
    owner->setGeometry(QRect(area().topLeft() + QPoint(300, 200), QSize(300, 300)));
    owner->show();
    auto* owned = new QWidget(owner, Qt::Window);
    owned->resize(100, 80);
    owned->show();
    QCOMPARE(owned->frameGeometry().center(), owner->frameGeometry().center());
}

void tst_ScreenFit::placedWindowStaysWhereItWasPut() {
    auto* main = new QMainWindow;
    main->setGeometry(QRect(area().topLeft() + QPoint(40, 30), QSize(500, 400)));
    main->show();
    auto* placed = new QWidget(nullptr, Qt::Window);
    placed->setGeometry(QRect(area().topLeft() + QPoint(20, 25), QSize(200, 150)));
    placed->show();
    QCOMPARE(placed->geometry().topLeft(), area().topLeft() + QPoint(20, 25));
}

void tst_ScreenFit::windowWithoutMainWindowLandsMidScreen() {
    auto* alone = new QWidget(nullptr, Qt::Window);
    alone->resize(200, 100);
    alone->show();
    QCOMPARE(alone->frameGeometry().center(), area().center());
    // Larger than the free area, it is cut to it rather than run past its bottom.
    auto* tall = new QWidget(nullptr, Qt::Window);
    tall->resize(200, area().height() + 300);
    tall->show();
    QVERIFY2(area().contains(tall->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                    .arg(tall->frameGeometry().x())
                                                                    .arg(tall->frameGeometry().y())
                                                                    .arg(tall->frameGeometry().width())
                                                                    .arg(tall->frameGeometry().height())));
}

// A window narrower than its title had it cut by the window system ("Подтверд…е импорт"): it widens,
// unless it cannot, and a message box, of a size of its own, is given the room inside.
void tst_ScreenFit::narrowWindowWidensToShowItsTitle() {
    const QString title = QStringLiteral("Подтвердите импорт операций из файла");
    auto* narrow = new QWidget(nullptr, Qt::Window);
    narrow->setWindowTitle(title);
    narrow->resize(150, 100);
    narrow->show();
    QCOMPARE(narrow->width(), ScreenFit::titleRoom(title));
    QVERIFY(area().contains(narrow->frameGeometry()));
    auto* fixed = new QWidget(nullptr, Qt::Window);
    fixed->setWindowTitle(title);
    fixed->setFixedSize(150, 100);
    fixed->show();
    QCOMPARE(fixed->width(), 150);
    QVERIFY(ScreenFit::titleRoom(title) > ScreenFit::titleRoom(QStringLiteral("Импорт")));

    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(QStringLiteral("Да?"));
    widenToCaption(box);
    box.show();
    QVERIFY2(box.width() >= ScreenFit::titleRoom(title), qPrintable(QString::number(box.width())));
}

// A new-object dialog, whose long title widens it, was moved before the toolkit could centre it and opened
// in the screen's corner, where an edit dialog of a short title opened over its owner.
void tst_ScreenFit::widenedDialogLandsOverItsOwner() {
    auto* main = new QMainWindow;
    main->setGeometry(QRect(area().topLeft() + QPoint(200, 150), QSize(700, 500)));
    main->show();
    const QString title = QStringLiteral("Добавление нового счета - бизнес \"Торговый дом\"");
    QDialog ownerless; // as the catalogs' detail dialogs are made
    ownerless.setWindowTitle(title);
    ownerless.resize(200, 150);
    ownerless.show();
    QCOMPARE(ownerless.width(), ScreenFit::titleRoom(title));
    QCOMPARE(ownerless.frameGeometry().center(), main->frameGeometry().center());
    QDialog owned(main);
    owned.setWindowTitle(title);
    owned.resize(200, 150);
    owned.show();
    QCOMPARE(owned.frameGeometry().center(), main->frameGeometry().center());
    // Placed by its code, a widened dialog keeps its middle where it was put.
    QDialog placed(main);
    placed.setWindowTitle(title);
    placed.setGeometry(QRect(area().topLeft() + QPoint(400, 300), QSize(200, 150)));
    const int middle = placed.geometry().center().x();
    placed.show();
    QVERIFY(qAbs(placed.geometry().center().x() - middle) <= 1);
}

RAVEL_TEST_MAIN(tst_ScreenFit)

} // namespace tst_screenfit

#include "tst_screenfit.moc"
