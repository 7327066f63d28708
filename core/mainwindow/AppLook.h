#pragma once

#include <QIcon>
#include <QString>

class QApplication;

/// What the client looks and speaks like whatever the system it runs on: Russian texts of the toolkit's
/// own buttons and dialogs, Russian dates and calendars, flat field frames (FlatStyle), the application's
/// icon on every window, windows kept on the screen.
class AppLook {
public:
    /// Everything below, once, before the first window.
    static void install(QApplication& app);

    /// Loads the toolkit's Russian translation ("qtbase_ru.qm" of the Qt installation) and makes Russian
    /// the default locale of dates and calendars. Numbers keep the system's separators: they are shown
    /// and read through the display formats and the number parser, which follow the system locale.
    /// Answers false (and warns) when the translation is missing.
    static bool installRussian(QApplication& app);
    /// The file the toolkit's Russian texts come from.
    static QString russianTranslationFile();

    static QIcon applicationIcon();
};
