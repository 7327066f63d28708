#pragma once

#include "autoposting/TApEditWindow.h"

class TfAPCond;

/// "Условия": one auto-posting condition in its own window.
class TAPCond : public TApEditWindow {
    Q_OBJECT
public:
    /// notify: the list told of a save (may be nullptr).
    explicit TAPCond(QObject* notify);

    TfAPCond& frame() const { return *fAPCond; }

protected:
    void save() override;
    qint64 savedId() const override;

private:
    TfAPCond* fAPCond = nullptr;
};

/// Opens the condition (id -1: a new one; copy: saved as a new one) of the business in a window of its
/// own; a load that fails is shown and no window stays. Answers the window, nullptr after a failed load.
TAPCond* EditAPCond(QObject* notify, qint64 id, qint64 business, bool copy);
