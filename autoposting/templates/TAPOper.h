#pragma once

#include "autoposting/TApEditWindow.h"

class TfAPOper;

/// "Создаваемая операция": one operation template in its own window; OK saves only a complete template.
class TAPOper : public TApEditWindow {
    Q_OBJECT
public:
    explicit TAPOper(QObject* notify);

    TfAPOper& frame() const { return *fAPOper; }

protected:
    bool validate() override;
    void save() override;
    qint64 savedId() const override;

private:
    TfAPOper* fAPOper = nullptr;
};

/// Opens the template (id -1: a new one of the condition; copy: saved as a new one) in a window of its
/// own; a load that fails is shown and no window stays. Answers the window, nullptr after a failed load.
TAPOper* EditAPOper(QObject* notify, qint64 id, qint64 condition, qint64 business, bool copy);
