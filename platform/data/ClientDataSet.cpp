#include "platform/data/ClientDataSet.h"

#include "platform/data/DataSetFile.h"
#include "platform/data/FileErrorText.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/TableSort.h"
#include "platform/data/TextOrder.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

namespace ravel {

namespace {

QString msg(const char* s) {
    return QString::fromLatin1(s);
}

QStringList splitNames(const QString& list) {
    QStringList out;
    for (const QString& part : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

bool containsName(const QStringList& names, const QString& name) {
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Restores a member on scope exit, also when a handler throws.
template <typename T> class Restore {
public:
    Restore(T& ref, T value) : m_ref(ref), m_saved(ref) { m_ref = value; }
    ~Restore() { m_ref = m_saved; }

private:
    T& m_ref;
    T m_saved;
};

void call(const ClientDataSet::Handler& h, ClientDataSet& ds) {
    if (h)
        h(ds);
}

} // namespace

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent) {}

ClientDataSet::~ClientDataSet() {
    if (m_ticket)
        m_ticketProvider->dropOpen(m_ticket);
}

// --- structure -----------------------------------------------------------------------------------------

void ClientDataSet::clearFields() {
    if (active())
        throw DataSetError(msg("Cannot perform this operation on an open dataset"));
    m_fields.clear();
    m_fieldIndexValid = false;
    m_filterExpr.reset();
    m_parsedFilters.clear();
    notifyReset();
}

Field* ClientDataSet::addField(const QString& name, FieldType type, int size, FieldKind kind) {
    if (active())
        throw DataSetError(msg("Cannot perform this operation on an open dataset"));
    if (findField(name))
        throw DataSetError(QStringLiteral("Поле «%1» уже есть в наборе данных").arg(name));
    auto f = std::make_unique<Field>(this, name, type, size, kind);
    f->m_declared = true;
    f->m_index = fieldCount();
    m_fields.push_back(std::move(f));
    m_fieldIndexValid = false;
    m_parsedFilters.clear();
    return m_fields.back().get();
}

void ClientDataSet::createDataSet() {
    if (active())
        close();
    if (m_fields.empty())
        throw DataSetError(msg("Missing data provider or data packet"));
    call(beforeOpen, *this);
    compileFilter();
    resetRows();
    setState(DataSetState::Browse);
    rebuildView(-1);
    notifyReset();
    call(afterOpen, *this);
}

namespace {

// Equal for names equal without regard to case, with no copy of the name. Field names are nearly always
// ASCII: those letters fold without the Unicode tables.
size_t foldedHash(QStringView name) {
    size_t h = 1469598103934665603ull;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        h ^= u < 0x80 ? (u >= u'A' && u <= u'Z' ? u + 0x20 : u) : c.toCaseFolded().unicode();
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

// Looked up by name inside row loops (calculated fields, handlers): a hash, not a scan of the fields.
Field* ClientDataSet::findField(const QString& name) const {
    // A name asked again from the same storage (a literal in a row loop) is checked by its text alone.
    NameHit& hit = m_nameHits[(reinterpret_cast<quintptr>(name.constData()) >> 4) % m_nameHits.size()];
    if (hit.text == name.constData() && hit.index < m_fields.size()) {
        Field* f = m_fields[hit.index].get();
        if (f->m_name == name)
            return f;
    }
    if (!m_fieldIndexValid) {
        m_fieldIndex.clear();
        for (const auto& f : m_fields)
            m_fieldIndex.insert(foldedHash(f->m_name), f->m_index);
        m_fieldIndexValid = true;
    }
    for (auto it = m_fieldIndex.constFind(foldedHash(name)); it != m_fieldIndex.cend(); ++it) {
        Field* f = m_fields[static_cast<size_t>(it.value())].get();
        if (f->m_name == name || f->m_name.compare(name, Qt::CaseInsensitive) == 0) {
            hit = {name.constData(), static_cast<size_t>(f->m_index)};
            return f;
        }
    }
    return nullptr;
}

Field* ClientDataSet::fieldByName(const QString& name) const {
    Field* f = findField(name);
    if (!f)
        throw DataSetError(QStringLiteral("Поле «%1» не найдено").arg(name));
    return f;
}

int ClientDataSet::fieldIndex(const QString& name) const {
    const Field* f = findField(name);
    return f ? f->m_index : -1;
}

QStringList ClientDataSet::fieldNames() const {
    QStringList out;
    for (const auto& f : m_fields)
        out << f->m_name;
    return out;
}

QVector<FieldDef> ClientDataSet::fieldDefs() const {
    QVector<FieldDef> out;
    for (const auto& f : m_fields)
        if (f->m_kind == FieldKind::Data)
            out.push_back(f->def());
    return out;
}

QVector<int> ClientDataSet::dataFieldIndexes() const {
    QVector<int> out;
    for (const auto& f : m_fields)
        if (f->m_kind == FieldKind::Data)
            out.push_back(f->m_index);
    return out;
}

namespace {
// A field's name as a packet's, caseless. A caseless compare folds unit by unit, so names of other lengths
// differ: a record of a hundred fields matched name by name asks the length of most.
bool sameName(const QString& a, const QString& b) {
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

void ClientDataSet::bindFields(const QVector<FieldDef>& defs, QVector<int>* map) {
    bool declaredData = false;
    for (const auto& f : m_fields)
        if (f->m_declared && f->m_kind == FieldKind::Data)
            declaredData = true;

    std::vector<std::unique_ptr<Field>> fields;
    if (declaredData) {
        // Declared fields rule: the packet supplies them by name, its other columns are ignored.
        for (auto& f : m_fields)
            if (f->m_declared)
                fields.push_back(std::move(f));
    } else {
        // Keep the Field objects (and their settings) whose name and type did not change, so that
        // pointers held by windows survive a reopen.
        for (const FieldDef& d : defs) {
            std::unique_ptr<Field> kept;
            for (auto& f : m_fields)
                if (f && !f->m_declared && sameName(f->m_name, d.name) && f->m_type == d.type) {
                    kept = std::move(f);
                    break;
                }
            if (!kept) {
                kept = std::make_unique<Field>(this, d.name, d.type, d.size, FieldKind::Data);
                kept->m_readOnly = d.has(FieldReadOnly);
                kept->m_required = d.has(FieldRequired);
                kept->m_visible = !d.has(FieldHidden);
            }
            kept->m_name = d.name;
            kept->m_size = d.size;
            kept->m_key = d.has(FieldKey);
            kept->m_parent = d.has(FieldParent);
            fields.push_back(std::move(kept));
        }
        for (auto& f : m_fields)
            if (f && f->m_declared)
                fields.push_back(std::move(f));
    }
    m_fields = std::move(fields);
    m_fieldIndexValid = false;
    m_parsedFilters.clear();
    map->clear();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        Field* f = m_fields[i].get();
        f->m_index = static_cast<int>(i);
        int src = -1;
        if (f->m_kind != FieldKind::Calculated) {
            for (int j = 0; j < defs.size(); ++j)
                if (sameName(defs[j].name, f->m_name)) {
                    src = j;
                    break;
                }
            if (src < 0 && f->m_kind == FieldKind::Data)
                throw DataSetError(QStringLiteral("Поле «%1» не найдено").arg(f->m_name));
        }
        map->push_back(src);
    }
}

std::vector<TableColumn::Kind> ClientDataSet::columnKinds() const {
    std::vector<TableColumn::Kind> kinds;
    for (const auto& f : m_fields)
        kinds.push_back(TableColumn::kindOf(f->m_type));
    return kinds;
}

void ClientDataSet::resetRows() {
    ++m_rowsVersion;
    m_rows.clear();
    m_rows.setKinds(columnKinds());
    m_meta.clear();
    m_original.clear();
    m_natural.clear();
    naturalChanged();
    m_view.clear();
    m_pos.clear();
    invalidatePos();
    m_cur = -1;
    m_bof = m_eof = true;
    m_buffer.clear();
    m_editPhys = -1;
}

namespace {

// A packet's column as a field of type t holds it: taken over whole when it already holds that type,
// else converted cell by cell. keepUnassigned keeps an Unassigned cell (a column taken in place).
TableColumn coerced(TableColumn&& src, FieldType t, bool keepUnassigned) {
    const TableColumn::Kind want = TableColumn::kindOf(t);
    if (!src.hasOdd() && (src.kind() == want || src.packedCount() == 0)) {
        src.setKind(want);
        return std::move(src);
    }
    TableColumn out;
    out.setKind(want);
    out.reserve(src.size());
    for (qsizetype r = 0; r < src.size(); ++r) {
        if (src.packed(r) && src.kind() == want) {
            out.appendFrom(src, r);
            continue;
        }
        const Value v = src.value(r);
        out.append(keepUnassigned && v.isNull() ? v : coerceToField(v, t));
    }
    return out;
}

} // namespace

void ClientDataSet::loadPacket(DataPacket&& packet) {
    QVector<int> map;
    bindFields(packet.fields, &map);
    compileFilter();
    resetRows();
    bool identity = map.size() == packet.fields.size();
    for (int i = 0; identity && i < map.size(); ++i)
        identity = map[i] == i && m_fields[static_cast<size_t>(i)]->m_type == packet.fields[i].type;
    RowTable& src = packet.rows;
    const qsizetype n = src.size();
    src.ensureColumns(static_cast<int>(packet.fields.size()));
    std::vector<TableColumn> cols;
    cols.reserve(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const FieldType t = m_fields[i]->m_type;
        const int from = map[static_cast<int>(i)];
        if (from >= 0) {
            cols.push_back(coerced(src.takeColumn(from), t, identity));
            continue;
        }
        TableColumn blank;
        blank.setKind(TableColumn::kindOf(t));
        blank.reserve(n);
        for (qsizetype r = 0; r < n; ++r)
            blank.appendNull();
        cols.push_back(std::move(blank));
    }
    packet.rows.clear();
    m_rows = RowTable::ofColumns(std::move(cols), n);
    m_rows.squeeze(); // the pools' dedupe indexes served the load; edits append
    m_meta.resize(n);
    m_natural.resize(n);
    for (int i = 0; i < m_natural.size(); ++i)
        m_natural[i] = i;
    naturalChanged();
    calcAll();
}

// --- provider and data ---------------------------------------------------------------------------------

void ClientDataSet::setProvider(DataProvider* provider, const QString& providerName) {
    m_provider = provider;
    m_providerName = providerName;
}

void ClientDataSet::open() {
    if (active())
        return;
    if (!m_provider) {
        createDataSet();
        return;
    }
    call(beforeOpen, *this);
    DataPacket packet;
    const quint64 ticket = std::exchange(m_ticket, 0);
    const bool same = ticket && m_ticketProvider == m_provider && m_ticketName == m_providerName &&
                      m_ticketParams == m_params;
    if (ticket && !same)
        m_ticketProvider->dropOpen(ticket);
    if (!same || !m_provider->takeOpen(ticket, packet, m_params))
        packet = m_provider->openProvider(m_providerName, m_params);
    loadPacket(std::move(packet));
    setState(DataSetState::Browse);
    rebuildView(-1);
    notifyReset();
    call(afterOpen, *this);
}

void ClientDataSet::prefetch() {
    if (active() || !m_provider)
        return;
    if (m_ticket)
        m_ticketProvider->dropOpen(m_ticket);
    m_ticket = m_provider->sendOpen(m_providerName, m_params);
    m_ticketProvider = m_provider;
    m_ticketName = m_providerName;
    m_ticketParams = m_params;
}

void ClientDataSet::close() {
    if (!active())
        return;
    call(beforeClose, *this);
    resetRows();
    setState(DataSetState::Inactive);
    notifyReset();
    call(afterClose, *this);
}

void ClientDataSet::setActive(bool on) {
    if (on)
        open();
    else
        close();
}

void ClientDataSet::refresh() {
    checkActive();
    checkBrowseMode();
    if (changeCount() > 0)
        throw DataSetError(msg("Must apply updates before refreshing data"));
    if (!m_provider)
        return;
    const int rec = m_cur;
    DataPacket packet = m_provider->openProvider(m_providerName, m_params);
    loadPacket(std::move(packet));
    rebuildView(-1);
    if (!m_view.isEmpty())
        m_cur = std::clamp(rec, 0, static_cast<int>(m_view.size()) - 1);
    m_bof = m_eof = m_view.isEmpty();
    notifyReset();
}

void ClientDataSet::setData(const DataPacket& packet) {
    setData(DataPacket(packet));
}

void ClientDataSet::setData(DataPacket&& packet) {
    const bool wasActive = active();
    if (!wasActive)
        call(beforeOpen, *this);
    loadPacket(std::move(packet));
    setState(DataSetState::Browse);
    rebuildView(-1);
    notifyReset();
    if (!wasActive)
        call(afterOpen, *this);
}

DataPacket ClientDataSet::data() const {
    DataPacket out;
    out.fields = fieldDefs();
    const QVector<int> idx = dataFieldIndexes();
    std::vector<TableColumn> cols(static_cast<size_t>(idx.size()));
    qsizetype n = 0;
    for (int p : m_natural) {
        if (m_state == DataSetState::Insert && p == m_editPhys)
            continue;
        for (int i = 0; i < idx.size(); ++i)
            cols[static_cast<size_t>(i)].appendFrom(m_rows.column(idx[i]), p);
        ++n;
    }
    out.rows = RowTable::ofColumns(std::move(cols), n);
    return out;
}

void ClientDataSet::emptyDataSet() {
    checkActive();
    resetRows();
    setState(DataSetState::Browse);
    notifyReset();
}

// --- state and cursor ------------------------------------------------------------------------------------

void ClientDataSet::checkActive() const {
    if (!active())
        throw DataSetError(msg("Cannot perform this operation on a closed dataset"));
}

void ClientDataSet::setState(DataSetState s) {
    if (m_state == s)
        return;
    m_state = s;
    if (m_disableCount == 0)
        Q_EMIT stateChanged();
}

void ClientDataSet::notifyReset() {
    ++m_contentVersion;
    emitReset();
}

void ClientDataSet::emitReset() {
    if (m_disableCount > 0)
        return;
    Q_EMIT dataReset();
    Q_EMIT currentChanged(m_cur);
}

void ClientDataSet::reorderView() {
    const QVector<int> before = m_view;
    rebuildView(curPhys());
    // The filter is judged again (what it reads may have changed since): only other rows make new content.
    if (before.size() != m_view.size()) {
        ++m_contentVersion;
    } else {
        std::vector<bool> shown(static_cast<size_t>(m_rows.size()), false);
        for (int p : before)
            shown[static_cast<size_t>(p)] = true;
        for (int p : m_view)
            if (!shown[static_cast<size_t>(p)]) {
                ++m_contentVersion;
                break;
            }
    }
    emitReset();
}

void ClientDataSet::notifyCurrent() {
    if (m_disableCount == 0)
        Q_EMIT currentChanged(m_cur);
}

int ClientDataSet::recNo() const {
    return m_cur >= 0 ? m_cur + 1 : -1;
}

void ClientDataSet::setRecNo(int recNo) {
    checkActive();
    moveTo(recNo - 1);
    m_bof = m_eof = m_view.isEmpty();
}

void ClientDataSet::moveTo(int visibleRow, bool scrollHandlers) {
    checkBrowseMode();
    if (m_view.isEmpty()) {
        m_cur = -1;
        return;
    }
    const int target = std::clamp(visibleRow, 0, static_cast<int>(m_view.size()) - 1);
    if (target == m_cur)
        return;
    if (scrollHandlers)
        call(beforeScroll, *this);
    m_cur = target;
    notifyCurrent();
    if (scrollHandlers)
        call(afterScroll, *this);
}

void ClientDataSet::first() {
    checkActive();
    moveTo(0);
    m_bof = true;
    m_eof = m_view.isEmpty();
}

void ClientDataSet::last() {
    checkActive();
    moveTo(static_cast<int>(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.isEmpty();
}

void ClientDataSet::next() {
    checkActive();
    checkBrowseMode();
    if (m_cur + 1 >= m_view.size()) {
        m_eof = true;
        return;
    }
    moveTo(m_cur + 1);
    m_bof = m_eof = false;
}

void ClientDataSet::prior() {
    checkActive();
    checkBrowseMode();
    if (m_cur <= 0) {
        m_bof = true;
        return;
    }
    moveTo(m_cur - 1);
    m_bof = m_eof = false;
}

int ClientDataSet::moveBy(int n) {
    checkActive();
    checkBrowseMode();
    if (m_view.isEmpty())
        return 0;
    const int from = m_cur;
    const qint64 want = static_cast<qint64>(m_cur) + n;
    const int last = static_cast<int>(m_view.size()) - 1;
    moveTo(static_cast<int>(std::clamp<qint64>(want, 0, last)));
    m_bof = want < 0;
    m_eof = want > last;
    return m_cur - from;
}

int ClientDataSet::viewPosOf(int phys) const {
    if (!m_posValid) {
        m_pos.fill(-1, m_rows.size());
        for (int i = 0; i < m_view.size(); ++i)
            m_pos[m_view[i]] = i;
        m_posValid = true;
    }
    return phys >= 0 && phys < m_pos.size() ? m_pos[phys] : -1;
}

bool ClientDataSet::viewIsRun() const {
    if (m_viewRun < 0) {
        bool run = !m_view.isEmpty();
        const int first = run ? m_view[0] : 0;
        for (qsizetype i = 1; run && i < m_view.size(); ++i)
            run = m_view[i] == first + static_cast<int>(i);
        m_viewRun = run ? 1 : 0;
    }
    return m_viewRun == 1;
}

bool ClientDataSet::naturalIsRun() const {
    if (m_naturalRun < 0) {
        bool run = true;
        const int first = m_natural.isEmpty() ? 0 : m_natural[0];
        for (qsizetype i = 1; run && i < m_natural.size(); ++i)
            run = m_natural[i] == first + static_cast<int>(i);
        m_naturalRun = run ? 1 : 0;
    }
    return m_naturalRun == 1;
}

Bookmark ClientDataSet::bookmark() const {
    return curPhys();
}

bool ClientDataSet::bookmarkValid(Bookmark b) const {
    if (b < 0 || b >= m_rows.size() || m_meta[b].dead)
        return false;
    return viewPosOf(static_cast<int>(b)) >= 0;
}

void ClientDataSet::gotoBookmark(Bookmark b) {
    checkActive();
    if (!bookmarkValid(b))
        throw DataSetError(msg("Record not found"));
    moveTo(viewPosOf(static_cast<int>(b)));
    m_bof = m_eof = false;
}

void ClientDataSet::checkBrowse(const char* what) const {
    Q_UNUSED(what);
    checkActive();
    if (m_readOnly)
        throw DataSetError(msg("Cannot modify a read-only dataset"));
}

Row ClientDataSet::blankRow() const {
    return Row(fieldCount());
}

void ClientDataSet::edit() {
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (m_view.isEmpty()) {
        insert();
        return;
    }
    checkBrowse("edit");
    call(beforeEdit, *this);
    m_editPhys = curPhys();
    m_buffer = m_rows.row(m_editPhys);
    setState(DataSetState::Edit);
    ++m_contentVersion;
    if (m_disableCount == 0)
        Q_EMIT rowChanged(m_cur);
    call(afterEdit, *this);
}

void ClientDataSet::insert() {
    checkActive();
    checkBrowseMode();
    checkBrowse("insert");
    call(beforeInsert, *this);
    const int p = static_cast<int>(m_rows.size());
    m_rows.append(blankRow());
    m_meta.push_back(RowMeta{});
    int pos = m_cur < 0 ? 0 : m_cur;
    const int cp = curPhys();
    const int nat = cp < 0 ? static_cast<int>(m_natural.size()) : static_cast<int>(m_natural.indexOf(cp));
    m_natural.insert(nat < 0 ? m_natural.size() : nat, p);
    naturalChanged();
    m_view.insert(pos, p);
    startInsert(pos, p);
}

void ClientDataSet::append() {
    checkActive();
    checkBrowseMode();
    checkBrowse("append");
    call(beforeInsert, *this);
    const int p = static_cast<int>(m_rows.size());
    m_rows.append(blankRow());
    m_meta.push_back(RowMeta{});
    m_natural.push_back(p);
    naturalChanged();
    m_view.push_back(p);
    startInsert(static_cast<int>(m_view.size()) - 1, p);
}

// The new row p stands at view position pos: it becomes the current row in Insert state.
void ClientDataSet::startInsert(int pos, int p) {
    invalidatePos();
    m_cur = pos;
    m_bof = m_eof = false;
    m_editPhys = p;
    m_buffer = blankRow();
    setState(DataSetState::Insert);
    ++m_contentVersion;
    if (m_disableCount == 0)
        Q_EMIT rowInserted(pos);
    notifyCurrent();
    call(onNewRecord, *this);
    call(afterInsert, *this);
}

void ClientDataSet::checkBrowseMode() {
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
}

void ClientDataSet::post() {
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    call(beforePost, *this);
    for (const auto& f : m_fields)
        if (f->m_required && f->m_kind == FieldKind::Data && m_buffer[f->m_index].isNull())
            throw DataSetError(QStringLiteral("Поле «%1» должно быть заполнено").arg(f->displayLabel()));
    calcRow(m_buffer);
    const int p = m_editPhys;
    if (m_state == DataSetState::Edit) {
        if (m_logChanges && m_meta[p].status != UpdateStatus::Inserted)
            keepChangedCells(p, m_buffer);
    } else if (m_logChanges) {
        m_meta[p].status = UpdateStatus::Inserted;
    }
    setStoredRow(p, m_buffer);
    m_buffer.clear();
    m_editPhys = -1;
    setState(DataSetState::Browse);

    // The row takes its place under the current index and filter.
    const int old = m_cur;
    m_view.remove(old);
    int pos = -1;
    if (passes(p)) {
        pos = placeInView(p, old);
        m_view.insert(pos, p);
    }
    invalidatePos();
    ++m_contentVersion;
    if (pos == old) {
        if (m_disableCount == 0)
            Q_EMIT rowChanged(pos);
    } else {
        if (m_disableCount == 0)
            Q_EMIT rowRemoved(old);
        if (pos >= 0) {
            if (m_disableCount == 0)
                Q_EMIT rowInserted(pos);
            m_cur = pos;
        } else {
            m_cur = std::min(old, static_cast<int>(m_view.size()) - 1);
        }
        notifyCurrent();
    }
    m_bof = m_eof = m_view.isEmpty();
    call(afterPost, *this);
}

void ClientDataSet::setValuesAt(int visibleRow, const QVector<int>& fieldIndexes,
                                const QVector<Value>& values) {
    checkBrowse("edit");
    if (m_state != DataSetState::Browse)
        throw DataSetError(msg("Dataset not in browse mode"));
    if (visibleRow < 0 || visibleRow >= m_view.size())
        throw DataSetError(msg("Record not found"));
    if (fieldIndexes.size() != values.size())
        throw DataSetError(msg("Field and value counts differ"));
    const int p = physAt(visibleRow);
    QVector<Value> coercedValues;
    coercedValues.reserve(values.size());
    bool differs = false;
    for (int i = 0; i < fieldIndexes.size(); ++i) {
        const Field* f = field(fieldIndexes[i]);
        if (f->m_readOnly || f->m_kind != FieldKind::Data)
            throw DataSetError(QStringLiteral("Поле «%1» нельзя изменить").arg(f->m_name));
        coercedValues.push_back(coerceToField(values[i], f->m_type));
        differs = differs || !(m_rows.value(p, f->m_index) == coercedValues.back());
    }
    if (!differs)
        return;
    if (m_logChanges && m_meta[p].status != UpdateStatus::Inserted) {
        // The calculation below rewrites the calculated cells: they are kept as read too.
        OriginalCells& cells = m_original[p];
        for (int i = 0; i < fieldIndexes.size(); ++i)
            if (!m_rows.holds(p, fieldIndexes[i], coercedValues[i]))
                cells.keep(fieldIndexes[i], m_rows.value(p, fieldIndexes[i]));
        if (onCalcFields)
            for (const auto& f : m_fields)
                if (f->isCalculated())
                    cells.keep(f->m_index, m_rows.value(p, f->m_index));
        m_meta[p].status = UpdateStatus::Modified;
    }
    for (int i = 0; i < fieldIndexes.size(); ++i)
        m_rows.setValue(p, fieldIndexes[i], coercedValues[i]);
    calcStored(p);
    if (m_filtered || !sortKeys().empty()) {
        rebuildView(curPhys());
        notifyReset();
        return;
    }
    ++m_contentVersion;
    if (m_disableCount == 0)
        Q_EMIT rowChanged(visibleRow);
}

void ClientDataSet::cancel() {
    if (m_state == DataSetState::Edit) {
        call(beforeCancel, *this);
        m_buffer.clear();
        m_editPhys = -1;
        setState(DataSetState::Browse);
        ++m_contentVersion;
        if (m_disableCount == 0)
            Q_EMIT rowChanged(m_cur);
        call(afterCancel, *this);
    } else if (m_state == DataSetState::Insert) {
        call(beforeCancel, *this);
        const int p = m_editPhys;
        m_buffer.clear();
        m_editPhys = -1;
        m_meta[p].dead = true;
        m_natural.removeOne(p);
        naturalChanged();
        const int pos = m_cur;
        m_view.remove(pos);
        invalidatePos();
        m_cur = std::min(pos, static_cast<int>(m_view.size()) - 1);
        m_bof = m_eof = m_view.isEmpty();
        setState(DataSetState::Browse);
        ++m_contentVersion;
        if (m_disableCount == 0)
            Q_EMIT rowRemoved(pos);
        notifyCurrent();
        call(afterCancel, *this);
    }
}

void ClientDataSet::deleteRecord() {
    checkActive();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_view.isEmpty())
        throw DataSetError(msg("Cannot perform this operation on an empty dataset"));
    checkBrowse("delete");
    call(beforeDelete, *this);
    if (m_state == DataSetState::Edit) {
        m_buffer.clear();
        m_editPhys = -1;
        setState(DataSetState::Browse);
    }
    const int p = curPhys();
    RowMeta& meta = m_meta[p];
    if (meta.status == UpdateStatus::Inserted || !m_logChanges) {
        meta.status = UpdateStatus::Unmodified;
        m_original.remove(p);
    } else {
        if (meta.status == UpdateStatus::Unmodified)
            m_original.insert(p, OriginalCells());
        meta.status = UpdateStatus::Deleted;
    }
    meta.dead = true;
    m_natural.removeOne(p);
    naturalChanged();
    const int pos = m_cur;
    m_view.remove(pos);
    invalidatePos();
    m_cur = std::min(pos, static_cast<int>(m_view.size()) - 1);
    m_bof = m_eof = m_view.isEmpty();
    ++m_contentVersion;
    if (m_disableCount == 0)
        Q_EMIT rowRemoved(pos);
    notifyCurrent();
    call(afterDelete, *this);
}

// --- change log ----------------------------------------------------------------------------------------

int ClientDataSet::changeCount() const {
    int n = 0;
    for (const RowMeta& m : m_meta)
        if (m.status != UpdateStatus::Unmodified)
            ++n;
    return n;
}

UpdateStatus ClientDataSet::updateStatus() const {
    if (m_state == DataSetState::Insert)
        return UpdateStatus::Inserted;
    const int p = curPhys();
    return p < 0 ? UpdateStatus::Unmodified : m_meta[p].status;
}

namespace {
// The data fields' cells of a row; the row itself, shared, when those are all its cells in order.
Row pick(const Row& row, const QVector<int>& idx, bool whole) {
    if (whole && row.size() == idx.size())
        return row;
    Row out;
    out.reserve(idx.size());
    for (int i : idx)
        out.push_back(i < row.size() ? row[i] : Value());
    return out;
}

// Straight from the table's columns, without the whole row made first.
Row pick(const RowTable& rows, qsizetype row, const QVector<int>& idx) {
    Row out;
    out.reserve(idx.size());
    for (int i : idx)
        out.push_back(rows.value(row, i));
    return out;
}

// The log's cells of a row that the packet carries (packet position, index in the log), those of them the
// row no longer holds in field order, and whether a carried key is Null: a row the server stored none of
// yet (no key) is sent whole, for its provider to store it anew.
struct LoggedCells {
    using Kept = std::pair<int, qsizetype>;
    QVarLengthArray<Kept, 4> kept;
    QVarLengthArray<Kept, 4> changed;
    bool keyless = false;

    template <class Values> const Value* keptAt(int at, const Values& values) const {
        for (const auto& [position, i] : kept)
            if (position == at)
                return &values[i];
        return nullptr;
    }
};

// Only the cells the log keeps and the carried ones are looked at, not the whole row. The log keeps the
// calculated cells too, which the packet does not carry: the packet's own are found once, by position.
template <class Original>
LoggedCells loggedCells(const RowTable& rows, int phys, const Original& read, const QVector<int>& positions,
                        const QVector<int>& packetPosition, const QVector<int>& carried,
                        const QVector<FieldDef>& fields) {
    LoggedCells out;
    for (qsizetype i = 0; i < read.fields.size(); ++i) {
        const int f = read.fields[i];
        const int at = f < packetPosition.size() ? packetPosition[f] : -1;
        if (at < 0)
            continue;
        out.kept.append({at, i});
        if (!rows.holds(phys, f, read.values[i]))
            out.changed.append({at, i});
    }
    for (const int at : carried) {
        if (!fields[at].has(FieldKey))
            continue;
        const Value* v = out.keptAt(at, read.values);
        const int col = positions[at];
        // Asked of the column: no value made of a key for this.
        if (v ? v->isNull() : col < 0 || col >= rows.width(phys) || rows.column(col).isNull(phys)) {
            out.keyless = true;
            return out;
        }
    }
    std::sort(out.changed.begin(), out.changed.end());
    return out;
}

// The row's cells in field order: each logged one whose value now differs from the one read
// (onChanged(position, index in the log, value now)), each carried one not among those (onCarried).
template <class Original, class Changed, class Carried>
void walkCells(const LoggedCells& logged, const RowTable& rows, int phys, const Original& read,
               const QVector<int>& positions, const QVector<int>& carried, Changed&& onChanged,
               Carried&& onCarried) {
    const auto& changed = logged.changed;
    qsizetype k = 0;
    const auto take = [&](const LoggedCells::Kept& cell) {
        const auto [at, i] = cell;
        Value now = rows.value(phys, positions[at]);
        if (now == read.values[i])
            return false;
        onChanged(at, i, std::move(now));
        return true;
    };
    for (const int at : carried) {
        for (; k < changed.size() && changed[k].first < at; ++k)
            take(changed[k]);
        if (k < changed.size() && changed[k].first == at && take(changed[k++]))
            continue;
        onCarried(at);
    }
    for (; k < changed.size(); ++k)
        take(changed[k]);
}
} // namespace

ChangePacket ClientDataSet::delta(bool packInserts) const {
    ChangePacket packet;
    packet.fields = fieldDefs();
    const QVector<int> idx = dataFieldIndexes();
    bool whole = true;
    for (int i = 0; i < idx.size(); ++i)
        whole = whole && idx[i] == i;
    // An update's unchanged cells of read-only fields other than keys (joined names, the server's
    // figures) are not copied: they go unassigned, the server stores none of them, and an answer leaves
    // them as the dataset holds them.
    QVector<bool> leftHome(packet.fields.size());
    for (int i = 0; i < packet.fields.size(); ++i)
        leftHome[i] = (packet.fields[i].flags & (FieldReadOnly | FieldKey)) == FieldReadOnly;
    // A provider that marks its rows' parent takes an update as its key, parent and changed cells: where it
    // does, the rest of the row is not copied or sent at all.
    QVector<int> carriedFields;
    bool sparse = false;
    for (int i = 0; i < packet.fields.size(); ++i) {
        sparse = sparse || packet.fields[i].has(FieldParent);
        if ((packet.fields[i].flags & (FieldKey | FieldParent)) != 0)
            carriedFields.append(i);
    }
    QVector<int> packetPositions;
    if (sparse) {
        packetPositions.fill(-1, int(m_fields.size()));
        for (int i = 0; i < idx.size(); ++i)
            packetPositions[idx[i]] = i;
    }
    // The new rows after the last change of another kind (mostly every new row: they follow the rows
    // read) go as one block, their cells copied from the columns without a value made per cell.
    int packedFrom = int(m_meta.size());
    if (packInserts) {
        while (packedFrom > 0 && (m_meta[packedFrom - 1].status == UpdateStatus::Inserted ||
                                  m_meta[packedFrom - 1].status == UpdateStatus::Unmodified))
            --packedFrom;
        qsizetype blockRows = 0;
        for (int p = packedFrom; p < m_meta.size(); ++p)
            blockRows += m_meta[p].status == UpdateStatus::Inserted ? 1 : 0;
        if (blockRows > 0) {
            packet.inserts.setWidth(int(idx.size()));
            packet.inserts.reserve(blockRows, 0);
        }
    }
    // The updates before them, while they are sparse and carry the same cells (a big save mostly edits
    // one column), go as one block too; a row of another shape sends the block's rows so far as changes.
    int updatedFrom = packedFrom;
    if (packInserts && sparse)
        while (updatedFrom > 0 && (m_meta[updatedFrom - 1].status == UpdateStatus::Modified ||
                                   m_meta[updatedFrom - 1].status == UpdateStatus::Unmodified))
            --updatedFrom;
    qsizetype edits = 0;
    for (int p = 0; p < updatedFrom; ++p)
        edits += m_meta[p].status != UpdateStatus::Unmodified ? 1 : 0;
    packet.changes.reserve(edits);
    // The updated rows not yet taken: a block made has room for them all, not grown row after row.
    qsizetype blockLeft = 0;
    for (int p = updatedFrom; p < packedFrom; ++p)
        blockLeft += m_meta[p].status == UpdateStatus::Modified ? 1 : 0;
    // A modified row into the update block: the cells sparseChange would make the update of, found alike,
    // but written into the block from the columns and the log (no change made, copied and freed per row, a
    // value made only of a changed cell). False for a row sparseChange would send whole.
    const auto blockRow = [&](int phys, const OriginalCells& read) -> bool {
        const qsizetype rowsLeft = blockLeft--;
        // Read through const references: a list's non-const access checks for sharing at every cell.
        const QVector<int>& positions = std::as_const(idx);
        const QVector<FieldDef>& fields = std::as_const(packet.fields);
        const QVector<int>& packetPosition = std::as_const(packetPositions);
        const QVector<int>& carried = std::as_const(carriedFields);
        const LoggedCells logged =
            loggedCells(m_rows, phys, read, positions, packetPosition, carried, fields);
        if (logged.keyless)
            return false;
        const auto keptAt = [&](int at) { return logged.keptAt(at, read.values); };
        // The row's cells in field order: a changed one with its value now, a carried one with its cell as
        // read where the log keeps it (else from the column).
        struct Cell {
            int at;
            const Value* was; // changed: as read; carried: as kept, or nullptr
            Value now;        // changed only
            bool changed;
        };
        QVarLengthArray<Cell, 4> cells;
        walkCells(
            logged, m_rows, phys, read, positions, carried,
            [&](int at, qsizetype i, Value now) {
                cells.append(Cell{at, &read.values[i], std::move(now), true});
            },
            [&](int at) {
                cells.append(Cell{at, keptAt(at), Value(), false});
            });
        if (cells.isEmpty())
            return false;
        UpdateBlock& block = packet.updates;
        const QVector<UpdateBlock::Carried>& shape = std::as_const(block.shape);
        bool fits = !block.isEmpty() && shape.size() == cells.size();
        for (qsizetype i = 0; fits && i < cells.size(); ++i)
            fits = shape[i].field == cells[i].at && shape[i].changed == cells[i].changed;
        if (!fits) {
            packet.expandUpdates();
            for (const Cell& c : cells)
                block.shape.append({c.at, c.changed});
            block.cells = InsertBlock(UpdateBlock::widthOf(block.shape));
            block.cells.reserve(rowsLeft, 0);
        }
        for (const Cell& c : cells) {
            if (c.changed) {
                block.cells.append(c.now);
                block.cells.append(*c.was);
            } else if (c.was) {
                block.cells.append(*c.was);
            } else {
                block.cells.appendFrom(m_rows, phys, positions[c.at]);
            }
        }
        return true;
    };
    static const OriginalCells none;
    for (int p = 0; p < m_meta.size(); ++p) {
        const RowMeta& m = m_meta[p];
        if (m.status == UpdateStatus::Unmodified)
            continue;
        if (p >= packedFrom) {
            for (const int i : idx)
                packet.inserts.appendFrom(m_rows, p, i);
            continue;
        }
        if (p >= updatedFrom) {
            const OriginalCells* kept = m_original.find(p);
            if (blockRow(p, kept ? *kept : none))
                continue;
            // Sent whole: after the block's rows so far.
            packet.expandUpdates();
        }
        // Made in place: a change holds a sparse update's cells inline, which a move would copy.
        RowChange& c = packet.changes.emplace_back();
        switch (m.status) {
        case UpdateStatus::Unmodified:
            break;
        case UpdateStatus::Inserted:
            c.kind = RowChange::Kind::Insert;
            c.newValues = pick(m_rows, p, idx);
            break;
        case UpdateStatus::Modified: {
            c.kind = RowChange::Kind::Modify;
            const OriginalCells* kept = m_original.find(p);
            const OriginalCells& read = kept ? *kept : none;
            if (sparse && sparseChange(p, read, idx, packetPositions, carriedFields, packet.fields, c))
                break;
            // The cells no edit changed are as read: only those the log keeps are compared and sent anew.
            // Both rows are made in one pass, not the new one copied from the old and then changed.
            c.oldValues.reserve(idx.size());
            c.newValues.reserve(idx.size());
            c.changed.resize(idx.size());
            for (int i = 0; i < idx.size(); ++i) {
                const Value* v = read.find(idx[i]);
                if (v && !m_rows.holds(p, idx[i], *v)) {
                    c.oldValues.push_back(*v);
                    c.newValues.push_back(m_rows.value(p, idx[i]));
                    c.changed[i] = c.oldValues[i] != c.newValues[i];
                } else {
                    c.oldValues.push_back(leftHome[i] ? Value::unassigned()
                                          : v         ? *v
                                                      : m_rows.value(p, idx[i]));
                    c.newValues.push_back(c.oldValues.back());
                }
            }
            break;
        }
        case UpdateStatus::Deleted:
            c.kind = RowChange::Kind::Delete;
            c.oldValues = pick(originalRow(p), idx, whole);
            break;
        }
    }
    return packet;
}

bool ClientDataSet::sparseChange(int phys, const OriginalCells& read, const QVector<int>& positions,
                                 const QVector<int>& packetPosition, const QVector<int>& carried,
                                 const QVector<FieldDef>& fields, RowChange& c) const {
    const LoggedCells logged = loggedCells(m_rows, phys, read, positions, packetPosition, carried, fields);
    if (logged.keyless)
        return false;
    const auto keptAt = [&](int at) { return logged.keptAt(at, read.values); };
    walkCells(
        logged, m_rows, phys, read, positions, carried,
        [&](int at, qsizetype i, Value now) {
            c.cells.append(ChangedCell{at, std::move(now), read.values[i], true});
        },
        [&](int at) {
            const Value* was = keptAt(at);
            c.cells.append(ChangedCell{at, was ? *was : m_rows.value(phys, positions[at]), Value(), false});
        });
    return !c.cells.isEmpty();
}

void ClientDataSet::mergeChangeLog() {
    checkBrowseMode();
    for (RowMeta& m : m_meta)
        m.status = UpdateStatus::Unmodified;
    m_original.clear();
}

void ClientDataSet::cancelUpdates() {
    if (!active())
        return;
    cancel();
    const int keep = curPhys();
    for (int p = 0; p < m_meta.size(); ++p) {
        RowMeta& m = m_meta[p];
        switch (m.status) {
        case UpdateStatus::Unmodified:
            break;
        case UpdateStatus::Inserted:
            m.dead = true;
            break;
        case UpdateStatus::Modified:
        case UpdateStatus::Deleted:
            restoreOriginal(p, m_original.value(p));
            m.dead = false;
            break;
        }
        m.status = UpdateStatus::Unmodified;
    }
    m_original.clear();
    // Only rows as read remain, and they arrived in physical order.
    m_natural.clear();
    for (int p = 0; p < m_meta.size(); ++p)
        if (!m_meta[p].dead)
            m_natural.push_back(p);
    naturalChanged();
    rebuildView(keep);
    notifyReset();
}

void ClientDataSet::revertRecord() {
    checkActive();
    cancel();
    const int p = curPhys();
    if (p < 0)
        return;
    RowMeta& m = m_meta[p];
    if (m.status == UpdateStatus::Inserted) {
        m.status = UpdateStatus::Unmodified;
        m.dead = true;
        m_natural.removeOne(p);
        naturalChanged();
        rebuildView(-1);
        m_cur = std::min(m_cur, static_cast<int>(m_view.size()) - 1);
    } else if (m.status == UpdateStatus::Modified) {
        restoreOriginal(p, m_original.take(p));
        m.status = UpdateStatus::Unmodified;
        rebuildView(p);
    } else {
        return;
    }
    notifyReset();
}

void ClientDataSet::writeApplied(int phys, const Row& applied, const Row& sent,
                                 const QVector<const Field*>& fields) {
    bool wrote = false;
    for (int j = 0; j < fields.size() && j < applied.size(); ++j) {
        // The cells stored as sent (all but a new key, mostly) are in the row already; an unassigned one is
        // a cell the update left at the client (an unchanged read-only one), which the server did not set.
        if (!fields[j] || applied[j].isUnassigned() ||
            (j < sent.size() && applied[j].kind() == sent[j].kind() && applied[j] == sent[j]))
            continue;
        m_rows.setValue(phys, fields[j]->m_index, coerceToField(applied[j], fields[j]->m_type));
        wrote = true;
    }
    if (wrote)
        calcStored(phys);
}

int ClientDataSet::applyUpdates(int maxErrors) {
    Q_UNUSED(maxErrors); // the server stores all or nothing, so the limit changes nothing here
    checkActive();
    checkBrowseMode();
    if (!m_provider)
        throw DataSetError(msg("Missing data provider"));
    const ChangePacket packet = delta(m_provider->packsInserts());
    return takeApplyResult(packet, m_provider->applyUpdates(m_providerName, m_params, packet));
}

int ClientDataSet::takeApplyResult(const ChangePacket& sent, const ApplyResult& result,
                                   const Param& parentKey) {
    checkActive();
    m_lastApply = result;
    if (!m_lastApply.ok())
        return static_cast<int>(m_lastApply.errors.size());
    // The packet's changes are the changed rows in their physical order.
    QVector<int> phys;
    phys.reserve(sent.count());
    for (int p = 0; p < m_meta.size(); ++p)
        if (m_meta[p].status != UpdateStatus::Unmodified)
            phys.push_back(p);
    // A new row answered by its key alone takes the key into its cell, the rest of it stored as sent.
    const Field* keyField = nullptr;
    const int keyAt = m_lastApply.keys.isEmpty() ? -1 : m_lastApply.keyField;
    if (keyAt >= 0 && keyAt < sent.fields.size())
        if (const Field* f = findField(sent.fields[keyAt].name); f && f->m_kind == FieldKind::Data)
            keyField = f;
    // A parent's key the server set into the rows is theirs too where the answer left the row out.
    const Field* parent = nullptr;
    if (!parentKey.name.isEmpty())
        if (const Field* f = findField(parentKey.name); f && f->m_kind == FieldKind::Data)
            parent = f;
    const Value parentValue = parent ? coerceToField(parentKey.value, parent->m_type) : Value();
    for (int i = 0; (keyField || parent) && i < phys.size(); ++i) {
        const bool newKey = keyField && i < m_lastApply.keys.size() && m_lastApply.keys[i] != 0;
        // A sparse update's answer holds only cells stored otherwise than sent; the key is not among them.
        const bool stamped =
            parent && i < sent.count() && sent.kindAt(i) != RowChange::Kind::Delete &&
            (i >= m_lastApply.applied.size() || m_lastApply.applied[i].isEmpty() || sent.sparseAt(i));
        if (newKey)
            m_rows.setValue(phys[i], keyField->m_index,
                            coerceToField(Value(m_lastApply.keys[i]), keyField->m_type));
        if (stamped)
            m_rows.setValue(phys[i], parent->m_index, parentValue);
        if (newKey || stamped)
            calcStored(phys[i]);
    }
    // A row stored as it was sent (mostly the very row the answer put back) holds its values already.
    QVector<const Field*> fields;
    for (int i = 0; i < sent.count() && i < m_lastApply.applied.size() && i < phys.size(); ++i) {
        if (m_lastApply.applied[i].isEmpty() || sent.kindAt(i) == RowChange::Kind::Delete)
            continue;
        const Row now = sent.newValuesAt(i);
        if (m_lastApply.applied[i] == now)
            continue;
        if (fields.isEmpty())
            for (const FieldDef& d : sent.fields) {
                const Field* f = findField(d.name);
                fields.append(f && f->m_kind == FieldKind::Data ? f : nullptr);
            }
        writeApplied(phys[i], m_lastApply.applied[i], now, fields);
    }
    mergeChangeLog();
    rebuildView(curPhys());
    notifyReset();
    return 0;
}

// --- indexes -------------------------------------------------------------------------------------------

void ClientDataSet::addIndex(const QString& name, const QString& fields, const QString& descFields,
                             const QString& caseInsFields, quint32 options) {
    IndexDef def{name, fields, descFields, caseInsFields, options};
    for (IndexDef& d : m_indexDefs)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) {
            d = def;
            if (d.name.compare(m_indexName, Qt::CaseInsensitive) == 0 && active())
                reorderView();
            return;
        }
    m_indexDefs.push_back(def);
}

void ClientDataSet::deleteIndex(const QString& name) {
    for (int i = 0; i < m_indexDefs.size(); ++i)
        if (m_indexDefs[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            m_indexDefs.remove(i);
            if (name.compare(m_indexName, Qt::CaseInsensitive) == 0)
                setIndexName(QString());
            return;
        }
}

void ClientDataSet::clearIndexes() {
    m_indexDefs.clear();
    if (!m_indexName.isEmpty())
        setIndexName(QString());
}

const IndexDef* ClientDataSet::findIndex(const QString& name) const {
    for (const IndexDef& d : m_indexDefs)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

void ClientDataSet::setIndexName(const QString& name) {
    if (!name.isEmpty() && !findIndex(name))
        throw DataSetError(QStringLiteral("Индекс «%1» не найден").arg(name));
    if (active())
        checkBrowseMode();
    m_indexName = name;
    m_indexFieldNames.clear();
    if (active())
        reorderView();
}

void ClientDataSet::setIndexFieldNames(const QString& fields) {
    if (active()) {
        checkBrowseMode();
        for (const QString& n : splitNames(fields))
            fieldByName(n);
    }
    m_indexFieldNames = fields;
    m_indexName.clear();
    if (active())
        reorderView();
}

QString ClientDataSet::indexFieldNames() const {
    if (!m_indexName.isEmpty())
        if (const IndexDef* d = findIndex(m_indexName))
            return d->fields;
    return m_indexFieldNames;
}

const IndexDef* ClientDataSet::currentIndex() const {
    if (!m_indexName.isEmpty())
        return findIndex(m_indexName);
    return nullptr;
}

std::vector<TableSort::Key> ClientDataSet::sortKeys() const {
    // Asked once per written row: the usual unordered view costs no parsing.
    if (m_indexName.isEmpty() && m_indexFieldNames.isEmpty())
        return {};
    IndexDef def;
    if (const IndexDef* d = currentIndex())
        def = *d;
    else
        def.fields = m_indexFieldNames;
    const QStringList desc = splitNames(def.descFields);
    const QStringList ci = splitNames(def.caseInsFields);
    const QStringList numbered = splitNames(m_numberedFields);
    std::vector<TableSort::Key> keys;
    for (const QString& n : splitNames(def.fields)) {
        TableSort::Key k;
        k.column = fieldByName(n)->m_index;
        k.desc = (def.options & IndexDef::Descending) || containsName(desc, n);
        k.ci = (def.options & IndexDef::CaseInsensitive) || containsName(ci, n);
        k.numbered = containsName(numbered, n);
        keys.push_back(k);
    }
    return keys;
}

void ClientDataSet::sortView() {
    TableSort::sort(m_view, m_rows, sortKeys());
}

int ClientDataSet::placeInView(int phys, int hint) {
    const std::vector<TableSort::Key> keys = sortKeys();
    if (keys.empty())
        return std::clamp(hint, 0, static_cast<int>(m_view.size()));
    const Row row = m_rows.row(phys);
    const auto it = std::upper_bound(m_view.begin(), m_view.end(), 0, [&](int, int other) {
        return TableSort::compare(row, m_rows, other, keys) < 0;
    });
    return static_cast<int>(it - m_view.begin());
}

// --- filter --------------------------------------------------------------------------------------------

void ClientDataSet::compileFilter() {
    m_filterExpr.reset();
    if (m_filterText.trimmed().isEmpty() || m_fields.empty())
        return;
    // A text reads the same over the same fields: the expression parsed for it before is taken again.
    constexpr size_t Kept = 4;
    const auto known = std::find_if(m_parsedFilters.begin(), m_parsedFilters.end(),
                                    [this](const auto& p) { return p.first == m_filterText; });
    if (known != m_parsedFilters.end()) {
        std::rotate(m_parsedFilters.begin(), known, known + 1);
        m_filterExpr = m_parsedFilters.front().second;
        return;
    }
    QVector<FieldDef> defs;
    for (const auto& f : m_fields)
        defs.push_back(f->def());
    m_filterExpr = FilterExpression::parse(m_filterText, defs);
    if (m_parsedFilters.size() == Kept)
        m_parsedFilters.pop_back();
    m_parsedFilters.insert(m_parsedFilters.begin(), {m_filterText, m_filterExpr});
}

void ClientDataSet::setFilter(const QString& text) {
    const QString old = m_filterText;
    m_filterText = text;
    try {
        compileFilter();
    } catch (...) {
        m_filterText = old;
        compileFilter();
        throw;
    }
    if (m_filtered && active()) {
        checkBrowseMode();
        rebuildView(curPhys());
        notifyReset();
    }
}

void ClientDataSet::setFiltered(bool on) {
    if (on == m_filtered)
        return;
    if (active())
        checkBrowseMode();
    m_filtered = on;
    if (active()) {
        rebuildView(curPhys());
        notifyReset();
    }
}

bool ClientDataSet::passes(int phys) const {
    if (!m_filtered)
        return true;
    if (m_filterExpr && !m_filterExpr->matches(m_rows, phys))
        return false;
    return !onFilterRecord || recordPasses(phys);
}

bool ClientDataSet::recordPasses(int phys) const {
    auto* self = const_cast<ClientDataSet*>(this);
    Restore<DataSetState> st(self->m_state, DataSetState::Filter);
    Restore<int> tempRow(self->m_tempPhys, phys);
    return onFilterRecord(*self);
}

bool ClientDataSet::rowPassesFilter(int physicalRow) const {
    if (physicalRow < 0 || physicalRow >= m_rows.size() || m_meta[physicalRow].dead)
        return false;
    return passes(physicalRow);
}

void ClientDataSet::rebuildView(int keepPhys) {
    m_view.clear();
    if (!m_filtered || !m_filterExpr || m_filterExpr->matchesAll()) {
        m_view = m_natural;
    } else {
        m_view.reserve(m_natural.size());
        m_filterExpr->select(m_rows, m_natural, m_view, naturalIsRun());
    }
    if (m_filtered && onFilterRecord)
        m_view.erase(std::remove_if(m_view.begin(), m_view.end(), [this](int p) { return !recordPasses(p); }),
                     m_view.end());
    sortView();
    invalidatePos();
    // A look along the view finds the kept row: the map of every stored row's position is built only when
    // asked for, and a filtered view of a big table is far shorter than the map.
    const auto kept = keepPhys >= 0 ? std::find(m_view.cbegin(), m_view.cend(), keepPhys) : m_view.cend();
    m_cur = kept == m_view.cend() ? -1 : static_cast<int>(kept - m_view.cbegin());
    if (m_cur < 0 && !m_view.isEmpty())
        m_cur = 0;
    m_eof = m_view.isEmpty();
    m_bof = m_eof || keepPhys < 0;
}

// --- searching and aggregates --------------------------------------------------------------------------

namespace {

// The ids of the pooled texts a locate's text key matches, each text judged once as rowMatches judges a
// row's. A case-sensitive TextOrder compare is 0 only for the same units ("Ё" ties with "Е" only in the
// order), so an exact key is looked for unit by unit. A pool may hold a text more than once.
std::vector<quint32> pooledTextsMatching(const TextPool& pool, QStringView key, LocateOptions o) {
    std::vector<quint32> ids;
    const quint32 count = pool.count();
    const size_t len = static_cast<size_t>(key.size());
    if (!o.caseInsensitive && !o.partialKey) {
        for (quint32 id = 0; id < count; ++id) {
            const TextPool::View t = pool.at(id);
            if (t.size() == len && std::memcmp(t.data(), key.utf16(), len * sizeof(char16_t)) == 0)
                ids.push_back(id);
        }
        return ids;
    }
    const Qt::CaseSensitivity cs = o.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (quint32 id = 0; id < count; ++id) {
        const TextPool::View v = pool.at(id);
        const QStringView t(v.data(), static_cast<qsizetype>(v.size()));
        if (o.partialKey ? t.startsWith(key, cs) : TextOrder::compare(t, key, cs) == 0)
            ids.push_back(id);
    }
    return ids;
}

// The first of the view's rows whose text id is a hit. A view of consecutive rows over a dense column
// reads the ids straight along; a Null row there holds id 0, so its flag is read on a hit alone.
template <typename Hit>
int firstRowWithText(const QVector<int>& view, bool viewRun, const TableColumn& col, Hit hit) {
    if (viewRun && col.dense()) {
        const int first = view.first();
        const quint32* ids = col.idData() + first;
        for (int v = 0; v < view.size(); ++v)
            if (hit(ids[v]) && col.packed(first + v))
                return v;
        return -1;
    }
    for (int v = 0; v < view.size(); ++v) {
        const int phys = view[v];
        if (col.packed(phys) && hit(col.idAt(col.rank(phys))))
            return v;
    }
    return -1;
}

} // namespace

int ClientDataSet::findVisible(const QString& keyFields, const QVector<Value>& keyValues,
                               LocateOptions o) const {
    const QStringList names = splitNames(keyFields);
    if (names.size() != keyValues.size())
        throw DataSetError(QStringLiteral("Поиску по полям «%1» нужно значений: %2, а передано: %3")
                               .arg(keyFields)
                               .arg(names.size())
                               .arg(keyValues.size()));
    QVector<int> fields;
    QVector<Value> values;
    for (int i = 0; i < names.size(); ++i) {
        const Field* f = fieldByName(names[i]);
        fields.push_back(f->m_index);
        const Value& k = keyValues[i];
        // Keys are compared in the field's own type: a text id against an Integer field, a date text.
        if (k.isNull())
            values.push_back(k);
        else if (f->m_type == FieldType::String)
            values.push_back(k.kind() == Value::Kind::String ? k : Value(k.toString()));
        else if (k.kind() == Value::Kind::String)
            values.push_back(coerceToField(k, f->m_type));
        else
            values.push_back(k);
    }
    // One integer key, as a record's id: compared where the column keeps it.
    if (fields.size() == 1 && values[0].kind() == Value::Kind::Integer) {
        const TableColumn& col = m_rows.column(fields[0]);
        if (col.kind() == TableColumn::Kind::Integer && !col.hasOdd()) {
            for (int v = 0; v < m_view.size(); ++v)
                if (col.holds(m_view[v], values[0]))
                    return v;
            return -1;
        }
    }
    // One text key over a column of pooled texts alone (Null rows fail a text key): each pooled text is
    // judged once and the rows are scanned by id, unless the pool outnumbers the rows to scan.
    if (fields.size() == 1 && values[0].kind() == Value::Kind::String) {
        const TableColumn& col = m_rows.column(fields[0]);
        if (col.kind() == TableColumn::Kind::String && !col.hasOdd() && !m_view.isEmpty() &&
            col.texts().count() <= static_cast<quint32>(m_view.size())) {
            const std::vector<quint32> hits = pooledTextsMatching(col.texts(), values[0].asString(), o);
            if (hits.empty())
                return -1;
            if (hits.size() == 1)
                return firstRowWithText(m_view, viewIsRun(), col,
                                        [id = hits[0]](quint32 t) { return t == id; });
            std::vector<quint8> isHit(col.texts().count(), 0);
            for (quint32 id : hits)
                isHit[id] = 1;
            return firstRowWithText(m_view, viewIsRun(), col, [&isHit](quint32 t) { return isHit[t] != 0; });
        }
    }
    for (int v = 0; v < m_view.size(); ++v)
        if (rowMatches(m_view[v], fields, values, o))
            return v;
    return -1;
}

bool ClientDataSet::rowMatches(int phys, const QVector<int>& fields, const QVector<Value>& values,
                               LocateOptions o) const {
    const Qt::CaseSensitivity cs = o.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < fields.size(); ++i) {
        const TableColumn& col = m_rows.column(fields[i]);
        const Value& k = values[i];
        // Texts and integers are compared where they lie, without a copy of the cell.
        if (col.packed(phys) && col.kind() == TableColumn::Kind::String && k.kind() == Value::Kind::String) {
            const QStringView t = col.textAt(col.rank(phys));
            if (o.partialKey ? !t.startsWith(k.asString(), cs) : TextOrder::compare(t, k.asString(), cs) != 0)
                return false;
            continue;
        }
        if (col.packed(phys) && col.kind() == TableColumn::Kind::Integer &&
            k.kind() == Value::Kind::Integer) {
            if (col.wordAt(col.rank(phys)) != k.asInt())
                return false;
            continue;
        }
        const Value v = col.value(phys);
        if (k.isNull() || v.isNull()) {
            if (k.isNull() != v.isNull())
                return false;
            continue;
        }
        if (o.partialKey && v.kind() == Value::Kind::String && k.kind() == Value::Kind::String) {
            if (!v.asString().startsWith(k.asString(),
                                         o.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive))
                return false;
            continue;
        }
        if (!Value::sameValue(v, k, o.caseInsensitive))
            return false;
    }
    return true;
}

bool ClientDataSet::locate(const QString& keyFields, const QVector<Value>& keyValues, LocateOptions options) {
    checkActive();
    checkBrowseMode();
    const int v = findVisible(keyFields, keyValues, options);
    if (v < 0)
        return false;
    moveTo(v);
    m_bof = m_eof = false;
    return true;
}

Value ClientDataSet::lookup(const QString& keyFields, const QVector<Value>& keyValues,
                            const QString& resultField) const {
    const QVector<Value> r = lookupValues(keyFields, keyValues, resultField);
    return r.isEmpty() ? Value() : r.first();
}

QVector<Value> ClientDataSet::lookupValues(const QString& keyFields, const QVector<Value>& keyValues,
                                           const QString& resultFields) const {
    if (!active())
        return {};
    QVector<int> result;
    for (const QString& n : splitNames(resultFields))
        result.push_back(fieldByName(n)->m_index);
    const int v = findVisible(keyFields, keyValues, {});
    if (v < 0)
        return {};
    QVector<Value> out;
    for (int f : result)
        out.push_back(valueAt(v, f));
    return out;
}

Value ClientDataSet::aggregate(const QString& expression) const {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(SUM|COUNT|MIN|MAX|AVG)\s*\(\s*(\*|\[[^\]]+\]|[^\s\(\)\[\]]+)\s*\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(expression);
    if (!m.hasMatch())
        throw DataSetError(QStringLiteral("Неверное выражение итога «%1»").arg(expression));
    const QString fn = m.captured(1).toUpper();
    QString name = m.captured(2);
    if (name == QLatin1String("*")) {
        if (fn != QLatin1String("COUNT"))
            throw DataSetError(QStringLiteral("Неверное выражение итога «%1»").arg(expression));
        return Value(static_cast<qint64>(m_view.size()));
    }
    if (name.startsWith(QLatin1Char('[')))
        name = name.mid(1, name.size() - 2);
    const Field* f = fieldByName(name);
    const int fi = f->m_index;
    const FieldType t = f->m_type;
    const bool numeric = f->isNumeric();
    if ((fn == QLatin1String("SUM") || fn == QLatin1String("AVG")) && !numeric)
        throw DataSetError(QStringLiteral("Итог %1 по полю «%2» не вычисляется").arg(fn, f->m_name));

    qint64 count = 0;
    qint64 isum = 0;
    Currency csum;
    double dsum = 0;
    Value best;
    const bool wantMin = fn == QLatin1String("MIN");
    const bool wantMax = fn == QLatin1String("MAX");
    auto addInt = [&](qint64 x) {
        if (__builtin_add_overflow(isum, x, &isum))
            throw DataSetError(QStringLiteral("Сумма поля '%1' вне допустимого диапазона").arg(f->m_name));
    };
    auto add = [&](const Value& x) {
        if (x.isNull())
            return;
        ++count;
        if (wantMin || wantMax) {
            if (best.isNull() || (wantMin ? Value::compare(x, best) < 0 : Value::compare(x, best) > 0))
                best = x;
            return;
        }
        switch (x.kind()) {
        case Value::Kind::Integer:
            addInt(x.asInt());
            break;
        case Value::Kind::Currency:
            csum += x.asCurrency(); // checked: an overflow names the amounts
            break;
        default:
            dsum += x.toDouble();
        }
    };
    // The row being edited counts with its buffer; the others are summed straight from the column.
    const int editing = m_state == DataSetState::Edit || m_state == DataSetState::Insert ? m_cur : -1;
    const TableColumn& col = m_rows.column(fi);
    const TableColumn::Kind kind = col.kind();
    const bool run = viewIsRun();
    const int* rows = m_view.constData();
    const qsizetype visible = m_view.size();
    if (fn == QLatin1String("COUNT") && !col.hasOdd()) {
        // Every stored cell is a packed value or Null: the count is the packed flags', no value is read.
        auto countIn = [&](qsizetype from, qsizetype to) {
            return run ? col.packedInRun(rows[0] + from, to - from) : col.packedAmong(rows + from, to - from);
        };
        if (editing < 0)
            return Value(countIn(0, visible));
        return Value(countIn(0, editing) + (m_buffer[fi].isNull() ? 0 : 1) + countIn(editing + 1, visible));
    }
    const bool packedSum = !wantMin && !wantMax && !col.hasOdd() &&
                           (kind == TableColumn::Kind::Integer || kind == TableColumn::Kind::Currency ||
                            kind == TableColumn::Kind::Float);
    if (packedSum) {
        // The sum goes on in view order across the edited row, as a loop over every value would.
        TableColumn::Total sum;
        auto carry = [&](qsizetype from, qsizetype to) {
            if (run)
                col.addRun(sum, rows[0] + from, to - from);
            else
                col.addTo(sum, rows + from, to - from);
            if (!sum.overflow)
                return;
            // The error a sum of one value after another gives, naming the amounts or the field.
            if (kind == TableColumn::Kind::Currency)
                static_cast<void>(Currency{sum.whole} + Currency{sum.next});
            isum = sum.whole;
            addInt(sum.next);
        };
        if (editing >= 0) {
            carry(0, editing);
            const Value& x = m_buffer[fi];
            if (!x.isNull()) {
                ++sum.count;
                if (kind == TableColumn::Kind::Float) {
                    sum.real += x.toDouble();
                } else {
                    const qint64 w = kind == TableColumn::Kind::Currency ? x.asCurrency().units : x.asInt();
                    if (__builtin_add_overflow(sum.whole, w, &sum.whole))
                        throw DataSetError(
                            QStringLiteral("Сумма поля '%1' вне допустимого диапазона").arg(f->m_name));
                }
            }
            carry(editing + 1, visible);
        } else {
            carry(0, visible);
        }
        count = sum.count;
        if (kind == TableColumn::Kind::Integer)
            isum = sum.whole;
        else if (kind == TableColumn::Kind::Currency)
            csum = Currency{sum.whole};
        else
            dsum = sum.real;
    } else {
        for (int v = 0; v < m_view.size(); ++v)
            add(valueAt(v, fi));
    }
    if (fn == QLatin1String("COUNT"))
        return Value(count);
    if (count == 0)
        return Value();
    if (wantMin || wantMax)
        return best;
    if (fn == QLatin1String("SUM")) {
        if (t == FieldType::Integer || t == FieldType::AutoInc)
            return Value(isum);
        if (t == FieldType::Currency)
            return Value(csum);
        return Value(dsum + static_cast<double>(isum) + csum.toDouble());
    }
    const double total = dsum + static_cast<double>(isum) + csum.toDouble();
    return Value(total / static_cast<double>(count));
}

// --- controls --------------------------------------------------------------------------------------------

void ClientDataSet::disableControls() {
    ++m_disableCount;
}

void ClientDataSet::enableControls() {
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        Q_EMIT dataReset();
        Q_EMIT stateChanged();
        Q_EMIT currentChanged(m_cur);
    }
}

// --- fast access -----------------------------------------------------------------------------------------

Value ClientDataSet::valueAt(int visibleRow, int fieldIndex) const {
    if (visibleRow < 0 || visibleRow >= m_view.size() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return Value();
    if (visibleRow == m_cur && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return m_buffer[fieldIndex];
    return m_rows.column(fieldIndex).value(m_view[visibleRow]);
}

QString ClientDataSet::displayTextAt(int visibleRow, int fieldIndex) const {
    if (fieldIndex < 0 || fieldIndex >= fieldCount())
        return QString();
    const Field* f = field(fieldIndex);
    return f->formatText(valueRef(visibleRow, fieldIndex), f->m_displayFormat);
}

UpdateStatus ClientDataSet::updateStatusAt(int visibleRow) const {
    if (visibleRow < 0 || visibleRow >= m_view.size())
        return UpdateStatus::Unmodified;
    if (visibleRow == m_cur && m_state == DataSetState::Insert)
        return UpdateStatus::Inserted;
    return m_meta[m_view[visibleRow]].status;
}

Bookmark ClientDataSet::bookmarkAt(int visibleRow) const {
    if (visibleRow < 0 || visibleRow >= m_view.size())
        return -1;
    return m_view[visibleRow];
}

void ClientDataSet::setCurrentRow(int visibleRow) {
    checkActive();
    moveTo(visibleRow);
    m_bof = m_eof = m_view.isEmpty();
}

// --- used by Field -----------------------------------------------------------------------------------------

Value ClientDataSet::activeValue(int fieldIndex) const {
    switch (m_state) {
    case DataSetState::Edit:
    case DataSetState::Insert:
        return m_buffer[fieldIndex];
    case DataSetState::CalcFields:
        if (m_calcTarget)
            return (*m_calcTarget)[fieldIndex];
        if (field(fieldIndex)->isCalculated())
            return m_calcValues[fieldIndex];
        return m_rows.value(m_calcPhys, fieldIndex);
    case DataSetState::Filter:
        return m_rows.value(m_tempPhys, fieldIndex);
    case DataSetState::Browse: {
        const int p = curPhys();
        return p < 0 ? Value() : m_rows.value(p, fieldIndex);
    }
    default:
        return Value();
    }
}

void ClientDataSet::setActiveValue(int fieldIndex, const Value& v) {
    Field* f = field(fieldIndex);
    if (m_state == DataSetState::CalcFields) {
        // Every calculated cell of every row read: a value of its field's kind (mostly) is copied in as it
        // is, without a converted copy made first.
        if (f->m_kind == FieldKind::Data)
            throw DataSetError(QStringLiteral("Поле «%1» нельзя изменить").arg(f->m_name));
        Value& cell = (m_calcTarget ? *m_calcTarget : m_calcValues)[fieldIndex];
        if (v.isNull())
            cell = Value();
        else if (v.kind() == valueKindOf(f->m_type))
            cell = v;
        else
            cell = coerceToField(v, f->m_type);
        return;
    }
    const Value value = coerceToField(v, f->m_type);
    switch (m_state) {
    case DataSetState::Edit:
    case DataSetState::Insert:
        break;
    case DataSetState::Inactive:
        throw DataSetError(msg("Cannot perform this operation on a closed dataset"));
    default:
        throw DataSetError(msg("Dataset not in edit or insert mode"));
    }
    // An internally calculated field is kept with its row, so a person may type it while editing.
    if (f->m_readOnly || m_readOnly || f->m_kind == FieldKind::Calculated)
        throw DataSetError(QStringLiteral("Поле «%1» нельзя изменить").arg(f->m_name));
    if (f->m_size > 0 && f->m_type == FieldType::String && value.kind() == Value::Kind::String &&
        value.asString().size() > f->m_size) {
        m_buffer[fieldIndex] = Value(value.asString().left(f->m_size));
    } else {
        if (m_buffer[fieldIndex] == value)
            return;
        m_buffer[fieldIndex] = value;
    }
    if (f->m_kind == FieldKind::Data)
        calcRow(m_buffer);
    if (f->onChange)
        f->onChange(*f);
    // The calculation sees what the change handler made of the typed value.
    if (f->m_kind == FieldKind::InternalCalc)
        calcRow(m_buffer);
    ++m_contentVersion;
    if (m_disableCount == 0)
        Q_EMIT rowChanged(m_cur);
}

Value ClientDataSet::activeOldValue(int fieldIndex) const {
    int p = -1;
    if (m_state == DataSetState::Insert)
        return Value();
    if (m_state == DataSetState::Edit)
        p = m_editPhys;
    else if (m_state == DataSetState::Filter || m_state == DataSetState::CalcFields)
        return activeValue(fieldIndex);
    else
        p = curPhys();
    if (p < 0 || m_meta[p].status == UpdateStatus::Inserted)
        return Value();
    if (const OriginalCells* kept = m_original.find(p))
        if (const Value* v = kept->find(fieldIndex))
            return *v;
    return m_rows.value(p, fieldIndex);
}

void ClientDataSet::calcRow(Row& row) {
    if (!onCalcFields)
        return;
    bool any = false;
    for (const auto& f : m_fields)
        if (f->m_kind == FieldKind::Calculated) {
            row[f->m_index] = Value();
            any = true;
        } else if (f->m_kind == FieldKind::InternalCalc) {
            any = true;
        }
    if (!any)
        return;
    Restore<DataSetState> st(m_state, DataSetState::CalcFields);
    Restore<Row*> target(m_calcTarget, &row);
    onCalcFields(*this);
}

// A stored row's calculated fields into m_calcValues: its data fields are read where they lie, its calculated
// ones gathered and computed. False when the dataset has no calculated field.
bool ClientDataSet::calcValues(int phys) {
    // Called per stored row: the buffer is kept, its values cleared.
    if (m_calcValues.size() != fieldCount())
        m_calcValues = Row(fieldCount());
    // Only calculated fields are read from the buffer; the others are left as they are.
    bool any = false;
    for (const auto& f : m_fields)
        if (f->m_kind == FieldKind::InternalCalc) {
            m_calcValues[f->m_index] = m_rows.value(phys, f->m_index);
            any = true;
        } else if (f->m_kind == FieldKind::Calculated) {
            m_calcValues[f->m_index] = Value();
            any = true;
        }
    if (!any)
        return false;
    Restore<DataSetState> st(m_state, DataSetState::CalcFields);
    Restore<Row*> target(m_calcTarget, static_cast<Row*>(nullptr));
    Restore<int> row(m_calcPhys, phys);
    onCalcFields(*this);
    return true;
}

void ClientDataSet::calcStored(int phys) {
    if (!onCalcFields || !calcValues(phys))
        return;
    for (const auto& f : m_fields)
        if (f->isCalculated())
            m_rows.setValue(phys, f->m_index, m_calcValues[f->m_index]);
}

// Every row's calculated fields, appended to fresh columns that replace the loaded ones at the end: a
// column filled cell by cell in place would move its packed values and their counts once per row.
void ClientDataSet::calcAll() {
    if (!onCalcFields)
        return;
    std::vector<int> calculated;
    for (const auto& f : m_fields)
        if (f->isCalculated())
            calculated.push_back(f->m_index);
    if (calculated.empty())
        return;
    const qsizetype n = m_rows.size();
    std::vector<TableColumn> built(calculated.size());
    std::vector<bool> internal(calculated.size());
    for (size_t i = 0; i < calculated.size(); ++i) {
        const Field& f = *m_fields[static_cast<size_t>(calculated[i])];
        built[i].setKind(TableColumn::kindOf(f.m_type));
        built[i].reserve(n);
        internal[i] = f.m_kind == FieldKind::InternalCalc;
    }
    // As calcValues per row, its fields found once for all rows and the state set once around them.
    if (m_calcValues.size() != fieldCount())
        m_calcValues = Row(fieldCount());
    Restore<DataSetState> st(m_state, DataSetState::CalcFields);
    Restore<Row*> target(m_calcTarget, static_cast<Row*>(nullptr));
    Restore<int> row(m_calcPhys, 0);
    const Row& values = m_calcValues;
    for (qsizetype p = 0; p < n; ++p) {
        Value* cells = m_calcValues.data();
        for (size_t i = 0; i < calculated.size(); ++i)
            cells[calculated[i]] = internal[i] ? m_rows.value(p, calculated[i]) : Value();
        m_calcPhys = static_cast<int>(p);
        onCalcFields(*this);
        for (size_t i = 0; i < calculated.size(); ++i)
            built[i].append(values[calculated[i]]);
    }
    for (size_t i = 0; i < calculated.size(); ++i) {
        built[i].squeeze();
        m_rows.putColumn(calculated[i], std::move(built[i]));
    }
}

void ClientDataSet::setStoredRow(int phys, const Row& row) {
    m_rows.setRow(phys, row);
}

Row ClientDataSet::originalRow(int phys) const {
    Row row = m_rows.row(phys);
    if (const OriginalCells* kept = m_original.find(phys))
        for (qsizetype k = 0; k < kept->fields.size(); ++k) {
            const int f = kept->fields[k];
            if (f >= row.size())
                row.resize(f + 1);
            row[f] = kept->values[k];
        }
    return row;
}

void ClientDataSet::keepChangedCells(int phys, const Row& row) {
    OriginalCells* cells = nullptr;
    for (int i = 0; i < row.size(); ++i) {
        if (m_rows.holds(phys, i, row[i]))
            continue;
        const Value stored = m_rows.value(phys, i);
        if (stored == row[i])
            continue;
        if (!cells)
            cells = &m_original[phys];
        cells->keep(i, stored);
    }
    if (cells && m_meta[phys].status == UpdateStatus::Unmodified)
        m_meta[phys].status = UpdateStatus::Modified;
}

void ClientDataSet::restoreOriginal(int phys, const OriginalCells& cells) {
    for (qsizetype k = 0; k < cells.fields.size(); ++k)
        m_rows.setValue(phys, cells.fields[k], cells.values[k]);
}

// --- files -------------------------------------------------------------------------------------------------

ClientDataSet::RowsMark ClientDataSet::markRows() const {
    checkActive();
    return {m_rows, m_meta, m_original, m_natural};
}

void ClientDataSet::restoreRows(const RowsMark& mark) {
    checkActive();
    cancel();
    const int keep = curPhys();
    m_rows = mark.rows;
    m_meta = mark.meta;
    m_original = mark.original;
    m_natural = mark.natural;
    naturalChanged();
    rebuildView(keep < m_rows.size() ? keep : -1);
    notifyReset();
}

QByteArray ClientDataSet::saveToBytes() const {
    checkActive();
    DataSetFile::Content c;
    QVector<int> idx;
    for (const auto& f : m_fields)
        if (f->m_kind != FieldKind::Calculated) {
            c.fields.push_back(f->def());
            idx.push_back(f->m_index);
        }
    // Stored rows are copied column by column; a deleted row's values come from the change log.
    std::vector<TableColumn> cols(static_cast<size_t>(idx.size()));
    qsizetype n = 0;
    auto add = [&](int p, UpdateStatus s) {
        if (s == UpdateStatus::Deleted) {
            const Row original = originalRow(p);
            for (int i = 0; i < idx.size(); ++i)
                cols[static_cast<size_t>(i)].append(original.value(idx[i]));
        } else {
            for (int i = 0; i < idx.size(); ++i)
                cols[static_cast<size_t>(i)].appendFrom(m_rows.column(idx[i]), p);
        }
        c.status.push_back(static_cast<quint8>(s));
        c.originals.push_back(s == UpdateStatus::Modified ? pick(originalRow(p), idx, false) : Row());
        ++n;
    };
    // Physical order keeps the change log's order; the arrival order goes alongside.
    QVector<int> fileRow(m_rows.size(), -1);
    for (int p = 0; p < m_meta.size(); ++p) {
        const UpdateStatus s = m_meta[p].status;
        if (s == UpdateStatus::Deleted) {
            add(p, s);
        } else if (!m_meta[p].dead && !(m_state == DataSetState::Insert && p == m_editPhys)) {
            fileRow[p] = static_cast<int>(n);
            add(p, s);
        }
    }
    c.rows = RowTable::ofColumns(std::move(cols), n);
    for (int p : m_natural)
        if (fileRow[p] >= 0)
            c.order.push_back(static_cast<quint32>(fileRow[p]));
    c.indexes = m_indexDefs;
    c.indexName = m_indexName;
    return DataSetFile::write(c);
}

void ClientDataSet::loadFromBytes(const QByteArray& bytes) {
    DataSetFile::Content c = DataSetFile::read(bytes);
    const bool wasActive = active();
    if (wasActive)
        close();
    call(beforeOpen, *this);
    DataPacket packet;
    packet.fields = c.fields;
    packet.rows = std::move(c.rows);
    loadPacket(std::move(packet));
    // Field positions may differ from the file's when fields are declared.
    QVector<int> map;
    for (const auto& f : m_fields) {
        int src = -1;
        for (int j = 0; j < c.fields.size(); ++j)
            if (c.fields[j].name.compare(f->m_name, Qt::CaseInsensitive) == 0)
                src = j;
        map.push_back(src);
    }
    auto remap = [&](const Row& src) {
        Row row(fieldCount());
        for (int i = 0; i < map.size(); ++i)
            if (map[i] >= 0)
                row[i] = coerceToField(src[map[i]], m_fields[static_cast<size_t>(i)]->m_type);
        return row;
    };
    for (int p = 0; p < m_rows.size(); ++p) {
        const auto s = static_cast<UpdateStatus>(c.status[p]);
        m_meta[p].status = s;
        if (s == UpdateStatus::Modified) {
            // The file holds the row as read; the table, as it is now.
            const Row read = remap(c.originals[p]);
            OriginalCells& cells = m_original[p];
            for (int i = 0; i < map.size(); ++i)
                if (map[i] >= 0 && !(m_rows.value(p, i) == read[i]))
                    cells.keep(i, read[i]);
        }
        if (s == UpdateStatus::Deleted) {
            m_original.insert(p, OriginalCells());
            m_meta[p].dead = true;
        }
    }
    m_natural.clear();
    for (quint32 p : c.order)
        m_natural.push_back(static_cast<int>(p));
    naturalChanged();
    m_indexDefs = c.indexes;
    m_indexName = findIndex(c.indexName) ? c.indexName : QString();
    m_indexFieldNames.clear();
    setState(DataSetState::Browse);
    rebuildView(-1);
    notifyReset();
    call(afterOpen, *this);
}

void ClientDataSet::saveToFile(const QString& path) const {
    const QByteArray bytes = saveToBytes();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DataSetError(
            QStringLiteral("Не удалось создать файл «%1»: %2").arg(path, fileErrorText(f, true)));
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw DataSetError(
            QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, fileErrorText(f, true)));
}

void ClientDataSet::loadFromFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataSetError(
            QStringLiteral("Не удалось открыть файл «%1»: %2").arg(path, fileErrorText(f, false)));
    const QByteArray bytes = f.readAll();
    try {
        loadFromBytes(bytes);
    } catch (const DataSetError& e) {
        throw DataSetError(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(path, e.message()));
    }
}

} // namespace ravel

#include "moc_ClientDataSet.cpp"
