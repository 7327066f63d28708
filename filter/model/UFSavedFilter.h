#pragma once

#include "filter/model/UniverseFilter.h"
#include "platform/data/Value.h"

#include <QString>
#include <QVector>

#include <exception>

#include <functional>
#include <memory>
#include <vector>

namespace ravel {
class ServerConnection;
}

/// One grouping row of a filter, as the filter server keeps it.
struct UFGroupRow {
    ravel::Value id_Rel;
    ravel::Value id_Obj;
    ravel::Value id_Prop;
};

/// One aggregate row of a filter.
struct UFAggRow {
    ravel::Value id_Rel;
    ravel::Value id_Prop;
    ravel::Value AggCode;
};

/// What the universal filter window saves and loads: the filter's id and name, the business chosen, the
/// general task and the additional sets, the grouping and aggregate rows, and whether anything changed
/// since the last save or load. The window shows it; every change that is the user's goes through here so
/// that `Modified` follows it.
class UFFilterState {
public:
    /// Fills a new task with the universe's relations and properties.
    using UniverseLoader = std::function<void(TTaskMasterClass& task)>;
    /// Names a task's extra-data properties for a business.
    using NamesLoader = std::function<void(TTaskMasterClass& task, const ravel::Value& business)>;

    /// Loaders left empty read the universe and the names from the connection.
    UFFilterState(ravel::ServerConnection* connection, int univ, UniverseLoader universe = {},
                  NamesLoader names = {});
    ~UFFilterState();
    UFFilterState(const UFFilterState&) = delete;
    UFFilterState& operator=(const UFFilterState&) = delete;

    ravel::ServerConnection* Connection = nullptr;
    int UnivID = 1;
    qint64 FilterID = -1;
    QString FilterName;
    /// The business selector's id; not above 0 when none is chosen.
    qint64 BusinessID = -1;
    std::unique_ptr<TTaskMasterClass> General;
    std::vector<std::unique_ptr<TTaskMasterClass>> Sets;
    QVector<UFGroupRow> Groups;
    QVector<UFAggRow> Aggs;
    bool Modified = false;

    /// A task of the universe named for the chosen business.
    std::unique_ptr<TTaskMasterClass> NewTask() const { return NewTaskFor(BusinessID); }
    /// A task of the universe named for a business (none when it is not above 0).
    std::unique_ptr<TTaskMasterClass> NewTaskFor(qint64 business) const;
    /// Names the task's extra data for the chosen business.
    void LoadNames(TTaskMasterClass& task) const;
    void FreeSets();

    // The user's changes that the window makes; each marks the filter modified.
    void MoveGroup(int from, int to);
    void ClearGeneral();

private:
    UniverseLoader m_universe;
    NamesLoader m_names;
};

/// The texts of the save's checks and of a saved filter that cannot be read.
namespace ufsavetext {
inline const QString NoBusiness = QStringLiteral("Не выбран бизнес");
inline const QString NoName = QStringLiteral("Не введено название фильтра");
inline const QString NoConditions = QStringLiteral("Не заданы условия поиска");
inline const QString NotComplete = QStringLiteral("Введены не все данные");
inline const QString SaveFailed = QStringLiteral("Ошибка при сохранении фильтра");
inline const QString ReadFailed = QStringLiteral("Ошибка при чтении фильтра ");
inline const QString DeleteRefused = QStringLiteral("Фильтр не удален: сервер отказал в удалении");
inline const QString NotAFilterFile = QStringLiteral("Файл «%1» не является файлом фильтра");
inline const QString CannotOpenFile = QStringLiteral("Не удалось открыть файл «%1»");
inline const QString CannotWriteFile = QStringLiteral("Не удалось записать файл «%1»");
inline const QString LineBreakInValue =
    QStringLiteral("Значение условия «%1» содержит перевод строки: в файл фильтра его не записать");
} // namespace ufsavetext

/// How a save on the server ended.
enum class UFSaveResult {
    Saved,
    NoBusiness,   // "Не выбран бизнес"
    NoName,       // "Не введено название фильтра": the focus goes to the name edit
    NoConditions, // "Не заданы условия поиска"
    Failed,       // rolled back: the window keeps everything and says why
};

/// Reads the saved filter id into the state (-1: a new filter, read from nowhere). A filter that cannot be
/// read throws ravel::Error "Ошибка при чтении фильтра " and the reason; the state is then as before.
/// Conditions whose target the universe no longer has are dropped.
void LoadSavedFilter(UFFilterState& filter, qint64 id);

/// Saves the filter on the server under the name typed (nameEdit), in one transaction of the filter
/// object. The first save of a new filter gives it its id; a failed one leaves it new (-1), since the id the
/// server gave was rolled back with the rest. A failure keeps its error in failure (when given) for the one
/// error dispatch: a method's answer of -1 as "Ошибка при сохранении фильтра", any other error in those
/// words around its own message, its class kept (a lost connection stays one).
UFSaveResult SaveFilterOnServer(UFFilterState& filter, const QString& nameEdit,
                                std::exception_ptr* failure = nullptr);

/// Writes the business and the conditions to a ".fds" file, replacing it; every set gets its section, an
/// empty one too, so that sets after it survive. Throws ravel::Error when the file cannot be written or a
/// value cannot be kept in it.
void WriteFilterFile(const UFFilterState& filter, const QString& path);

/// Reads the business and the conditions from a ".fds" file into the state (name, grouping and aggregates
/// stay) and marks it modified. A file that is no filter file throws ravel::Error and changes nothing.
/// Ids that are no whole numbers of the universe's range, and conditions the universe lacks, are dropped.
void ReadFilterFile(UFFilterState& filter, const QString& path);
