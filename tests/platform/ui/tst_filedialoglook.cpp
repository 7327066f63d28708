#include "platform/ui/FileDialogLook.h"
#include "tests/support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace tst_filedialoglook {

using namespace ravel;

// The file dialog's list as a user reads it. The toolkit's Russian translation leaves the types "Folder"
// and "ads File", and its dates come in the system's format ("15 Dec 2026" under the C locale).
class tst_FileDialogLook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typesAndDatesReadInRussian();
    void dialogShowsItsListThroughTheLook();
};

void tst_FileDialogLook::typesAndDatesReadInRussian() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Выгрузки")));
    const QDateTime stamp(QDate(2026, 3, 7), QTime(9, 5));
    for (const char* name : {"Экспорт 1.ads", "README"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close(); // the time set on an open file goes with its first write back
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        f.close();
        QCOMPARE(QFileInfo(f.fileName()).lastModified(), stamp);
    }
    QFileSystemModel files;
    QSignalSpy loaded(&files, &QFileSystemModel::directoryLoaded);
    const QModelIndex root = files.setRootPath(dir.path());
    FileDialogLook look;
    look.setSourceModel(&files);
    QVERIFY(loaded.wait(5000) || files.rowCount(root) == 3);
    QTRY_COMPARE(files.rowCount(root), 3);
    QMap<QString, QStringList> shown;
    for (int row = 0; row < 3; ++row) {
        const QModelIndex name = look.mapFromSource(files.index(row, 0, root));
        shown[name.data().toString()] = {
            look.index(name.row(), FileDialogLook::TypeColumn, name.parent()).data().toString(),
            look.index(name.row(), FileDialogLook::DateColumn, name.parent()).data().toString()};
    }
    QCOMPARE(shown.value("Экспорт 1.ads"), (QStringList{"Файл ads", "07.03.2026 09:05"}));
    QCOMPARE(shown.value("README"), (QStringList{"Файл", "07.03.2026 09:05"}));
    QCOMPARE(shown.value("Выгрузки").first(), QString("Папка"));
}

// Also catches the list's columns left as wide as the toolkit's own short texts: the date read
// "15.12.2…6 18:17".
void tst_FileDialogLook::dialogShowsItsListThroughTheLook() {
    QFileDialog dialog;
    FileDialogLook::apply(dialog);
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(qobject_cast<FileDialogLook*>(dialog.proxyModel()));

    // In a larger font than the test's own (a desktop's), the dialog as it opens.
    QFileDialog shown;
    QFont font = shown.font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    shown.setFont(font);
    FileDialogLook::apply(shown);
    shown.setViewMode(QFileDialog::Detail);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    auto* list = shown.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(list);
    const QFontMetrics fm(list->font());
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    QVERIFY(list->header()->sectionSize(FileDialogLook::DateColumn) >
            fm.horizontalAdvance(QStringLiteral("15.12.2026 18:17")) + margins);
    QVERIFY(list->header()->sectionSize(FileDialogLook::TypeColumn) >
            fm.horizontalAdvance(QStringLiteral("Файл xlsx")) + margins);
    QVERIFY(list->header()->sectionSize(FileDialogLook::NameColumn) >
            fm.horizontalAdvance(QStringLiteral("Экспорт 2026-12-15 18-44.ads")) + margins);
}

RAVEL_TEST_MAIN(tst_FileDialogLook)

} // namespace tst_filedialoglook

#include "tst_filedialoglook.moc"
