/*
 * Turns a QFileDevice's current error into a short Russian phrase, looking at the path on disk
 * when the code only says that opening failed.
 */
#include "platform/data/FileErrorText.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

namespace ravel {

QString fileErrorText(const QFileDevice& file, bool writing) {
    switch (file.error()) {
    case QFileDevice::NoError:
        return {};
    case QFileDevice::ReadError:
        return QStringLiteral("ошибка чтения");
    case QFileDevice::WriteError:
        return QStringLiteral("ошибка записи");
    case QFileDevice::ResourceError:
        return QStringLiteral("недостаточно места на диске или памяти");
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError: {
        const QFileInfo info(file.fileName());
        // The folder is checked first: without it the file is missing too, and a write would be
        // blamed on rights.
        if (!info.dir().exists())
            return QStringLiteral("папка не найдена");
        // An existing folder passes exists(), so past this point it would read as a file without
        // access.
        if (info.isDir())
            return QStringLiteral("это папка, а не файл");
        if (!info.exists())
            return writing ? QStringLiteral("нет прав на запись в папку") : QStringLiteral("файл не найден");
        return QStringLiteral("нет доступа к файлу");
    }
    default:
        return QStringLiteral("ошибка файловой системы");
    }
}

} // namespace ravel
