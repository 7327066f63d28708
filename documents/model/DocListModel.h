#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/data/Value.h"

#include <QDate>
#include <QString>
#include <QVector>

class DataModule;

/// An entry of the document list's kinds: the list's "Type" (0 for every kind), its text and the flag of
/// "dsDocByOper" that chooses it.
struct DocListKind {
    int type;
    QString entry;
    QString flag;
};

/// A document of the list by its "Type" and "ID".
struct DocListKey {
    int type = 0;
    qint64 id = -1;
    bool operator==(const DocListKey&) const = default;
};

/// What deleting marked documents left behind: the documents still there (refused) and the text that says
/// which were not deleted and why; empty when every one went.
struct DocListDeletion {
    QVector<DocListKey> kept;
    QString report;
};

/// The documents of one operation, or of a business over whole days, of one kind or of all; the text filter
/// on number and organisation; deleting through "DocDel" with each answer read.
class DocListModel {
public:
    explicit DocListModel(DataModule& session);

    /// The entries in the order the list box shows them, "Все документы" last.
    static const QVector<DocListKind>& kinds();
    static int allKindsIndex() { return static_cast<int>(kinds().size()) - 1; }
    /// The entry of a "Type"; empty for an unknown one.
    static QString kindName(int type);

    /// A Null or negative business lists the operation's documents whatever their dates; 0 or more lists
    /// that business's documents over the days given to load().
    void setParams(const ravel::Value& oper, const ravel::Value& business);
    bool periodShown() const;
    const ravel::Value& operation() const { return m_oper; }
    const ravel::Value& business() const { return m_business; }
    void setBusiness(const ravel::Value& business) { m_business = business; }

    /// Reopens the list for the entry of kinds() and the days from..to, the last one to its very end.
    void load(int kindIndex, const QDate& from, const QDate& to);
    /// load(), then back to the row of the same "ID;Type".
    void reload(int kindIndex, const QDate& from, const QDate& to);
    /// reload() as last time.
    void refresh() { reload(m_kind, m_from, m_to); }

    /// Keeps the rows whose number or, failing that, organisation holds the trimmed text, in any case;
    /// blanks keep every row.
    void setTextFilter(const QString& text);

    ravel::ClientDataSet& rows() { return cdsDocByOper; }
    int count() const;
    QString countText() const;
    /// The current row's key; type 0 without rows.
    DocListKey current() const;
    DocListKey keyAt(int visibleRow) const;
    /// The visible row of a key, -1 when it is not shown.
    int rowOf(const DocListKey& key) const;

    /// "Удалить документ?" for the current row, "Удалить <n> документов?" for marked rows.
    static QString deleteQuestion(int marked);
    /// Deletes the current row (marked empty) or every marked row, one "DocDel" each, reads every answer
    /// and refreshes, also after an error.
    DocListDeletion deleteDocs(const QVector<int>& marked);

private:
    QString labelAt(int visibleRow) const;

    DataModule& m_session;
    ravel::ClientDataSet cdsDocByOper;
    ravel::Value m_oper;
    ravel::Value m_business;
    int m_kind = -1;
    QDate m_from;
    QDate m_to;
};

namespace DocListTexts {
inline const QString Caption = QStringLiteral("Документы");
inline const QString AllDocuments = QStringLiteral("Все документы");
inline const QString CountPrefix = QStringLiteral("Всего документов: ");
inline const QString FilterLabel = QStringLiteral("Номер/Организация:");
inline const QString ActEdit = QStringLiteral("Редактировать");
inline const QString ActDel = QStringLiteral("Удалить");
inline const QString ActRefresh = QStringLiteral("Обновить");
inline const QString ActSelectAll = QStringLiteral("Выделить все");
inline const QString ActPrintDoc = QStringLiteral("Распечатать документ");
inline const QString DeleteOne = QStringLiteral("Удалить документ?");
inline const QString OpenError = QStringLiteral("Ошибка при открытии списка документов ");
inline const QString CapNotDeleted = QStringLiteral("Документы не удалены");
inline const QString TxtNotDeleted = QStringLiteral("Не удалены документы:");
inline const QString ReasonGone = QStringLiteral("документ уже удален");
inline const QString ReasonRefused = QStringLiteral("нет прав на удаление");
} // namespace DocListTexts
