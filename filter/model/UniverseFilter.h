#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace ravel {
class ServerConnection;
}

class TTaskMasterClass;
class TObjData;
class TPropData;
class TPropGrp;

/// Field type codes of objects and properties.
namespace fieldtype {
inline constexpr quint8 Other = 1;
inline constexpr quint8 Object = 2;
inline constexpr quint8 Boolean = 3;
inline constexpr quint8 String = 4;
inline constexpr quint8 Integer = 5;
inline constexpr quint8 Real = 6;
inline constexpr quint8 Date = 7;
} // namespace fieldtype

/// Condition codes (`CondCode`).
namespace condcode {
inline constexpr quint8 IsTrue = 1;
inline constexpr quint8 IsFalse = 2;
inline constexpr quint8 Equal = 3;
inline constexpr quint8 NotEqual = 4;
inline constexpr quint8 Greater = 5;
inline constexpr quint8 GreaterOrEqual = 6;
inline constexpr quint8 Less = 7;
inline constexpr quint8 LessOrEqual = 8;
inline constexpr quint8 Between = 9;
inline constexpr quint8 NotBetween = 10;
inline constexpr quint8 Empty = 11;
inline constexpr quint8 NotEmpty = 12;
inline constexpr quint8 Contains = 13;
inline constexpr quint8 NotContains = 14;
inline constexpr quint8 BeginsWith = 15;
inline constexpr quint8 NotBeginsWith = 16;
inline constexpr quint8 EndsWith = 17;
inline constexpr quint8 NotEndsWith = 18;
inline constexpr quint8 InList = 19;
inline constexpr quint8 NotInList = 20;
} // namespace condcode

class TNamedClass {
public:
    virtual ~TNamedClass() = default;
    QString Name;
};

/// An item of a task: it enters the task's registry of its kind when made and leaves it when freed.
class TUFClass : public TNamedClass {
public:
    explicit TUFClass(TTaskMasterClass* task) : Task(task) {}
    TTaskMasterClass* Task = nullptr;
};

/// The database items of a universe: relations (objects) and their properties. The object-level accessors
/// answer for an object from its own fields and for a property from its owner's.
class TUFDBObj : public TUFClass {
public:
    using TUFClass::TUFClass;

    ravel::Value ID_Rel;
    bool Used = false;
    int ID = 0;
    quint8 DataType = fieldtype::Other;

    ravel::Value GetRelID() const;
    ravel::Value GetRelParentID() const;
    ravel::Value GetObjID() const;
    bool GetIsDetail() const;
    bool GetIsExtParam() const;
    QString GetKeyField() const;
    QString GetRelField() const;
    QString GetTableName() const;
    ravel::Value GetPropID() const;
    QString GetFieldName() const;
    ravel::Value GetNameField() const;
    /// Throws on anything but an object.
    int GetMinLen() const;
    /// On a property it marks the property's object; on anything else it does nothing.
    void SetIsExtParam(bool value);
    /// "Контрагент.Адрес/Город": the relation's name for a property below the root, its group, its name.
    QString GetFullName() const;

    // Writers of the object's fields, used by the loader; each throws on another kind of item.
    void SetIsDetail(bool value);
    void SetTableName(const QString& value);
    void SetRelField(const ravel::Value& value);
    void SetKeyField(const QString& value);
    void SetID_Rel(const ravel::Value& value);
    void SetRelParent(const ravel::Value& value);
    void SetNameField(const ravel::Value& value);
    void SetFieldName(const QString& value);

    /// The object itself, or a property's owner; nullptr for anything else.
    const TObjData* relation() const;
};

/// One relation of the universe.
class TObjData : public TUFDBObj {
public:
    explicit TObjData(TTaskMasterClass* task);
    ~TObjData() override;

    ravel::Value id_RelParent;
    ravel::Value RelField;
    ravel::Value NameField;
    bool isDetail = false;
    QString TableName;
    QString KeyField;
    QVector<TPropData*> PropList; // owned
    QVector<TPropGrp*> Groups;    // owned
    int MinLen = 0;
    ravel::Value ExtID;
    bool isExtParam = false;
};

/// One property (column) of one relation.
class TPropData : public TUFDBObj {
public:
    explicit TPropData(TTaskMasterClass* task);
    ~TPropData() override;

    QString FieldName;
    TObjData* Owner = nullptr;
    TPropGrp* Group = nullptr;
    bool NeedAlias = false;
    bool Shown = false;
};

/// A named group of the properties of one relation.
class TPropGrp : public TNamedClass {
public:
    QVector<TPropData*> Props; // not owned
    TObjData* Owner = nullptr;
};

/// One condition of a task.
class TFilterData : public TUFClass {
public:
    explicit TFilterData(TTaskMasterClass* task);
    ~TFilterData() override;

    TUFDBObj* Target = nullptr;
    QString Par2;
    QString Caption;
    QStringList Names;
    quint8 CondCode = 0;
    QString Par1;

    /// Moves the `Used` mark from the previous target to the new one.
    void SetTarget(TUFDBObj* item);
    /// `Par2` for the codes that take two values, else empty.
    QString GetPar2() const;
    /// The cached description, computed through the task's connection the first time.
    QString GetCaption();
    QString GetFirstName() const;
};

/// One task: a universe and the conditions put on it. It owns every item of its registries.
class TTaskMasterClass {
public:
    explicit TTaskMasterClass(ravel::ServerConnection* connection);
    ~TTaskMasterClass();
    TTaskMasterClass(const TTaskMasterClass&) = delete;
    TTaskMasterClass& operator=(const TTaskMasterClass&) = delete;

    ravel::ServerConnection* Connection = nullptr;
    QVector<TObjData*> Objects;
    QVector<TPropData*> Props;
    QVector<TFilterData*> Filters;

    int ObjCount() const { return static_cast<int>(Objects.size()); }
    TObjData* GetObj(int i) const { return Objects.at(i); }
    int PropCount() const { return static_cast<int>(Props.size()); }
    TPropData* GetProp(int i) const { return Props.at(i); }
    int FilterCount() const { return static_cast<int>(Filters.size()); }
    TFilterData* GetFilter(int i) const { return Filters.at(i); }

    void ClearObjects();
    void ClearFilters();
    TObjData* FindRoot() const;
    TObjData* FindObj(int id_Obj, int ID_Rel) const;
    TPropData* FindProp(int id_Prop, int ID_Rel) const;
    /// The relation whose `ID_Rel` is the given one; nullptr when none is.
    TObjData* FindRel(const ravel::Value& ID_Rel) const;
    /// The first condition that cannot be used, or -1.
    int FirstIncompleteFilter() const;
    void ExchangeFilters(int a, int b);
};
