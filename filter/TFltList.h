#pragma once

#include "filter/UFObjectChoice.h"

#include <QWidget>

class TfFltList;

/// The window "Фильтры": it hosts the saved-filter list. At most one exists.
class TFltList : public QWidget {
    Q_OBJECT

public:
    explicit TFltList(QWidget* parent = nullptr);
    ~TFltList() override;

    /// Loads the list with the session's filter connection and user.
    void Load(TSelectObjectEvent selectObject);
    TfFltList* frame() const { return fFltList1; }

    /// The window while it exists, else nullptr.
    static TFltList* Instance();

private:
    TfFltList* fFltList1 = nullptr;
};

/// Brings the list to the front when it exists; otherwise makes, shows and loads it.
void ShowFltList(TSelectObjectEvent selectObject);
