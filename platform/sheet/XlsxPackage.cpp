/*
 * Reads a zip-based workbook into named parts and writes such parts back to a new archive. load()
 * unpacks small parts at once and notes only the index and size of big ones, whose compressed
 * bytes stay in a shared copy of the file; entry() and reader() open that copy again when such a
 * part is wanted. Edits replace or drop parts in the maps, while a separate list remembers their
 * order. save() hands the remaining parts to libzip, one of them optionally produced by a
 * callback, and the archive is written in zip_close.
 */
#include "platform/sheet/XlsxPackage.h"

#include "platform/sheet/SheetError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <list>
#include <memory>
#include <vector>
#include <zip.h>

namespace ravel {

namespace {

// Far above the biggest sheet of a real book (a million rows of a report is a few hundred megabytes).
constexpr quint64 MaxPartBytes = quint64(1) << 30;
// A part longer than this stays compressed until it is read: a long sheet is read as a stream.
constexpr quint64 KeptPartBytes = quint64(1) << 20;

using ZipGuard = std::unique_ptr<zip_t, void (*)(zip_t*)>;

// The archive of a file held in memory; throws SheetError as a file that is not a zip.
ZipGuard openArchive(const QByteArray& file, const QString& path) {
    zip_error_t err;
    zip_error_init(&err);
    // The bytes are wrapped, not copied, and the 0 leaves freeing them to their owner, so the file
    // must outlive the archive returned.
    zip_source_t* src =
        zip_source_buffer_create(file.constData(), static_cast<zip_uint64_t>(file.size()), 0, &err);
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
    if (!z) {
        // libzip takes the source over only when the open succeeds, so after a failure it is
        // released here. The error text is copied before zip_error_fini frees it.
        if (src)
            zip_source_free(src);
        const QString why = QString::fromUtf8(zip_error_strerror(&err));
        zip_error_fini(&err);
        throw SheetError(QStringLiteral("Файл \"%1\" не является книгой Excel: %2").arg(path, why));
    }
    zip_error_fini(&err);
    return ZipGuard(z, zip_discard);
}

} // namespace

struct XlsxPartReader::State {
    // A part held whole.
    QByteArray data;
    qsizetype pos = 0;
    // A part kept compressed, read from the file's archive. The sizes in the archive's directory are the
    // file's word, not a fact: what the part really holds is counted, and a part past any real book stops.
    std::shared_ptr<const QByteArray> file;
    // The order of these members matters: they are destroyed last to first, so the part is closed
    // before its archive is discarded, and the archive goes before the bytes it reads.
    ZipGuard zip{nullptr, zip_discard};
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> part{nullptr, zip_fclose};
    quint64 size = 0, got = 0;
    QString path, name;

    qint64 read(char* to, qint64 max) {
        if (!part) {
            const qint64 n = std::min<qint64>(max, data.size() - pos);
            std::memcpy(to, data.constData() + pos, static_cast<size_t>(n));
            pos += n;
            return n;
        }
        // The size was checked against any real book's when the file was opened.
        const zip_int64_t n = zip_fread(part.get(), to, static_cast<zip_uint64_t>(max));
        // The count must end exactly at size. With a size of 100, an end after 90 bytes throws
        // because n is 0 while got is 90, and a piece that brings got to 101 throws at once. A
        // failed read has a negative n, which adds nothing to got and throws too. Ask for at least
        // one byte: an empty read before the end looks like a part cut short.
        got += static_cast<quint64>(std::max<zip_int64_t>(n, 0));
        if (n < 0 || (n == 0 && got != size) || got > size)
            throw SheetError(QStringLiteral("Книга \"%1\" повреждена: часть %2 не читается").arg(path, name));
        return n;
    }
};

XlsxPartReader::XlsxPartReader(std::unique_ptr<State> s) : d(std::move(s)) {}
// Defaulted here, where State is complete: the header only declares it, and unique_ptr needs the
// full type to destroy it.
XlsxPartReader::XlsxPartReader(XlsxPartReader&&) noexcept = default;
XlsxPartReader& XlsxPartReader::operator=(XlsxPartReader&&) noexcept = default;
XlsxPartReader::~XlsxPartReader() = default;

qint64 XlsxPartReader::read(char* to, qint64 max) {
    // A reader that was moved from has no state and reads as ended.
    return d ? d->read(to, max) : 0;
}

XlsxPackage XlsxPackage::load(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw SheetError(QStringLiteral("Файл \"%1\" не найден").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("Не удалось открыть файл \"%1\"").arg(path));
    // Shared because big parts are unpacked from these bytes after load() returns. When no part is
    // big, nothing else holds them and they are freed on return.
    auto file = std::make_shared<const QByteArray>(f.readAll());
    f.close();
    ZipGuard z = openArchive(*file, path);
    XlsxPackage p;
    p.m_path = path;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0)
            throw SheetError(QStringLiteral("Книга \"%1\" повреждена").arg(path));
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(QLatin1Char('/')))
            continue;
        const bool sized = (st.valid & ZIP_STAT_SIZE) != 0;
        if (sized && st.size > MaxPartBytes)
            throw SheetError(QStringLiteral("Книга \"%1\" слишком велика: часть %2").arg(path, name));
        // A part of exactly 1048576 bytes is still unpacked now; one byte more is kept compressed.
        // The index noted stays valid because the archive is reopened from these same bytes.
        if (sized && st.size > KeptPartBytes) {
            p.m_kept[name] = {static_cast<quint64>(i), st.size};
            p.m_file = file;
            p.m_order.append(name);
            continue;
        }
        zip_file_t* zf = zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0);
        if (!zf)
            throw SheetError(QStringLiteral("Книга \"%1\" повреждена: %2")
                                 .arg(path, QString::fromUtf8(zip_strerror(z.get()))));
        // The sizes in the archive's directory are the file's word, not a fact: read what the part
        // really holds, in pieces, and stop a part that grows past any real book.
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> fileGuard(zf, zip_fclose);
        QByteArray data;
        if (sized)
            data.reserve(static_cast<qsizetype>(st.size));
        char chunk[65536];
        zip_int64_t got = 0;
        while ((got = zip_fread(zf, chunk, sizeof chunk)) > 0) {
            // Tested before the piece is appended, so data stays within the cap even when the
            // directory gives no size or a wrong one.
            if (quint64(data.size()) + quint64(got) > MaxPartBytes)
                throw SheetError(QStringLiteral("Книга \"%1\" слишком велика: часть %2").arg(path, name));
            data.append(chunk, static_cast<qsizetype>(got));
        }
        if (got < 0 || (sized && quint64(data.size()) != st.size))
            throw SheetError(QStringLiteral("Книга \"%1\" повреждена: часть %2 не читается").arg(path, name));
        p.m_entries[name] = data;
        p.m_order.append(name);
    }
    // Every Office Open XML package has this part, so an ordinary zip is refused here.
    if (!p.has(QStringLiteral("[Content_Types].xml")))
        throw SheetError(QStringLiteral("Файл \"%1\" не является книгой Excel").arg(path));
    return p;
}

// Each reader of a big part opens its own archive over the shared bytes, so several can be read
// side by side, and each keeps the bytes alive even after the package is gone. A small part is
// served from memory.
XlsxPartReader XlsxPackage::reader(const QString& name) const {
    auto s = std::make_unique<XlsxPartReader::State>();
    const auto kept = m_kept.find(name);
    if (kept == m_kept.end()) {
        s->data = entry(name);
        return XlsxPartReader(std::move(s));
    }
    s->file = m_file;
    s->path = m_path;
    s->name = name;
    s->size = kept->second.size;
    s->zip = openArchive(*m_file, m_path);
    s->part.reset(zip_fopen_index(s->zip.get(), kept->second.index, 0));
    if (!s->part)
        throw SheetError(QStringLiteral("Книга \"%1\" повреждена: %2")
                             .arg(m_path, QString::fromUtf8(zip_strerror(s->zip.get()))));
    return XlsxPartReader(std::move(s));
}

QByteArray XlsxPackage::entry(const QString& name) const {
    if (auto it = m_entries.find(name); it != m_entries.end())
        return it->second;
    const auto kept = m_kept.find(name);
    if (kept == m_kept.end())
        return {};
    QByteArray data(static_cast<qsizetype>(kept->second.size), Qt::Uninitialized);
    XlsxPartReader r = reader(name);
    qsizetype at = 0;
    for (qint64 n = 0; at < data.size() && (n = r.read(data.data() + at, data.size() - at)) > 0;)
        at += n;
    // The buffer is as long as the directory says, so filling it does not prove that the part ends
    // there. Asking for one more byte does: the reader answers 0 at the true end and throws when
    // the part goes on.
    char probe;
    if (at != data.size() || r.read(&probe, 1) != 0)
        throw SheetError(QStringLiteral("Книга \"%1\" повреждена: часть %2 не читается").arg(m_path, name));
    return data;
}

void XlsxPackage::setEntry(const QString& name, const QByteArray& data) {
    if (!has(name))
        m_order.append(name);
    // A name lives in one map at a time; the new bytes push out the compressed original.
    m_kept.erase(name);
    m_entries[name] = data;
}

// The name stays in m_order and names() filters it out. Of the parts A, B, C, removing B leaves A,
// C; setting B again appends a second B to the list, but names() takes the first, so B returns to
// its old place.
void XlsxPackage::remove(const QString& name) {
    m_entries.erase(name);
    m_kept.erase(name);
}

QStringList XlsxPackage::names() const {
    QStringList out;
    for (const QString& n : m_order)
        if (has(n) && !out.contains(n))
            out.append(n);
    return out;
}

namespace {

// A part handed to the archive as it is produced, so that it is never held whole.
struct StreamedSource {
    const XlsxStreamedPart* part = nullptr;
    std::function<bool(std::string&)> next;
    // Text produced but not yet handed over; the bytes before at have been taken already.
    std::string pending;
    size_t at = 0;
    bool done = false;
    zip_error_t error;

    static zip_int64_t call(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* s = static_cast<StreamedSource*>(self);
        try {
            switch (cmd) {
            case ZIP_SOURCE_OPEN:
                s->next = s->part->open();
                s->pending.clear();
                s->at = 0;
                s->done = false;
                return 0;
            case ZIP_SOURCE_READ: {
                // Refills until the request can be met or the part is over. With 100 bytes
                // pending, 60 of them taken and 80 asked for, only 40 are left, so the 60 are
                // dropped and the next piece is appended. The last call of next may add bytes
                // while it answers false; they are still handed out before a read gives 0.
                while (s->pending.size() - s->at < len && !s->done) {
                    s->pending.erase(0, s->at);
                    s->at = 0;
                    s->done = !s->next(s->pending);
                }
                const size_t n = std::min<size_t>(len, s->pending.size() - s->at);
                std::memcpy(data, s->pending.data() + s->at, n);
                s->at += n;
                return static_cast<zip_int64_t>(n);
            }
            case ZIP_SOURCE_CLOSE:
                s->next = nullptr;
                s->pending = std::string();
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                // libzip learns the length from here, so size must equal what next produces, byte
                // for byte.
                st->size = static_cast<zip_uint64_t>(s->part->size);
                st->mtime = std::time(nullptr);
                st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&s->error, data, len);
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
            }
        } catch (...) {
            // An exception must not unwind through libzip's C code, so it becomes an error code
            // that the library reports.
            zip_error_set(&s->error, ZIP_ER_INTERNAL, 0);
            return -1;
        }
    }
};

} // namespace

void XlsxPackage::save(const QString& path, const XlsxStreamedPart* streamed) const {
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
        // The message belongs to the archive, so it is copied before zip_discard frees both.
        const QString why = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        throw SheetError(QStringLiteral("Не удалось записать файл \"%1\": %2 %3").arg(path, what, why));
    };
    // The buffers and the streamed part outlive zip_close, which is when libzip reads them.
    std::list<QByteArray> keptParts;
    StreamedSource source;
    zip_error_init(&source.error);
    source.part = streamed;
    QStringList parts = names();
    if (streamed && !parts.contains(streamed->name))
        parts.append(streamed->name);
    for (const QString& name : parts) {
        zip_source_t* src = nullptr;
        // Tested first, so the package's own copy of the streamed part is not unpacked for
        // nothing.
        if (streamed && name == streamed->name) {
            src = zip_source_function(z, &StreamedSource::call, &source);
        } else {
            const QByteArray* data = nullptr;
            if (auto it = m_entries.find(name); it != m_entries.end())
                data = &it->second;
            else
                data = &keptParts.emplace_back(entry(name));
            // libzip gets a pointer, not a copy. Big parts unpacked for this live in a list, whose
            // elements stay in place as more are added.
            src = zip_source_buffer(z, data->constData(), static_cast<zip_uint64_t>(data->size()), 0);
        }
        if (!src)
            fail(name);
        const zip_int64_t idx = zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            // zip_file_add owns the source only once it succeeds.
            zip_source_free(src);
            fail(name);
        }
    }
    if (zip_close(z) != 0) {
        zip_error_fini(&source.error);
        fail(QString());
    }
    zip_error_fini(&source.error);
}

// A target with a leading slash counts from the root of the package and just loses the slash.
// Otherwise "xl/workbook.xml" with "../docProps/app.xml" joins to "xl/../docProps/app.xml", which
// cleans up to "docProps/app.xml". An empty fromPart resolves against the root.
QString XlsxPackage::resolve(const QString& fromPart, const QString& target) {
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    const int slash = static_cast<int>(fromPart.lastIndexOf(QLatin1Char('/')));
    const QString base = slash < 0 ? QString() : fromPart.left(slash + 1);
    return QDir::cleanPath(base + target);
}

} // namespace ravel
