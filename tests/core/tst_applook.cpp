#include "core/mainwindow/AppLook.h"
#include "platform/data/DisplayFormat.h"
#include "platform/ui/DialogService.h"
#include "tests/support/TestMain.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace tst_applook {

using namespace ravel;

QString plain(QString text) {
    return text.remove(u'&');
}

// The client speaks Russian under any system locale; the tests run under C.UTF-8 and ru_RU.UTF-8.
class tst_AppLook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void standardButtonsAreRussian();
    void datesCalendarsAndNumbersAreRussian();
};

void tst_AppLook::initTestCase() {
    QVERIFY2(AppLook::installRussian(*qApp), qPrintable(AppLook::russianTranslationFile()));
}

// Would catch "Yes/No/Cancel" on the message boxes of the dialog service and "OK/Cancel" in dialogs.
void tst_AppLook::standardButtonsAreRussian() {
    QStringList seen;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton* b : box->buttons())
            seen << plain(b->text());
        box->button(QMessageBox::No)->click();
    });
    const MessageButton answer =
        DialogService::show(MessageKind::Confirmation, QStringLiteral("Вопрос"), QStringLiteral("Сохранить?"),
                            MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
    QCOMPARE(answer, MessageButton::No);
    seen.sort();
    QStringList expected{QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")};
    expected.sort();
    QCOMPARE(seen, expected);

    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Close);
    QCOMPARE(plain(buttons.button(QDialogButtonBox::Save)->text()), QStringLiteral("Сохранить"));
    QCOMPARE(plain(buttons.button(QDialogButtonBox::Close)->text()), QStringLiteral("Закрыть"));
}

// Would catch English month and day names in date edits and calendars, or numbers that follow the
// system's locale instead of the client's one rule.
void tst_AppLook::datesCalendarsAndNumbersAreRussian() {
    QDateEdit edit(QDate(2024, 3, 5));
    edit.setDisplayFormat(QStringLiteral("d MMMM yyyy"));
    QCOMPARE(edit.text(), QStringLiteral("5 марта 2024"));
    QCalendarWidget calendar;
    QCOMPARE(calendar.locale().language(), QLocale::Russian);
    QCOMPARE(calendar.firstDayOfWeek(), Qt::Monday);
    QCOMPARE(DisplayFormat::formatDateTime(DateTime::fromDate(2024, 3, 5), QStringLiteral("d mmmm")),
             QStringLiteral("5 марта"));
    QCOMPARE(DisplayFormat::formatFloat(1234.5, QStringLiteral("#,##0.00")), QStringLiteral("1\u00A0234,50"));
}

RAVEL_TEST_MAIN(tst_AppLook)

} // namespace tst_applook

#include "tst_applook.moc"
