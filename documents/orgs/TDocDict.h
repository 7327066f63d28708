#pragma once

#include <QWidget>

class TfBsnSelector;
class TfDocOrg;

/// "Нормативно-справочная информация": the document organisations of the business chosen above them. One
/// child window of the main window.
class TDocDict : public QWidget {
    Q_OBJECT
public:
    explicit TDocDict(QWidget* parent = nullptr);
    ~TDocDict() override;
    static TDocDict* instance();

    TfDocOrg& orgs() const { return *fDocOrg1; }
    TfBsnSelector& businessSelector() const { return *fBsnSelector1; }

    /// The list of the chooser's business (-1 when none is chosen).
    void LoadOrgs();

private:
    TfBsnSelector* fBsnSelector1 = nullptr;
    TfDocOrg* fDocOrg1 = nullptr;
    qint64 m_business = -1;
};

/// Checks right 26, then opens the window or brings it forward.
void ShowDocDict();
