#pragma once

#include <QDialog>

class QPushButton;
class TfBuffSelector;

/// "Выбор буфера": the modal chooser of an operation buffer.
class TBuffSelector : public QDialog {
    Q_OBJECT
public:
    explicit TBuffSelector(QWidget* parent = nullptr);

    TfBuffSelector* fBuffSelector1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    /// OK while the list has rows.
    void updateOk();
};

/// The chooser, standing on id_Buff; on OK the chosen buffer (-13 the temporary one) and its name.
bool SelectBuff(qint64& id_Buff, QString& name);
