#pragma once

#include "filter/model/UniverseFilterUnit2.h"
#include "platform/data/Value.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVector>
#include <memory>

namespace ravel {
class ServerConnection;
}

class TFilterData;
class TTaskMasterClass;
class TUFDBObj;

/// The kind of a condition chosen in the conditions frame: the code becomes the condition's, the values are
/// emptied only when the new code takes none (no operator, true/false, empty/not empty), so that a value
/// typed for "равно" stays for "содержит"; the description is made again (an object's name through the
/// connection).
void SetConditionCode(TFilterData& condition, int code, ravel::ServerConnection* connection);

/// What edits one value of a condition.
enum class UFValueEditor { None, Object, Text, Number, Date, List };

/// The editors of a condition: its first value's and its second value's.
struct UFEditorKinds {
    UFValueEditor first = UFValueEditor::None;
    UFValueEditor second = UFValueEditor::None;
    bool operator==(const UFEditorKinds&) const = default;
};

/// The editors a code gets for a target of the type: a value list for "в списке" and "не в списке", else
/// one editor by the type for each value the code takes (a second only for "между").
UFEditorKinds EditorKindsFor(int condCode, int typeCode);

/// A date value: the day and, when timed, the time of day.
struct UFDateValue {
    QDate date;
    bool timed = false;
    QTime time;
};

/// The value text of a day and a time: the day number with the time as its fraction ("45366.5"), the form
/// the query texts read. An invalid date gives an empty text.
QString DateValueText(const QDate& date, bool timed, const QTime& time);
/// The day and time of a value text; an invalid date for an empty text or none.
UFDateValue DateValueOf(const QString& value);

/// One entry of a value list: the value kept in `Par1` (an object's id, a number, a day number, a text) and
/// the text shown.
struct UFListEntry {
    QString value;
    QString text;
    bool operator==(const UFListEntry&) const = default;
};

/// How an object for a condition is chosen: refused without a business when the object has an outside kind,
/// else by the opener's handler (when there is one and the object has an outside kind) and then, unless
/// the handler chose, by the object choice box.
struct UFObjectChoice {
    bool noBusiness = false;
    ravel::Value extId;    // the object's outside kind; Null for none
    ravel::Value business; // the handler's: the frame's business above 0, else Null
    QString caption;
    int objKind = 0;
    int minLen = 0;
    qint64 boxBusiness = -1; // the choice box's: -1 any
};

/// The conditions frame without its widgets: its own task with the universe loaded, the current condition,
/// and the rules of the editors, values and actions. The frame shows what this answers.
class UFConditionEdit {
public:
    explicit UFConditionEdit(ravel::ServerConnection& connection);
    ~UFConditionEdit();
    UFConditionEdit(const UFConditionEdit&) = delete;
    UFConditionEdit& operator=(const UFConditionEdit&) = delete;

    /// The universe's model, then the business's extra-data names; the filter server's refusals reach the
    /// caller.
    void Load(int id_univ, const ravel::Value& business);
    /// Reloads the extra-data names when the business is another one (Null never is) or forced.
    void SetBusiness(const ravel::Value& business, bool force);
    const ravel::Value& Business() const { return m_business; }

    /// Copies the source's conditions in order, stopping silently at the first that has no target here;
    /// the first becomes current.
    void CopyFrom(const TTaskMasterClass& source);
    /// Empties the task and copies every condition into it; throws "Ошибка при чтении условий фильтра" at
    /// one that cannot be copied.
    void CopyTo(TTaskMasterClass& task) const;

    TTaskMasterClass& Task() const { return *m_task; }
    ravel::ServerConnection& Connection() const { return m_connection; }
    int Count() const;
    /// The current condition's index; -1 for none.
    int Current() const { return m_current; }
    TFilterData* CurrentCondition() const;
    /// Makes a condition current (-1: none); an empty description is made.
    void Select(int index);
    /// The kinds of condition the current target takes, in order; none without a current condition.
    QVector<FilterOperatorItem> Operators() const;
    UFEditorKinds Editors() const;

    /// The kind of the current condition; the values follow `SetConditionCode`.
    void SetCode(int code);
    /// Gives the values the editors of the current condition start from: "0" for an empty number, today
    /// for an empty date, and no second value without a second editor. True when a value changed.
    bool PrepareValues();
    /// A typed value, first (1) or second (2): a number as its value text, anything else as typed.
    void SetValue(int which, const QString& typed);
    void SetDateValue(int which, const QDate& date, bool timed, const QTime& time);
    /// The name the object field of the current condition shows: the first of its names, else the name of
    /// the object in `Par1` asked from the filter server.
    QString ObjectName() const;
    /// The chosen object of an object condition: its id, its name and the description with it.
    void SetObjectChoice(qint64 id, const QString& name);
    /// The value list of the current condition from `Par1`: objects shown by their names.
    QVector<UFListEntry> ListEntries() const;
    /// Writes the entries to `Par1` and the description.
    void SetListEntries(const QVector<UFListEntry>& entries);
    /// The entry of a value typed for a list of a property: numbers in their general form, dates as
    /// "dd.mm.yyyy" with a time of day after them.
    static UFListEntry ListEntryOf(const ravel::Value& value);

    /// How an object is chosen for the current condition's target.
    UFObjectChoice ObjectChoiceFor() const;

    /// The item of a tree of the same universe (another task's) can be given a condition.
    bool CanAdd(const TUFDBObj* item) const;
    /// An extra-data parameter that a condition already names.
    bool IsUsedExtParam(const TUFDBObj* item) const;
    bool CanDelete() const;
    bool CanMoveUp() const;
    bool CanMoveDown() const;
    /// A condition without a code or values on the item, made current; -1 when it cannot be.
    int Add(const TUFDBObj& item);
    void DeleteCurrent();
    void Clear();
    /// Exchanges the current condition with its neighbour; the current index stays.
    void MoveUp();
    void MoveDown();
    /// The first condition that lacks its code or a value it needs, made current; -1 when all are complete.
    int CheckComplete();

private:
    TUFDBObj* ownItem(const TUFDBObj& item) const;
    void refresh(bool force);

    ravel::ServerConnection& m_connection;
    std::unique_ptr<TTaskMasterClass> m_task;
    ravel::Value m_business;
    int m_current = -1;
};
