#pragma once

#include "core/model/TSelectedObj.h"

#include <QDialog>

class QPushButton;
class TfRepSelector;

/// "Выбрать контрагента": a representative with its counterparty, or through the extended search any
/// object of the mask. Its result Yes means the extended search chose.
class TRepSelector : public QDialog {
    Q_OBJECT
public:
    enum Result { Cancelled = 0, Chosen = 1, Searched = 6 };

    TRepSelector(const TSelectedObj& obj, const ravel::Value& preselected, const ravel::Value& business,
                 const ravel::Value& passedOn, quint16 mask, QWidget* parent = nullptr);
    /// The chosen representative row as the caller's record (kind 7).
    TSelectedObj chosen() const;
    /// Opens the representatives around repr, the current one chosen.
    void init(int repr, const ravel::Value& current);
    /// "Расширенный поиск".
    void extendedSearch();

    TSelectedObj found; // the dialog's copy, filled by the extended search

private:
    TfRepSelector* fRepSelector;
    QPushButton* btnSearch;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    ravel::Value m_preselected;
    ravel::Value m_business;
    ravel::Value m_passedOn;
    quint16 m_mask;
};
