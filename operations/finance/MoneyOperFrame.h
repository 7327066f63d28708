#pragma once

#include "core/model/ModelCheck.h"
#include "operations/finance/MoneyMenuFrame.h"
#include "operations/finance/model/MoneyControls.h"

#include <QWidget>

class MoneyEdit;
class MoneyFormModel;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TfBJByOper;
class TfCurSelector;
class TfExtDataVal;

/// What the finance, offset and finance opening-balance frames share over their MoneyFormModel: the pages,
/// the type, sum, currency, document, comment and "who and when" controls, the distribution lists, and the
/// way the controls reach the model (checks with the control focused, the change confirmation, the colours
/// of required controls). The controls a frame lacks stay null.
class MoneyOperFrame : public QWidget, public MoneyMenuFrame {
    Q_OBJECT
public:
    ~MoneyOperFrame() override;

    int GetOperID() const override;
    /// The controls into the header (before every check, confirmation, print and store).
    void StoreControls() override;
    bool CheckData();
    /// The checks, then the change confirmation; the question is skipped for an editor not shown.
    bool SaveWithConfirm() override;
    /// Edits not yet in the header count.
    bool IsModified() override;
    void markLoaded() override;
    bool untouched() override;
    ravel::ClientDataSet* operCDS() override;
    const MoneyOperModel& moneyModel() const override;
    void setExtDataEditable(bool on) override;
    void RefreshState();
    virtual MoneyControls controls() const;
    virtual void MarkUnlinkedObjects() = 0;
    /// Focuses the control a model check named.
    void focusControl(const QString& name);
    void pasteDocText(int which);
    /// Asks the name of a new formal (or functional) distribution and adds it for the business.
    void addDistribution(bool formal);

protected:
    explicit MoneyOperFrame(QWidget* parent);
    /// The model the subclass owns; its posts colour the required controls.
    void setModel(MoneyFormModel* model);
    /// The "Данные" page, first of the pages; answers its layout.
    QVBoxLayout* addDataPage();
    /// "Приходная операция" / "Расходная операция", none chosen.
    void makeTypeBox(QWidget* parent);
    /// The sum panel with its label and edit; the rest of the row goes in the answered layout.
    QHBoxLayout* addSumPanel(QWidget* page, QVBoxLayout* layout);
    /// The two distribution lists with their labels and "+" buttons at the end of row, wired to the header
    /// and to addDistribution.
    void addDistributionBoxes(QWidget* parent, QHBoxLayout* row, const QString& formalLabel,
                              const QString& funcLabel);
    /// The document group and the comment over the extra data at the end of the data page, then the info
    /// page with the budget lines and the page of generated operations.
    void addDocumentsAndPages(QWidget* data, QVBoxLayout* layout);
    /// The type, currency and sum controls update the colours; call once they all stand.
    void wireCommonControls();
    /// The opening of a frame with one currency selector: read-only first, the model loaded, the selector
    /// given the business and the currency when the header has a business (or, withCurrency, a currency),
    /// the data page shown and the unlinked objects marked.
    void loadOneCurrency(const TOperParamz& params, bool withCurrency);
    /// The header into the controls, then the colours.
    virtual void showHeader() = 0;
    /// The header fields every frame shows; the caller holds m_showing.
    void showCommon();
    /// Both distribution lists of the business, the header's choice selected.
    void fillDistributions();
    /// Edited sum and texts into the header; false (with the message shown) for a sum that is no number.
    virtual bool syncEdits();
    /// One sum edit into its field; false, with the message shown and the stored value back, for no number.
    bool takeSum(MoneyEdit* edit, const char* field);
    /// The document texts and the comment into the header.
    void takeTexts();
    virtual QWidget* control(const QString& name) const;
    void showCheck(const ModelCheck& check);
    /// The check "+" makes before asking for the name.
    virtual ModelCheck distributionAllowed() const { return ModelCheck::ok(); }
    void enterSumInto(const char* field);
    void pasteSumInto(const char* field);
    /// A label red and bold: its object is not linked to the central catalog.
    static void markUnlinked(QLabel* label);

    bool m_showing = false;

    QTabWidget* pages = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edCorrect = nullptr;
    QLineEdit* edCounterparty = nullptr;
    QLineEdit* edBusiness = nullptr;
    QWidget* pnlSum = nullptr;
    MoneyEdit* edSum = nullptr;
    TfCurSelector* fCurSelector1 = nullptr;
    QComboBox* cbFormal = nullptr;
    QComboBox* cbFunc = nullptr;
    QToolButton* btnAddFormal = nullptr;
    QToolButton* btnAddFunc = nullptr;
    QLineEdit* edPayBasic = nullptr;
    QLineEdit* edPayAssignment = nullptr;
    QLineEdit* edContract = nullptr;
    QPlainTextEdit* memComment = nullptr;
    QLineEdit* edCreator = nullptr;
    QLineEdit* edDateLocal = nullptr;
    QLineEdit* edChecker = nullptr;
    QLineEdit* edCheckDate = nullptr;
    // Null in a frame without addDocumentsAndPages.
    TfExtDataVal* fExtDataVal1 = nullptr;
    TfBJByOper* fBJByOper1 = nullptr;
    QPushButton* btnShowGenerated = nullptr;

private:
    MoneyFormModel* m_model = nullptr;
};
