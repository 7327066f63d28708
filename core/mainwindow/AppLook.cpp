/*
 * Gives the whole application its Russian locale and toolkit texts, style, window icon and screen
 * fitting. install() applies them in turn and carries on when the translation is absent.
 */
#include "core/mainwindow/AppLook.h"

#include "platform/ui/FlatStyle.h"
#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

const QString TranslationName = QStringLiteral("qtbase_ru");

} // namespace

void AppLook::install(QApplication& app) {
    installRussian(app);
    ravel::FlatStyle::install();
    QApplication::setWindowIcon(applicationIcon());
    // The application object is the filter's parent and so deletes it.
    app.installEventFilter(new ravel::ScreenFit(&app));
}

QString AppLook::russianTranslationFile() {
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(TranslationName + u".qm");
}

bool AppLook::installRussian(QApplication& app) {
    // Affects only QLocale objects made afterwards, and stays set even if the translation fails to
    // load.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto* translator = new QTranslator(&app);
    if (!translator->load(russianTranslationFile())) {
        qWarning("The toolkit's Russian texts are missing (%s): its buttons and dialogs speak English",
                 qUtf8Printable(russianTranslationFile()));
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

QIcon AppLook::applicationIcon() {
    // Registers the icon's resources once, on the first call, before the path below is looked up.
    static const bool registered = [] {
        Q_INIT_RESOURCE(core);
        return true;
    }();
    Q_UNUSED(registered);
    return QIcon(QStringLiteral(":/core/icons/ravel.png"));
}
