#pragma once

#include "catalogs/explorer/model/TEObj.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/OptionFlags.h"
#include "core/model/TSelectedObj.h"

#include <QList>
#include <QVector>
#include <array>

/// The explorer without its window: the tree of the user's businesses and object kinds, the chosen node,
/// the page it shows and whether that page's list is read again, the rights that open a kind, and the
/// server's answers that find the node of a preselected object. Server calls go to the session's main
/// connection. TfEForm lays it out, owns the list frames and forwards.
class ExplorerModel {
public:
    enum class Page {
        Empty,
        Business, // the children of a business node
        Accounts,
        Warehouses,
        Manufactures,
        Counterparties,
        Wares,
        Representatives,
        NoRights,
    };

    /// A node of the tree in the order the tree shows them, a parent before its children.
    struct Node {
        TEObj obj;
        int parent = -1; // -1 at the root
    };

    /// What the choice of a node asks of the window.
    struct NodeView {
        Page page = Page::Empty;
        ravel::Value business;
        /// The page's list was last read for another business or never, or is read on every choice.
        bool readList = false;
        /// The preselected object the list opens on; Null for none.
        ravel::Value preselected;
        /// The counterparty list opens on the preselected representative.
        bool byRepresentative = false;
    };

    /// Where a preselected object lives: the kind node to choose (0: none) in its business, and for a
    /// counterparty its group.
    struct Preselection {
        quint8 kind = 0;
        ravel::Value business;
        ravel::Value group;
    };

    explicit ExplorerModel(DataModule& session) : m_session(session) {}
    ~ExplorerModel();
    ExplorerModel(const ExplorerModel&) = delete;
    ExplorerModel& operator=(const ExplorerModel&) = delete;

    /// Builds the tree for a business, or for AllUserBusinesses: every business where the user holds func
    /// (Null: any), one node each with its kind nodes, or the kind nodes alone when there is one business.
    /// The kinds the settings hide are left out of the mask. No node is chosen afterwards.
    void build(const TSelectedObj& preselection, const ravel::Value& bsn, const ravel::Value& disabled,
               ObjKinds mask, const ravel::Value& func);
    /// The warehouse whose stock the ware list shows; kept over rebuilds.
    void setWareHouse(const ravel::Value& warehouse) { m_wareHouse = warehouse; }

    const QVector<Node>& nodes() const { return m_nodes; }
    ObjKinds mask() const { return m_mask; }
    const ravel::Value& business() const { return m_bsn; }
    const ravel::Value& disabled() const { return m_disabled; }
    const ravel::Value& wareHouse() const { return m_wareHouse; }
    const TSelectedObj& preselection() const { return m_preselection; }

    /// Chooses a node (-1: none, the page stays) and answers what the window shows.
    NodeView choose(int node);
    /// The window read the page's list for the view's business: choosing that business again keeps it.
    void listRead(const NodeView& view);
    int current() const { return m_current; }
    const TEObj* currentObj() const;
    Page page() const { return m_page; }
    /// The business a page's list was last read for: TagNever never, -1 a Null business.
    int pageTag(Page page) const { return m_tags[static_cast<size_t>(page)]; }
    static constexpr int TagNever = -26;

    /// Whether the user holds one of the rights that open the kind's node in the business.
    bool mayView(quint8 kind, const ravel::Value& bsn) const;
    static Page pageOfKind(quint8 kind);
    /// The node that shows a kind of a business, the business's own node when it lacks the kind; -1 when
    /// the tree has neither.
    int kindNode(const ravel::Value& bsn, quint8 kind) const;
    /// Asks the server where the preselected object lives; a preselection of no kind shows the empty page.
    Preselection locatePreselection();

    /// The kind of the chosen node; 7 on the counterparty node while its representatives are shown and the
    /// mask asks for them.
    quint8 selectedKind(bool representativesShown) const;
    /// The kind's list is on show: an object of a kind whose page is hidden by the no-rights page is never
    /// handed out.
    bool listShown(quint8 kind) const;
    /// An object of a kind the mask asks for is chosen.
    bool isObjectSelected(quint8 kind, const ravel::Value& id) const;
    /// The chosen node's business, -1 when none.
    ravel::Value selectedBusiness() const;
    QString selectedBusinessName() const;
    /// Reads the chosen business node's caption again after its editor saved; false (the caption as it
    /// was) when the server names no business.
    bool reloadBusinessName();
    /// What a refresh opens on: the chosen object when there is one, else nothing.
    static TSelectedObj refreshPreselection(bool selected, quint8 kind, const ravel::Value& id);

private:
    void addKindNodes(int parent, const ravel::Value& bsn);
    void clearBusinesses();

    DataModule& m_session;
    QVector<Node> m_nodes;
    QList<TBsnObj*> m_bsnList; // owned
    int m_current = -1;
    Page m_page = Page::Empty;
    std::array<int, 9> m_tags = {TagNever, TagNever, TagNever, TagNever, TagNever,
                                 TagNever, TagNever, TagNever, TagNever};
    ravel::Value m_bsn;
    ravel::Value m_disabled;
    ObjKinds m_mask = 0;
    TSelectedObj m_preselection;
    ravel::Value m_wareHouse;
};

inline const QString TxtBusinessNode = QStringLiteral("Бизнес: ");
/// Every business of the user.
constexpr int AllUserBusinesses = ravel::names::id::AllBusinesses;
