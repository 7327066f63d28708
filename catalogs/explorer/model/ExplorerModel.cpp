/*
 * Keeps the explorer's tree as a flat vector of nodes and decides which page a chosen node shows
 * and whether its list has to be read. build fills the tree and stores the preselection; choose
 * then picks a node, checks the user's rights and describes the page to show. The caller reports a
 * finished read through listRead, which lets a later choose for the same business skip the
 * reading. For a preselected object, locatePreselection gets its kind and business, and kindNode
 * finds the node for such a pair.
 */
#include "catalogs/explorer/model/ExplorerModel.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "platform/net/ServerConnection.h"

using ravel::Value;

namespace {

// Kind nodes in the order the tree shows them, with the mask bits that ask for them.
struct KindNode {
    quint8 kind;
    // One matching bit is enough: a mask with only the Representative bit still brings in the
    // Counterparty node.
    ObjKinds bits;
};
constexpr KindNode KindOrder[] = {
    {objkind::Account, objkind::bit(objkind::Account)},
    {objkind::Warehouse, objkind::bit(objkind::Warehouse)},
    {objkind::Manufacture, objkind::bit(objkind::Manufacture)},
    {objkind::Counterparty, objkind::bit(objkind::Counterparty) | objkind::bit(objkind::Representative)},
    {objkind::RepresentativeList, objkind::bit(objkind::RepresentativeList)},
    {objkind::Ware, objkind::bit(objkind::Ware)},
};

// The function rights that open a kind node, asked in this order.
QList<int> viewRights(quint8 kind) {
    // mayView needs just one of the listed rights. A kind missing here gets an empty list and is
    // refused; the business node is let through before this is asked.
    switch (kind) {
    case objkind::Account:
        return {2, 6};
    case objkind::Warehouse:
        return {1, 6, 25};
    case objkind::Manufacture:
        return {1, 25};
    case objkind::Counterparty:
    case objkind::RepresentativeList:
        return {ravel::func::WareOps, ravel::func::FinanceOps, ravel::func::Counterparties,
                ravel::func::Reservation};
    case objkind::Ware:
        return {ravel::func::WareOps, ravel::func::Reservation};
    default:
        return {};
    }
}

// Reduces a business to the number kept in m_tags. Null and non-numeric values become -1, which
// differs from TagNever, so a page that was never read is still read for a Null business.
int businessTag(const Value& bsn) {
    return bsn.isNull() || !bsn.isNumeric() ? -1 : static_cast<int>(bsn.toInt());
}

// Values that are not numbers never match, not even each other.
bool sameBusiness(const Value& a, const Value& b) {
    return a.isNumeric() && b.isNumeric() && a.toInt() == b.toInt();
}

bool isMinusOne(const Value& v) {
    return v.isNumeric() && v.toInt() == -1;
}

} // namespace

ExplorerModel::~ExplorerModel() {
    clearBusinesses();
}

// The list holds owned raw pointers; it is emptied right after the deletion so that none of them
// dangle.
void ExplorerModel::clearBusinesses() {
    qDeleteAll(m_bsnList);
    m_bsnList.clear();
}

// Drops the nodes and the chosen index but keeps the current page and the read tags, so a list
// already read for a business need not be read again after a rebuild.
void ExplorerModel::build(const TSelectedObj& preselection, const Value& bsn, const Value& disabled,
                          ObjKinds mask, const Value& func) {
    m_nodes.clear();
    m_current = -1;
    m_bsn = bsn;
    m_disabled = disabled;
    m_mask = mask;
    // Must come before any kind node is added, because addKindNodes, selectedKind and
    // isObjectSelected all work from the reduced mask.
    ApplyHideMask(m_mask);
    m_preselection = preselection;
    if (!(bsn.isNumeric() && bsn.toInt() == AllUserBusinesses)) {
        // A list left from an earlier build would let its single business stand for this one.
        clearBusinesses();
        addKindNodes(-1, bsn);
        return;
    }
    m_session.LoadBusinesses(m_bsnList, m_session.id_User, func);
    // A single business gets no node of its own: its kind nodes stand at the root, and kindNode
    // relies on this same size test to search them there.
    if (m_bsnList.size() == 1) {
        addKindNodes(-1, m_bsnList.first()->id);
        return;
    }
    for (const TBsnObj* b : m_bsnList) {
        Node node{TEObj(1, b->id), -1};
        node.obj.Text = TxtBusinessNode + b->name;
        m_nodes.append(node);
        // The parent index is taken just after the business node was appended. With two businesses
        // and two kinds, the businesses are nodes 0 and 3, nodes 1 and 2 have parent 0, and nodes
        // 4 and 5 have parent 3.
        addKindNodes(int(m_nodes.size()) - 1, b->id);
    }
}

void ExplorerModel::addKindNodes(int parent, const Value& bsn) {
    for (const KindNode& k : KindOrder) {
        if (m_mask & k.bits)
            m_nodes.append(Node{TEObj(k.kind, bsn), parent});
    }
}

// Points into m_nodes, so the result must not be kept across a build.
const TEObj* ExplorerModel::currentObj() const {
    return m_current >= 0 && m_current < m_nodes.size() ? &m_nodes[m_current].obj : nullptr;
}

bool ExplorerModel::mayView(quint8 kind, const Value& bsn) const {
    if (kind == objkind::Business)
        return true;
    for (int func : viewRights(kind)) {
        if (m_session.HasRight(func, bsn))
            return true;
    }
    return false;
}

// Counterparties and representatives share a page, so listShown cannot tell them apart;
// selectedKind does that from the mask and the caller's flag.
ExplorerModel::Page ExplorerModel::pageOfKind(quint8 kind) {
    switch (kind) {
    case objkind::Business:
        return Page::Business;
    case objkind::Account:
        return Page::Accounts;
    case objkind::Warehouse:
        return Page::Warehouses;
    case objkind::Manufacture:
        return Page::Manufactures;
    case objkind::Counterparty:
    case objkind::Representative:
        return Page::Counterparties;
    case objkind::Ware:
        return Page::Wares;
    case objkind::RepresentativeList:
        return Page::Representatives;
    default:
        return Page::Empty;
    }
}

ExplorerModel::NodeView ExplorerModel::choose(int node) {
    m_current = node >= 0 && node < m_nodes.size() ? node : -1;
    NodeView view;
    const TEObj* obj = currentObj();
    // An index outside the tree counts as no choice: the page stays, no list is read and the
    // business is -1.
    if (!obj) {
        view.page = m_page;
        view.business = Value(-1);
        return view;
    }
    view.business = obj->ID;
    if (!mayView(obj->Kind, obj->ID)) {
        // No read is requested and no tag changes here, so the refused page keeps the record of
        // its last read.
        m_page = Page::NoRights;
        view.page = m_page;
        return view;
    }
    const Value& pre = m_preselection.ID;
    // The preselected id goes to the node of its own kind, and a representative also to the
    // counterparty node, which is where it is listed.
    if (!pre.isUnassigned() && !pre.isNull() &&
        (obj->Kind == m_preselection.ObjType ||
         (m_preselection.ObjType == objkind::Representative && obj->Kind == objkind::Counterparty)))
        view.preselected = pre;
    const Page page = pageOfKind(obj->Kind);
    // A kind without a page leaves the previous page in place.
    if (page != Page::Empty)
        m_page = page;
    view.page = m_page;
    // The representatives list follows the tree's business on every visit; the others only on a change.
    view.readList = page == Page::Representatives || pageTag(page) != businessTag(obj->ID);
    // An id of -1 names no particular representative, so the list then opens in its usual way.
    view.byRepresentative = m_preselection.ObjType == objkind::Representative && !view.preselected.isNull() &&
                            !isMinusOne(view.preselected);
    return view;
}

// To be called after the page's list was read. Once Accounts is recorded for business 12, choosing
// it for 12 again asks for no read, while 15 does. The no-rights page has no list, so nothing is
// recorded for it.
void ExplorerModel::listRead(const NodeView& view) {
    if (view.page == Page::NoRights)
        return;
    m_tags[static_cast<size_t>(view.page)] = businessTag(view.business);
}

int ExplorerModel::kindNode(const Value& bsn, quint8 kind) const {
    // In these trees the kind nodes stand at the root without a business node, so a missing kind
    // has nothing to fall back on and gives -1.
    if ((m_bsnList.size() == 1 && sameBusiness(m_bsnList.first()->id, bsn)) || sameBusiness(m_bsn, bsn)) {
        for (int i = 0; i < m_nodes.size(); ++i) {
            if (m_nodes[i].obj.Kind == kind)
                return i;
        }
        return -1;
    }
    for (int i = 0; i < m_nodes.size(); ++i) {
        const Node& node = m_nodes[i];
        if (node.parent != -1 || node.obj.Kind != objkind::Business || !sameBusiness(node.obj.ID, bsn))
            continue;
        // The children of a business directly follow it, so the scan can stop at the first node
        // with another parent.
        for (int c = i + 1; c < m_nodes.size() && m_nodes[c].parent == i; ++c) {
            if (m_nodes[c].obj.Kind == kind)
                return c;
        }
        return i;
    }
    return -1;
}

// A returned kind of 0 means no node could be determined. The calls pass their answers back
// through args, which is why empty values are placed there beforehand.
ExplorerModel::Preselection ExplorerModel::locatePreselection() {
    const Value id = m_preselection.ID;
    Preselection found;
    switch (m_preselection.ObjType) {
    case objkind::None:
        m_page = Page::Empty;
        break;
    case objkind::Account:
    case objkind::Warehouse:
    case objkind::Manufacture: {
        // Indexed by the distance from Account, so the second entry serves Warehouse. This relies
        // on the three kinds having consecutive values in this order.
        static constexpr QLatin1StringView methods[] = {ravel::names::method::UNSel_AccBsn,
                                                        ravel::names::method::UNSel_WHBsn,
                                                        ravel::names::method::UNSel_ManufBsn};
        const quint8 kind = m_preselection.ObjType;
        QVector<Value> args{id, Value(), Value()};
        if (m_session.rsCA->call(methods[kind - objkind::Account], args).toInt() != 1)
            break;
        found.kind = kind;
        found.business = args[1];
        break;
    }
    case objkind::Counterparty: {
        // An id of -1 names no particular counterparty, so the server is not asked and the
        // business the tree was built for is used.
        Value bsn = m_bsn;
        if (!isMinusOne(id)) {
            QVector<Value> args{id, Value(false), Value()};
            bsn = m_session.rsCA->call(ravel::names::method::UNSel_CABsn, args);
            found.group = args[2];
        }
        if (bsn.isNull() || isMinusOne(bsn))
            break;
        found.kind = objkind::Counterparty;
        found.business = bsn;
        break;
    }
    case objkind::Representative:
    case objkind::RepresentativeList: {
        QVector<Value> args{id, Value(false), Value(), Value()};
        // No status is checked here: the kind is set whatever business comes back, so the caller
        // may receive a Null business.
        found.business = m_session.rsCA->call(ravel::names::method::UNSel_ReprBsn, args);
        found.kind = m_preselection.ObjType == objkind::Representative ? objkind::Counterparty
                                                                       : objkind::RepresentativeList;
        break;
    }
    case objkind::Ware: {
        QVector<Value> args{id};
        found.business = m_session.rsCA->call(ravel::names::method::UNSel_PL_GoodsInf, args);
        found.kind = objkind::Ware;
        break;
    }
    default:
        break;
    }
    return found;
}

// The counterparty node can stand for two kinds. It counts as Representative only when the mask
// asks for that kind and the caller says the representatives are on show.
quint8 ExplorerModel::selectedKind(bool representativesShown) const {
    const TEObj* obj = currentObj();
    if (!obj)
        return objkind::None;
    if (obj->Kind == objkind::Counterparty && (m_mask & objkind::bit(objkind::Representative)) &&
        representativesShown)
        return objkind::Representative;
    return obj->Kind;
}

// Kinds up to Business have no object list. For the others the current page is compared, so after
// a refused choice the answer is false.
bool ExplorerModel::listShown(quint8 kind) const {
    return kind > objkind::Business && m_page == pageOfKind(kind);
}

// None is ruled out before its bit is looked up in the mask.
bool ExplorerModel::isObjectSelected(quint8 kind, const Value& id) const {
    return kind != objkind::None && (m_mask & objkind::bit(kind)) && !id.isNull();
}

Value ExplorerModel::selectedBusiness() const {
    const TEObj* obj = currentObj();
    return obj ? obj->ID : Value(-1);
}

QString ExplorerModel::selectedBusinessName() const {
    QString name;
    m_session.GetBsnName(selectedBusiness(), name);
    return name;
}

bool ExplorerModel::reloadBusinessName() {
    const TEObj* obj = currentObj();
    if (!obj || obj->Kind != objkind::Business)
        return false;
    QVector<Value> args{obj->ID, Value()};
    // Any answer but 1 leaves the old caption untouched. On success the name is in args[1], and
    // m_current is a valid index because currentObj returned a node.
    if (m_session.rsCA->call(ravel::names::method::BsnByID, args).toInt() != 1)
        return false;
    m_nodes[m_current].obj.Text = TxtBusinessNode + args[1].toString();
    return true;
}

// Nothing selected gives kind None with a Null id, which locatePreselection turns into the empty
// page.
TSelectedObj ExplorerModel::refreshPreselection(bool selected, quint8 kind, const Value& id) {
    TSelectedObj pre;
    pre.ObjType = objkind::None;
    pre.ID = Value();
    if (selected) {
        pre.ObjType = kind;
        pre.ID = id;
    }
    return pre;
}
