#pragma once

#include "filter/model/UFResultTree.h"
#include "filter/model/UFSavedFilter.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Value.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

namespace ravel {
class ServerConnection;
}

/// The texts of the universal filter window, each spelt once.
namespace ufformtext {
inline const QString NewCaption = QStringLiteral("Создание фильтра");
inline const QString NoBusiness = QStringLiteral("Не выбран бизнес");
inline const QString ChooseBusiness = QStringLiteral("Выберите бизнес");
inline const QString DeleteConditions = QStringLiteral("Удалить условия?");
inline const QString DeleteCaption = QStringLiteral("Подтвердите удаление");
inline const QString DeleteParam = QStringLiteral("Удалить параметр \"%1\"?");
inline const QString GroupTwice =
    QStringLiteral("Этот параметр уже выбран. Нельзя выбрать один и тот же параметр дважды");
inline const QString GroupTwiceCaption = QStringLiteral("Этот параметр уже выбран");
inline const QString SaveAsk = QStringLiteral("Сохранить фильтр?");
inline const QString SaveAskCaption = QStringLiteral("Данные не были сохранены");
inline const QString Building = QStringLiteral("Формирование запроса");
inline const QString Fetching = QStringLiteral("Получение данных");
inline const QString Formatting = QStringLiteral("Форматирование данных");
inline const QString FileFilter = QStringLiteral("Фильтр (*.fds);;Все файлы (*)");
} // namespace ufformtext

/// The universal filter window without its widgets: the filter's state (UFFilterState), the task the
/// conditions dialog edits, the grouping and aggregate rows as the window's grids show them, the searches
/// on the filter server and the save. Every change the user makes goes through here so that `Modified`
/// follows it; the window asks the dialogs and shows what this answers.
class UFFormModel {
public:
    /// "Новый" adds a set only while fewer exist; "Копировать" is not bounded.
    static constexpr int MaxNewSets = 10;

    /// What the conditions dialog is editing.
    enum class SetEdit { New, Copy, Properties };

    UFFormModel(ravel::ServerConnection& connection, int univ, qint64 userId,
                UFFilterState::UniverseLoader universe = {}, UFFilterState::NamesLoader names = {});
    ~UFFormModel();
    UFFormModel(const UFFormModel&) = delete;
    UFFormModel& operator=(const UFFormModel&) = delete;

    UFFilterState& filter() { return m_filter; }
    const UFFilterState& filter() const { return m_filter; }
    ravel::ServerConnection& connection() const { return m_connection; }
    int univ() const { return m_filter.UnivID; }
    qint64 userId() const { return m_user; }

    /// Reads the saved filter (-1: a new one); with copy the next save makes a new filter. A filter that
    /// cannot be read throws ravel::Error "Ошибка при чтении фильтра " and the reason.
    void Open(qint64 filterId, bool copy);
    /// The window's caption: "Создание фильтра" for a new filter, else the name read.
    const QString& Caption() const { return m_caption; }

    // --- business
    qint64 Business() const { return m_filter.BusinessID; }
    bool HasBusiness() const { return m_filter.BusinessID > 0; }
    /// Names every task's extra data for the business when it is another one; true when it changed.
    bool SetBusiness(qint64 business);

    // --- general conditions
    /// The edit task holding a copy of the general conditions, for the conditions dialog.
    TTaskMasterClass& BeginGeneral();
    /// The dialog's OK: the general conditions become the edited ones.
    void AcceptGeneral();
    void ClearGeneral();
    const QString& GeneralText() const { return m_generalText; }
    bool HasGeneral() const { return m_filter.General->FilterCount() > 0; }

    // --- additional sets
    int SetCount() const { return static_cast<int>(m_filter.Sets.size()); }
    const QStringList& SetTexts() const { return m_setTexts; }
    bool CanAddSet() const { return SetCount() < MaxNewSets; }
    /// The edit task for "Новый" (no conditions), "Копировать" or "Свойства" of the set at row.
    TTaskMasterClass& BeginSet(SetEdit kind, int row);
    /// The dialog's OK: a new set is appended, or the set edited takes the conditions.
    void AcceptSet();
    /// The dialog's cancel: a set being made is dropped.
    void CancelSet();
    void DeleteSet(int row);

    // --- grouping rows (cdsGrp) and aggregates (cdsAggs, function names from mtAggDic)
    ravel::ClientDataSet& Groups() { return cdsGrp; }
    ravel::ClientDataSet& Aggs() { return cdsAggs; }
    ravel::ClientDataSet& AggNames() { return mtAggDic; }
    /// False, adding nothing, when the same relation, object and property is already a grouping row.
    bool AddGroup(const ravel::Value& id_Rel, const ravel::Value& id_Obj, const ravel::Value& id_Prop);
    void DeleteGroup(int row);
    /// Moves the row one place up (-1) or down (+1); the moved row becomes current.
    void MoveGroup(int row, int delta);
    /// A new aggregate starts as a minimum for a date, as a sum for a number.
    void AddAgg(const ravel::Value& id_Rel, const ravel::Value& id_Prop, int typeCode);
    void DeleteAgg(int row);
    /// The functions the aggregate at row may take: a date is never summed or averaged.
    QVector<int> AggCodesOffered(int row) const;
    /// False, changing nothing, for a function the row may not take.
    bool SetAggCode(int row, int code);
    /// "Сумма", "Среднее", "Кол-во", "Макс.", "Мин."; empty for another code.
    static QString AggName(int code);
    /// Grouping rows or aggregates exist: "Найти" runs the grouping search.
    bool Grouped() const { return !m_filter.Groups.isEmpty() || !m_filter.Aggs.isEmpty(); }

    // --- searches
    /// The operations found ("dsGetData2"), shown by the result page's archive frame.
    ravel::ClientDataSet& Data() { return cdsData; }
    /// Reads the operations the filter finds into Data(), narrowed by the drill-down records of a result
    /// tree's branch. Throws ravel::Error "Не выбран бизнес" without a business, the query builder's
    /// error for a set without conditions, or the server's. onFetch is told when the request goes out.
    void RunSearch(const QVector<UniverseFilterUnit2::TFltField>& drillDown = {},
                   const std::function<void()>& onFetch = {});

    /// What the grouping search answered, with what the result tree needs to show it.
    struct TreeResult {
        ravel::DataPacket rows;
        QVector<UniverseFilterUnit2::TFltField> groups;
        QVector<int> aggCodes;
        QStringList aggCaptions;
    };
    /// The grouping search ("dsGetDataTree"); onSet is told each set's index and the number of sets as their
    /// texts are written, onFetch when the request goes out.
    TreeResult TreeSearch(const std::function<void(int set, int count)>& onSet = {},
                          const std::function<void()>& onFetch = {});

    // --- saving
    /// Saves on the server under the name typed; see SaveFilterOnServer.
    UFSaveResult Save(const QString& nameEdit);
    /// The error that stopped the last save (Failed), in the save's words.
    const std::exception_ptr& SaveFailure() const { return m_saveFailure; }
    /// Closing asks whether to save: something changed, or the name typed is another one.
    bool CloseNeedsQuestion(const QString& nameEdit) const;
    void SaveToFile(const QString& path) const;
    /// Reads a ".fds" file: its business (true when it changed) and conditions; name, grouping and
    /// aggregates stay. A file that is no filter file throws ravel::Error and changes nothing.
    bool LoadFromFile(const QString& path);

private:
    void fillSetParams(ravel::Params& params, const QVector<UniverseFilterUnit2::TFltField>& drillDown,
                       const std::function<void(int, int)>& onSet);
    void refreshTexts();
    void refreshRows();
    const TUFDBObj* findItem(const ravel::Value& id_Rel, const ravel::Value& id_Obj,
                             const ravel::Value& id_Prop) const;
    int aggTypeCode(const UFAggRow& agg) const;

    ravel::ServerConnection& m_connection;
    qint64 m_user = 0;
    UFFilterState m_filter;
    std::unique_ptr<TTaskMasterClass> m_edit;
    std::unique_ptr<TTaskMasterClass> m_newSet; // a set "Новый" or "Копировать" is making
    int m_editedSet = -1;                       // the set "Свойства" is editing
    QString m_caption;
    QString m_generalText;
    QStringList m_setTexts;
    ravel::ClientDataSet cdsGrp;
    ravel::ClientDataSet cdsAggs;
    ravel::ClientDataSet mtAggDic;
    ravel::ClientDataSet cdsData;
    std::exception_ptr m_saveFailure;
};
