#include "platform/sheet/XlsxPackage.h"

#include "platform/sheet/SheetError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>
#include <zip.h>

namespace ravel {

namespace {

// Far above the biggest sheet of a real book (a million rows of a report is a few hundred megabytes).
constexpr quint64 MaxPartBytes = quint64(1) << 30;

} // namespace

XlsxPackage XlsxPackage::load(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw SheetError(QStringLiteral("Файл \"%1\" не найден").arg(path));
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        const QString why = QString::fromUtf8(zip_error_strerror(&err));
        zip_error_fini(&err);
        throw SheetError(QStringLiteral("Файл \"%1\" не является книгой Excel: %2").arg(path, why));
    }
    std::unique_ptr<zip_t, void (*)(zip_t*)> guard(z, zip_discard);
    XlsxPackage p;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            throw SheetError(QStringLiteral("Книга \"%1\" повреждена").arg(path));
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(QLatin1Char('/')))
            continue;
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (!f)
            throw SheetError(
                QStringLiteral("Книга \"%1\" повреждена: %2").arg(path, QString::fromUtf8(zip_strerror(z))));
        // The sizes in the archive's directory are the file's word, not a fact: read what the part
        // really holds, in pieces, and stop a part that grows past any real book.
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> fileGuard(f, zip_fclose);
        const bool sized = (st.valid & ZIP_STAT_SIZE) != 0;
        if (sized && st.size > MaxPartBytes)
            throw SheetError(QStringLiteral("Книга \"%1\" слишком велика: часть %2").arg(path, name));
        QByteArray data;
        if (sized)
            data.reserve(static_cast<qsizetype>(st.size));
        char chunk[65536];
        zip_int64_t got = 0;
        while ((got = zip_fread(f, chunk, sizeof chunk)) > 0) {
            if (quint64(data.size()) + quint64(got) > MaxPartBytes)
                throw SheetError(QStringLiteral("Книга \"%1\" слишком велика: часть %2").arg(path, name));
            data.append(chunk, static_cast<qsizetype>(got));
        }
        if (got < 0 || (sized && quint64(data.size()) != st.size))
            throw SheetError(QStringLiteral("Книга \"%1\" повреждена: часть %2 не читается").arg(path, name));
        p.m_entries[name] = data;
        p.m_order.append(name);
    }
    if (!p.has(QStringLiteral("[Content_Types].xml")))
        throw SheetError(QStringLiteral("Файл \"%1\" не является книгой Excel").arg(path));
    return p;
}

QByteArray XlsxPackage::entry(const QString& name) const {
    auto it = m_entries.find(name);
    return it == m_entries.end() ? QByteArray() : it->second;
}

void XlsxPackage::setEntry(const QString& name, const QByteArray& data) {
    if (!has(name))
        m_order.append(name);
    m_entries[name] = data;
}

QStringList XlsxPackage::names() const {
    QStringList out;
    for (const QString& n : m_order)
        if (has(n) && !out.contains(n))
            out.append(n);
    return out;
}

void XlsxPackage::save(const QString& path) const {
    const QFileInfo fi(path);
    if (!fi.absoluteDir().exists())
        throw SheetError(QStringLiteral("Не удалось записать файл \"%1\": папка не существует").arg(path));
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        const QString why = QString::fromUtf8(zip_error_strerror(&err));
        zip_error_fini(&err);
        throw SheetError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, why));
    }
    auto fail = [&](const QString& what) {
        const QString why = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        throw SheetError(QStringLiteral("Не удалось записать файл \"%1\": %2 %3").arg(path, what, why));
    };
    for (const QString& name : names()) {
        const QByteArray& data = m_entries.at(name);
        // The buffers outlive zip_close, which is when libzip reads them.
        zip_source_t* src = zip_source_buffer(z, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        if (!src)
            fail(name);
        const zip_int64_t idx = zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            fail(name);
        }
    }
    if (zip_close(z) != 0)
        fail(QString());
}

QString XlsxPackage::resolve(const QString& fromPart, const QString& target) {
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    const int slash = static_cast<int>(fromPart.lastIndexOf(QLatin1Char('/')));
    const QString base = slash < 0 ? QString() : fromPart.left(slash + 1);
    return QDir::cleanPath(base + target);
}

} // namespace ravel
