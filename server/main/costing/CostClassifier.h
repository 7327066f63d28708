#pragma once

#include "platform/data/Value.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <functional>

namespace ravel::server {

class Database;

/// The cost categories of one report variant in tree order, and the rule that puts the costing business's
/// operations into them: the first category that matches, a category's subcategories tried before it.
class CostClassifier {
public:
    /// What an operation belongs to besides a category.
    static constexpr int NoCategory = -1;
    static constexpr int RateDifference = -2;

    struct Category {
        qint64 id = 0;
        qint64 parent = 0; // 0: on the top level
        int parentIndex = -1;
        int depth = 0;
        QVector<int> children;
        Row settings; // as "dsCCP" sends them, in CategoryFields order
    };
    /// The columns read into Category::settings.
    static const QStringList& settingFields();

    /// One operation of the period: its rows of op_ArcLine summed.
    struct Operation {
        qint64 id = 0;
        int kind = 0;
        bool incoming = false;
        qint64 counterparty = 0;
        qint64 account = 0;
        qint64 formal = 0;
        qint64 functional = 0;
        qint64 date = 0;
        double sum = 0; // OperSumCalced, business currency
        QString comment;
        QString label; // with labels only: the counterparty's, else the account's name, and the comment
    };

    CostClassifier(Database& db, qint64 report);

    /// In display order: depth first, siblings by OrdNum (Null last), Name, id.
    const QVector<Category>& categories() const { return m_categories; }
    int indexOf(qint64 category) const { return m_index.value(category, -1); }
    /// The category and every category below it.
    QVector<int> branch(int index) const;

    /// Streams the operations of [from, to] in date order with the index of their category (or NoCategory,
    /// RateDifference).
    void classify(qint64 from, qint64 to, bool labels,
                  const std::function<void(const Operation&, int category)>& take);
    /// The index of the operation's category, NoCategory when none matches.
    int categoryOf(const Operation& op);

private:
    struct Condition {
        int priority = 0; // smaller wins: the post-order position of its category
        int category = -1;
        bool never = false; // a number that does not read: matches nothing
        qint64 kind = 0;
        bool hasKind = false;
        qint64 counterparty = 0;
        qint64 account = 0;
        qint64 formal = 0;
        qint64 functional = 0;
        QString text;     // folded
        int pattern = -1; // the text's index among the distinct texts
    };
    void readCategories(qint64 report);
    void addConditions(qint64 report);
    void place(Condition c);
    void buildTexts();
    /// The symbol of a comment's code unit as upper case, 0 for one no text holds, SpecialCase for one
    /// whose upper case is not one code unit.
    int symbolOf(char16_t c);
    /// Lists in m_found every distinct text the comment holds.
    void matchTexts(const QString& comment);
    template <typename Symbol> bool runTexts(const QString& text, Symbol symbol);
    int step(int state, int symbol) const;
    bool holds(const Condition& c, const Operation& op) const;
    void tryList(const QVector<int>& list, const Operation& op, int& best) const;

    Database& m_db;
    QVector<Category> m_categories;
    QHash<qint64, int> m_index;
    QVector<int> m_priorityOf; // by category index
    QVector<int> m_postOrder;  // category indexes by priority
    QVector<Condition> m_conditions;
    // Each condition is kept under the one key an operation must have for it to hold, in priority order.
    QHash<qint64, QVector<int>> m_byCounterparty;
    QHash<qint64, QVector<int>> m_byAccount;
    QHash<qint64, QVector<int>> m_byFormal;
    QHash<qint64, QVector<int>> m_byFunctional;
    QHash<qint64, QVector<int>> m_byKind;
    QVector<int> m_rest; // conditions of "<>" alone
    QHash<QString, int> m_patternOf;
    QVector<QVector<int>> m_byPattern; // by distinct text: the conditions kept under it

    // The automaton (Aho-Corasick) that finds every distinct text in one pass over a comment. Its states
    // are the texts' prefixes, 0 the empty one; its symbols the code units the texts hold, from 1.
    QHash<char16_t, int> m_symbols;
    QVector<int> m_symbolOf;          // by code unit, filled as comments show them
    QVector<int> m_rootNext;          // by symbol
    QVector<int> m_edgeStart;         // by state: where its edges start in m_edges (sorted by symbol)
    QVector<QPair<int, int>> m_edges; // symbol, state
    QVector<int> m_fail;              // by state: the longest proper suffix that is a state
    QVector<int> m_outStart;          // by state: where the texts ending there start in m_outs
    QVector<int> m_outs;
    QVector<quint32> m_seen; // by text: the serial of the last comment holding it
    quint32 m_serial = 0;
    QVector<int> m_found; // the texts the current comment holds
};

} // namespace ravel::server
