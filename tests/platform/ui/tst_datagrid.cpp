#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/DataGridHeader.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace tst_datagrid {

using namespace ravel;

// Five operations; ids out of name order so that sorting moves the current row.
DataPacket operations() {
    DataPacket p;
    p.fields = {{QStringLiteral("Name"), FieldType::String, 40, 0},
                {QStringLiteral("id_Oper"), FieldType::Integer, 0, 0},
                {QStringLiteral("Summ"), FieldType::Float, 0, 0},
                {QStringLiteral("Dt"), FieldType::DateTime, 0, 0}};
    const auto row = [](const char* name, int id, double summ, Value dt) {
        return Row{Value(name), Value(id), Value(summ), dt};
    };
    p.rows = {row("delta", 1, 100.004, Value(DateTime::fromDate(2024, 1, 5))),
              row("alpha", 2, 100.006, Value(DateTime::fromDate(2024, 1, 6))),
              row("Charlie", 3, 99.996, Value()), row("bravo", 4, 5.5, Value(DateTime::fromDate(2024, 2, 1))),
              row("echo;alpha", 5, 250, Value(DateTime::fromDate(2024, 3, 1)))};
    return p;
}

QVector<qint64> idsInOrder(const ClientDataSet& ds) {
    QVector<qint64> ids;
    const int f = ds.fieldIndex(QStringLiteral("id_Oper"));
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        ids.append(ds.valueAt(r, f).toInt());
    return ids;
}

void clickTitle(DataGridHeader* h, int column, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPoint p(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->titleHeight() - 4);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, p);
}

void clickTitle(DataGrid& grid, int column, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    clickTitle(grid.header(), column, mods);
}

QPoint cellCenter(const QTableView* view, int row, int column) {
    return view->visualRect(view->model()->index(row, column)).center();
}

// Where a cell of a view shows in the grid.
QPoint cellInGrid(const DataGrid& grid, const QTableView* view, int row, int column) {
    return view->viewport()->mapTo(&grid, view->visualRect(view->model()->index(row, column)).topLeft());
}

// A left-button drag from a cell of one view to a cell of another (or the same) view; as with a real
// mouse, every event goes to the view the press landed in.
void dragCells(QTableView* from, int fromRow, int fromColumn, const QTableView* to, int toRow, int toColumn) {
    QWidget* vp = from->viewport();
    const QPoint start = cellCenter(from, fromRow, fromColumn);
    const QPoint end = vp->mapFromGlobal(to->viewport()->mapToGlobal(cellCenter(to, toRow, toColumn)));
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    QTest::mouseMove(vp, start + QPoint(2, 1));
    QTest::mouseMove(vp, end);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, end);
}

QLineEdit* filterEditor(DataGrid& grid, int column) {
    // Filter cells are laid out left to right over their sections.
    const int x = grid.header()->sectionViewportPosition(column) + grid.header()->sectionSize(column) - 5;
    for (QComboBox* e : grid.header()->viewport()->findChildren<QComboBox*>()) {
        const QRect r(e->mapTo(grid.header()->viewport(), QPoint(0, 0)), e->size());
        if (e->isVisible() && r.left() <= x && x <= r.right())
            return e->lineEdit();
    }
    return nullptr;
}

class TestDataGrid : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ClientDataSet> ds;
    std::unique_ptr<DataGrid> grid;

    int col(const char* field) const { return grid->columnOfField(QString::fromLatin1(field)); }

private Q_SLOTS:
    void init() {
        ds = std::make_unique<ClientDataSet>();
        ds->setData(operations());
        grid = std::make_unique<DataGrid>();
        grid->resize(700, 300);
        grid->setDataSet(ds.get());
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    }
    void cleanup() {
        grid.reset();
        ds.reset();
    }

    // Would catch a sort that loses the current record or never sets the key field.
    void titleClickSortsAndKeepsCurrentByKey() {
        QVERIFY(grid->keyField().isEmpty());
        QVERIFY(ds->locate(QStringLiteral("id_Oper"), Value(3)));
        clickTitle(*grid, col("Name"));
        QCOMPARE(grid->keyField(), QStringLiteral("id_Oper"));
        QCOMPARE(ds->indexName(), QStringLiteral("SortIndexEh"));
        QCOMPARE(idsInOrder(*ds), (QVector<qint64>{3, 2, 4, 1, 5})); // "Charlie" sorts before lower case
        QCOMPARE(grid->currentKey().toInt(), 3);
        QCOMPARE(grid->view()->currentIndex().row(), ds->currentRow());
        QCOMPARE(
            grid->model()->headerData(col("Name"), Qt::Horizontal, DataGridHeader::SortMarkerRole).toInt(),
            2);

        clickTitle(*grid, col("Name"));
        QCOMPARE(idsInOrder(*ds), (QVector<qint64>{5, 1, 4, 2, 3}));
        QCOMPARE(
            grid->model()->headerData(col("Name"), Qt::Horizontal, DataGridHeader::SortMarkerRole).toInt(),
            1);
        QCOMPARE(grid->currentKey().toInt(), 3);

        // A plain click on another title sorts by it alone, ascending.
        clickTitle(*grid, col("Summ"));
        QCOMPARE(idsInOrder(*ds), (QVector<qint64>{4, 3, 1, 2, 5}));
        QCOMPARE(grid->sortKeys().size(), 1);
        QCOMPARE(grid->currentKey().toInt(), 3);
    }

    // Would catch a sort or filter moving the user off the row of an operation of several rows (to the first
    // row with its key), and totals kept when a change came under disabled controls.
    void sortAndFilterKeepTheRowAndTheirTotals() {
        ds->append();
        ds->fieldByName(QStringLiteral("Name"))->setValue(Value(QStringLiteral("zulu")));
        ds->fieldByName(QStringLiteral("id_Oper"))->setValue(Value(3));
        ds->fieldByName(QStringLiteral("Summ"))->setValue(Value(200.0));
        ds->post();
        grid->setFooter(col("Summ"), 0, {DataGridFooterCell::Kind::Sum, {}, {}, QStringLiteral("0.00")});
        QCOMPARE(grid->footerValue(col("Summ"), 0).toDouble(), 755.506);
        const auto currentName = [&] { return ds->fieldByName(QStringLiteral("Name"))->asString(); };
        QCOMPARE(currentName(), QStringLiteral("zulu"));

        clickTitle(*grid, col("Summ"));
        QCOMPARE(idsInOrder(*ds), (QVector<qint64>{4, 3, 1, 2, 3, 5}));
        QCOMPARE(currentName(), QStringLiteral("zulu"));
        QCOMPARE(grid->view()->currentIndex().row(), 4);
        QCOMPARE(grid->footerValue(col("Summ"), 0).toDouble(), 755.506);
        grid->setFilterText(col("id_Oper"), QStringLiteral("3"));
        QCOMPARE(idsInOrder(*ds), (QVector<qint64>{3, 3}));
        QCOMPARE(currentName(), QStringLiteral("zulu"));
        QCOMPARE(grid->footerValue(col("Summ"), 0).toDouble(), 299.996);

        {
            ControlsDisabler disabled(*ds);
            ds->edit();
            ds->fieldByName(QStringLiteral("Summ"))->setValue(Value(201.0));
            ds->post();
        }
        QCOMPARE(grid->footerValue(col("Summ"), 0).toDouble(), 300.996);
        clickTitle(*grid, col("Summ"));
        QCOMPARE(currentName(), QStringLiteral("zulu"));
        QCOMPARE(grid->footerValue(col("Summ"), 0).toDouble(), 300.996);
        // The filter gone, the total is every row's again, the edit made under it included.
        grid->setFilterText(col("id_Oper"), QString());
        QCOMPARE(grid->footerText(col("Summ"), 0), test::shown("756.51"));
    }

    // Where selected rows are marks, a sort clears them and the current row is not marked by it: it is
    // shaded instead, at its new place, in the user's column. Would catch a grid that shows the user no row
    // after a sort.
    void currentRowOfAMarkingGridIsShaded() {
        grid->setMultiSelect(true);
        QVERIFY(ds->locate(QStringLiteral("id_Oper"), Value(3)));
        grid->view()->setCurrentIndex(grid->model()->index(ds->currentRow(), col("Name")));
        clickTitle(*grid, col("Summ"));
        QTableView* view = grid->view();
        QVERIFY(view->selectionModel()->selectedRows().isEmpty());
        const int row = view->currentIndex().row();
        QCOMPARE(row, ds->currentRow());
        QCOMPARE(view->currentIndex().column(), col("Name")); // the column the user was in
        const QImage shot = view->viewport()->grab().toImage();
        // The left of a sum's cell, right-aligned and not the current cell, holds no text.
        const auto leftOf = [&](int r) {
            const QRect cell = view->visualRect(grid->model()->index(r, col("Summ")));
            return shot.pixelColor(cell.left() + 3, cell.center().y());
        };
        const int other = row == 0 ? 1 : 0;
        QVERIFY(leftOf(row) != leftOf(other));
        QCOMPARE(leftOf(other), leftOf(row == 2 ? 3 : 2));
    }

    // Would catch Ctrl-click replacing the sort instead of adding a level, or a dropped marker leaving an
    // index.
    void ctrlClickAddsAndRemovesSortLevels() {
        clickTitle(*grid, col("Dt"));
        clickTitle(*grid, col("Name"), Qt::ControlModifier);
        const IndexDef* index = ds->currentIndex();
        QVERIFY(index);
        QCOMPARE(index->fields, QStringLiteral("Dt;Name"));
        QCOMPARE(
            grid->model()->headerData(col("Name"), Qt::Horizontal, DataGridHeader::SortLevelRole).toInt(), 2);
        clickTitle(*grid, col("Name"), Qt::ControlModifier);
        QCOMPARE(ds->currentIndex()->descFields, QStringLiteral("Name"));
        clickTitle(*grid, col("Name"), Qt::ControlModifier);
        QCOMPARE(ds->currentIndex()->fields, QStringLiteral("Dt"));
        clickTitle(*grid, col("Dt"), Qt::ControlModifier);
        clickTitle(*grid, col("Dt"), Qt::ControlModifier);
        QVERIFY(grid->sortKeys().isEmpty());
        QVERIFY(ds->currentIndex() == nullptr);
        QCOMPARE(idsInOrder(*ds), (QVector<qint64>{1, 2, 3, 4, 5}));
    }

    void filterText_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QVector<qint64>>("ids");
        QTest::newRow("float equality is a half-kopeck range")
            << "Summ"
            << "100"
            << "(Summ>=99.995 AND Summ<=100.005) " << QVector<qint64>{1, 3};
        QTest::newRow("greater on a float") << "Summ"
                                            << ">100"
                                            << " [Summ] > 100 " << QVector<qint64>{1, 2, 5};
        QTest::newRow("decimal comma") << "Summ"
                                       << "<5,6"
                                       << " [Summ] < 5.6 " << QVector<qint64>{4};
        // Picked from the drop-down, which shows values in the display format of the locale.
        QTest::newRow("a value as shown")
            << "Summ"
            << "<" + DisplayFormat::formatFloat(1000.5, QStringLiteral("#,##0.0")) << " [Summ] < 1000.5 "
            << QVector<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("text without operator matches by containment")
            << "Name"
            << "ALP"
            << "Name LIKE '%ALP%' OR Name='ALP' OR UPPER(Name) LIKE '%ALP%' OR UPPER(Name)='ALP' "
            << QVector<qint64>{2, 5};
        QTest::newRow("text equality drops quote and percent") << "Name"
                                                               << "=br'av%o"
                                                               << " [Name] = 'bravo' " << QVector<qint64>{4};
        QTest::newRow("OR is bracketed") << "id_Oper"
                                         << ">4 OR <2"
                                         << "( [id_Oper] > 4 OR  [id_Oper] < 2) " << QVector<qint64>{1, 5};
        QTest::newRow("AND is not") << "id_Oper"
                                    << ">=2 AND <=3"
                                    << " [id_Oper] >= 2 AND  [id_Oper] <= 3 " << QVector<qint64>{2, 3};
        QTest::newRow("null test") << "Dt"
                                   << "IS NULL"
                                   << " [Dt] IS NULL " << QVector<qint64>{3};
        QTest::newRow("date") << "Dt"
                              << ">=01.02.2024"
                              << " [Dt] >= '01.02.2024' " << QVector<qint64>{4, 5};
        QTest::newRow("in list") << "id_Oper"
                                 << "IN (2, 4)"
                                 << " ([id_Oper] = 2 OR [id_Oper] = 4) " << QVector<qint64>{2, 4};
        QTest::newRow("empty") << "Name"
                               << ""
                               << "" << QVector<qint64>{1, 2, 3, 4, 5};
    }

    // Would catch a filter text the dataset cannot read or that selects other rows than the user meant.
    void filterText() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QVector<qint64>, ids);
        QSignalSpy changed(grid.get(), &DataGrid::titleFilterChanged);
        grid->setFilterText(grid->columnOfField(field), typed);
        QCOMPARE(grid->buildFilterText(), filter);
        QCOMPARE(ds->filter(), filter.isEmpty() ? QStringLiteral("1=1") : filter);
        QVERIFY(ds->filtered());
        QCOMPARE(idsInOrder(*ds), ids);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toString(), filter);
    }

    // Would catch typing in the filter row not reaching the dataset, or the record jumping to the first row,
    // or the Enter that applies a condition going on to the grid and opening the current row.
    void typedTitleFilterKeepsRecord() {
        grid->setFilterRowVisible(true);
        QVERIFY(ds->locate(QStringLiteral("id_Oper"), Value(5)));
        QSignalSpy activated(grid.get(), &DataGrid::rowActivated);
        QLineEdit* edit = filterEditor(*grid, col("Name"));
        QVERIFY(edit);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("alp"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(idsInOrder(*ds), (QVector<qint64>{2, 5}));
        QCOMPARE(grid->currentKey().toInt(), 5);
        QTest::keyClick(edit, Qt::Key_Enter);
        QCOMPARE(activated.size(), 0);

        // A second column's condition is joined with AND; the record leaves the rows, the grid follows.
        QLineEdit* idEdit = filterEditor(*grid, col("id_Oper"));
        QVERIFY(idEdit && idEdit != edit);
        QTest::keyClicks(idEdit, QStringLiteral("<3"));
        QTest::keyClick(idEdit, Qt::Key_Return);
        QVERIFY(grid->buildFilterText().startsWith(QLatin1String("(Name LIKE")));
        QCOMPARE(idsInOrder(*ds), (QVector<qint64>{2}));
        QCOMPARE(grid->currentKey().toInt(), 2);
    }

    // Would catch a filter row shown before its dataset opens staying dead (every cell disabled) afterwards.
    void filterRowShownBeforeTheDataSetOpensFilters() {
        ClientDataSet closed;
        DataGrid early;
        early.resize(700, 300);
        early.setDataSet(&closed);
        QVector<DataGridColumn> earlyCols(2);
        earlyCols[0].fieldName = QStringLiteral("Name");
        earlyCols[1].fieldName = QStringLiteral("id_Oper");
        early.setColumns(earlyCols);
        early.setFilterRowVisible(true);
        early.show();
        QVERIFY(QTest::qWaitForWindowExposed(&early));
        closed.setData(operations());
        QLineEdit* edit = filterEditor(early, early.columnOfField(QStringLiteral("Name")));
        QVERIFY(edit);
        QVERIFY(edit->isEnabled());
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("alp"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(idsInOrder(closed), (QVector<qint64>{2, 5}));
    }

    // Would catch a value list that ignores the other columns' filters or does not split ";" lists.
    void filterDropDownValues() {
        QCOMPARE(grid->filterValues(col("Name")),
                 (QStringList{"alpha", "bravo", "Charlie", "delta", "echo;alpha"}));
        grid->setFilterText(col("Summ"), QStringLiteral(">100"));
        QCOMPARE(grid->filterValues(col("Name")), (QStringList{"alpha", "delta", "echo;alpha"}));
        QCOMPARE(idsInOrder(*ds), (QVector<qint64>{1, 2, 5})); // the list leaves the filter as it was

        DataGridColumn c = grid->column(col("Name"));
        c.tag = DataGridColumn::ContainsTag;
        grid->setColumn(col("Name"), c);
        QCOMPARE(grid->filterValues(col("Name")), (QStringList{"alpha", "delta", "echo"}));
    }

    // Would catch footers computed once and never again.
    void footersFollowEdits() {
        grid->setFooter(col("Summ"), 0, {DataGridFooterCell::Kind::Sum, {}, {}, QStringLiteral("0.00")});
        grid->setFooter(col("Name"), 0, {DataGridFooterCell::Kind::Count, {}, {}, {}});
        grid->setFooter(col("Name"), 1, {DataGridFooterCell::Kind::Text, QStringLiteral("Итого"), {}, {}});
        QCOMPARE(grid->footerRowCount(), 2);
        QCOMPARE(grid->footerText(col("Summ"), 0), test::shown("555.51"));
        QCOMPARE(grid->footerText(col("Name"), 0), QStringLiteral("5"));
        QCOMPARE(grid->footerText(col("Name"), 1), QStringLiteral("Итого"));

        // An edit through the grid's model.
        QVERIFY(grid->model()->setData(grid->model()->index(3, col("Summ")), QStringLiteral("10.5"),
                                       Qt::EditRole));
        QCOMPARE(ds->state(), DataSetState::Browse);
        QCOMPARE(grid->footerText(col("Summ"), 0), test::shown("560.51"));

        // Rows appended and deleted through the dataset.
        ds->append();
        ds->fieldByName(QStringLiteral("Summ"))->setValue(Value(1.0));
        ds->post();
        QCOMPARE(grid->footerText(col("Summ"), 0), test::shown("561.51"));
        QCOMPARE(grid->footerText(col("Name"), 0), QStringLiteral("6"));
        ds->deleteRecord();
        QCOMPARE(grid->footerText(col("Name"), 0), QStringLiteral("5"));

        // Only the visible rows count.
        grid->setFilterText(col("id_Oper"), QStringLiteral("<3"));
        QCOMPARE(grid->footerValue(col("Summ"), 0).toDouble(), 200.01);
    }

    // Would catch a footer that adds the figures held rather than those shown: 11 archive rows gave «Сумма»
    // 30 681,18 by hand against 30 681,19 in the footer. The column's cells, the field's format or the
    // footer's own: the cells' digits decide, whatever the footer is shown in; a sum without a shown
    // format adds as held.
    void footerSumsTheFiguresAsShown_data() {
        QTest::addColumn<QString>("fieldFormat");
        QTest::addColumn<QString>("columnFormat");
        QTest::addColumn<QString>("footerFormat");
        QTest::addColumn<QString>("footer");
        const QString money = QStringLiteral("### ### ##0.00");
        QTest::newRow("field's format") << money << QString() << QString() << test::shown("3,000.03");
        QTest::newRow("column's format over the field's")
            << QStringLiteral("0.000") << money << QString() << test::shown("3,000.03");
        QTest::newRow("footer's own format shows the cells' sum")
            << money << QString() << QStringLiteral("0.000") << QStringLiteral("3000,030");
        QTest::newRow("no format: as held")
            << QString() << QString() << QStringLiteral("0.000") << QStringLiteral("3000,018");
    }
    void footerSumsTheFiguresAsShown() {
        QFETCH(QString, fieldFormat);
        QFETCH(QString, columnFormat);
        QFETCH(QString, footerFormat);
        QFETCH(QString, footer);
        DataPacket p;
        p.fields = {{QStringLiteral("Summ"), FieldType::Float, 0, 0}};
        for (double v : {1000.006, 1000.006, 1000.006})
            p.rows.append({Value(v)});
        ClientDataSet rows;
        rows.setData(p);
        rows.fieldByName(QStringLiteral("Summ"))->setDisplayFormat(fieldFormat);
        DataGrid g;
        DataGridColumn summ;
        summ.fieldName = QStringLiteral("Summ");
        summ.displayFormat = columnFormat;
        summ.footers = {DataGridFooterCell{DataGridFooterCell::Kind::Sum, {}, {}, footerFormat}};
        g.setColumns({summ});
        g.setFooterRowCount(1);
        g.setDataSet(&rows);
        QCOMPARE(g.footerText(0, 0), footer);
        // An edit counts as it is shown too.
        rows.first();
        rows.edit();
        rows.fieldByName(QStringLiteral("Summ"))->setValue(Value(0.004));
        rows.post();
        if (!fieldFormat.isEmpty())
            QCOMPARE(g.footerValue(0, 0).toDouble(), 2000.02);
    }

    // Would catch a refused value leaving the dataset in edit state.
    void refusedEditCancels() {
        QVERIFY(!grid->model()->setData(grid->model()->index(0, col("Summ")), QStringLiteral("abc"),
                                        Qt::EditRole));
        QCOMPARE(ds->state(), DataSetState::Browse);
        grid->setReadOnly(true);
        QVERIFY(!(grid->model()->flags(grid->model()->index(0, col("Summ"))) & Qt::ItemIsEditable));
    }

    // Would catch a letter typed into a number cell taken until the cell is left (a price "4x5,5" became
    // 0,00), and a half-typed number or a date that is none dropped at commit without a word.
    void typedCellsKeepToTheirField() {
        QTableView* view = grid->view();
        const auto editor = [view] {
            return qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
        };
        ds->setCurrentRow(1);
        grid->setCurrentColumn(col("Summ"));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_4); // the key opens the cell's editor and is its first
        QVERIFY(editor());
        QTest::keyClicks(editor(), QStringLiteral("x5,5"));
        QCOMPARE(editor()->text(), QStringLiteral("45,5"));
        QCOMPARE(NumberField::note(editor())->text(),
                 QStringLiteral("В поле «Summ» допускается только число"));
        QTest::keyClick(editor(), Qt::Key_Return);
        QTRY_COMPARE(ds->valueAt(1, ds->fieldIndex(QStringLiteral("Summ"))).toDouble(), 45.5);

        struct Case {
            const char* field;
            QString typed;
            QString said;
        };
        const Case cases[] = {
            {"Summ", QStringLiteral("1 23"), QStringLiteral("Поле «Summ»: \"1 23\" не является числом")},
            {"id_Oper", QStringLiteral("-"), QStringLiteral("Поле «id_Oper»: \"-\" не является числом")},
            {"Dt", QStringLiteral("31.02.2026"),
             QStringLiteral("Поле «Dt»: \"31.02.2026\" не является датой")},
        };
        for (const Case& c : cases) {
            const Value before = ds->valueAt(1, ds->fieldIndex(QString::fromLatin1(c.field)));
            grid->setCurrentColumn(col(c.field));
            view->setFocus();
            QTest::keyClick(view, Qt::Key_F2);
            QVERIFY(editor());
            editor()->selectAll();
            QTest::keyClicks(editor(), c.typed);
            MessageScript boxes;
            boxes.answer(MessageButton::Ok);
            QTest::keyClick(editor(), Qt::Key_Return);
            QTRY_COMPARE(boxes.texts(), QStringList{c.said});
            // The cell keeps its value and its editor the text, to be mended.
            QVERIFY(Value::sameValue(ds->valueAt(1, ds->fieldIndex(QString::fromLatin1(c.field))), before));
            QCOMPARE(view->currentIndex().column(), col(c.field));
            QVERIFY(editor());
            QCOMPARE(editor()->text(), c.typed);
            QTest::keyClick(editor(), Qt::Key_Escape);
        }
    }

    void multiLevelCaptions() {
        QVector<DataGridColumn> cols(4);
        cols[0].fieldName = QStringLiteral("Name");
        cols[0].title = QStringLiteral("Операция|Имя");
        cols[1].fieldName = QStringLiteral("id_Oper");
        cols[1].title = QStringLiteral("Операция | Код");
        cols[2].fieldName = QStringLiteral("Summ");
        cols[2].title = QStringLiteral("Сумма");
        cols[3].fieldName = QStringLiteral("Dt");
        grid->setColumns(cols);
        QCOMPARE(grid->titleLevelCount(), 2);
        QCOMPARE(grid->header()->captionLevels(1), (QStringList{"Операция", "Код"}));
        QCOMPARE(grid->columnTitle(3), QStringLiteral("Dt"));
        QCOMPARE(grid->header()->sizeHint().height(), 2 * grid->header()->lineHeight());
        // A refusal names the column by the line the user reads over it, not with its band.
        QTableView* view = grid->view();
        ds->setCurrentRow(0);
        grid->setCurrentColumn(col("id_Oper"));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F2);
        auto* code = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
        QVERIFY(code);
        QTest::keyClicks(code, QStringLiteral("x"));
        QCOMPARE(NumberField::note(code)->text(),
                 QStringLiteral("В поле «Код» допускается только целое число"));
        QTest::keyClick(code, Qt::Key_Escape);
        grid->setFilterRowVisible(true);
        QVERIFY(grid->header()->sizeHint().height() > 2 * grid->header()->lineHeight());
        // Hiding the only two-level columns leaves one level.
        grid->setColumnVisible(0, false);
        grid->setColumnVisible(1, false);
        QCOMPARE(grid->titleLevelCount(), 1);
        QVERIFY(!grid->grab().isNull());
    }

    // An upward caption makes the title row as tall as its text; hidden, it no longer counts, and the
    // frozen part's title row keeps the same height.
    void verticalTitleGrowsTheTitleRow() {
        QVector<DataGridColumn> cols(3);
        cols[0].fieldName = QStringLiteral("Name");
        cols[1].fieldName = QStringLiteral("id_Oper");
        cols[1].title = QStringLiteral("Проверено бухгалтером");
        cols[1].verticalTitle = true;
        cols[1].width = 30;
        cols[2].fieldName = QStringLiteral("Summ");
        grid->setColumns(cols);
        DataGridHeader* h = grid->header();
        const int text = h->fontMetrics().horizontalAdvance(QStringLiteral("Проверено бухгалтером"));
        QVERIFY(h->titleHeight() > text);
        QCOMPARE(h->sizeHint().height(), h->titleHeight());
        QVERIFY(grid->model()->headerData(1, Qt::Horizontal, DataGridHeader::VerticalTitleRole).toBool());
        QVERIFY(!grid->model()->headerData(0, Qt::Horizontal, DataGridHeader::VerticalTitleRole).toBool());
        grid->setFrozenColumns(2);
        auto* frozenHeader =
            qobject_cast<DataGridHeader*>(static_cast<QTableView*>(grid->frozenView())->horizontalHeader());
        QVERIFY(frozenHeader);
        QCOMPARE(frozenHeader->titleHeight(), h->titleHeight());
        QVERIFY(!grid->grab().isNull());
        grid->setFrozenColumns(0);
        grid->setColumnVisible(1, false);
        QCOMPARE(h->titleHeight(), h->lineHeight());
    }

    // The style leaves a clip behind after drawing a title's frame: markers and upward captions drawn
    // after it vanished. Counts dark pixels where each must be.
    void markersAndUpwardCaptionsArePainted() {
        QVector<DataGridColumn> cols(3);
        cols[0].fieldName = QStringLiteral("Name");
        cols[1].fieldName = QStringLiteral("id_Oper");
        cols[1].title = QStringLiteral("Проверено");
        cols[1].verticalTitle = true;
        cols[1].width = 30;
        cols[2].fieldName = QStringLiteral("Summ");
        grid->setColumns(cols);
        grid->resize(400, 250);
        grid->show();
        grid->setSortKeys({{2, true}});
        QCoreApplication::processEvents();
        DataGridHeader* h = grid->header();
        const QImage img = h->viewport()->grab().toImage();
        const auto dark = [&](int column, int fromRight, int width) {
            const int x0 = h->sectionViewportPosition(column) + h->sectionSize(column) - fromRight;
            int n = 0;
            for (int x = x0; x < x0 + width; ++x)
                for (int y = 0; y < h->titleHeight(); ++y)
                    if (qGray(img.pixel(x, y)) < 100)
                        ++n;
            return n;
        };
        QVERIFY(dark(2, 14, 12) > 5);                     // the sort marker
        QVERIFY(dark(1, h->sectionSize(1) - 2, 26) > 20); // the upward caption
        QCOMPARE(dark(0, 14, 12), 0);                     // no marker on an unsorted column
    }

    // Would catch a layout that loses order, widths, hidden columns or the sort on the way back.
    void layoutRoundTrip() {
        grid->setColumnWidth(col("Name"), 123);
        grid->setColumnVisible(col("Dt"), false);
        grid->moveColumn(col("Summ"), 0);
        grid->setSortKeys({{col("Summ"), true}});
        const QByteArray saved = grid->saveLayout();

        ClientDataSet ds2;
        ds2.setData(operations());
        DataGrid other;
        other.setDataSet(&ds2);
        QVERIFY(other.restoreLayout(saved));
        QCOMPARE(other.columnWidth(other.columnOfField(QStringLiteral("Name"))), 123);
        QVERIFY(!other.isColumnVisible(other.columnOfField(QStringLiteral("Dt"))));
        QCOMPARE(other.visibleColumns().first(), other.columnOfField(QStringLiteral("Summ")));
        QCOMPARE(other.sortKeys().size(), 1);
        QVERIFY(other.sortKeys().first().descending);
        QCOMPARE(idsInOrder(ds2), (QVector<qint64>{5, 2, 1, 3, 4}));
        QCOMPARE(other.saveLayout(), saved);

        QVERIFY(!other.restoreLayout("not json"));
        QCOMPARE(other.columnWidth(other.columnOfField(QStringLiteral("Name"))), 123);
    }

    void currentRowFollowsBothWays() {
        QSignalSpy moved(grid.get(), &DataGrid::currentRowChanged);
        ds->setCurrentRow(3);
        QCOMPARE(grid->view()->currentIndex().row(), 3);
        QVERIFY(!moved.isEmpty());
        const QRect cell = grid->view()->visualRect(grid->model()->index(1, 0));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(ds->currentRow(), 1);

        QSignalSpy activated(grid.get(), &DataGrid::rowActivated);
        grid->view()->setFocus();
        QTest::keyClick(grid->view(), Qt::Key_Return);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toInt(), 1);
    }

    void multiSelectAndRowStyle() {
        grid->setKeyField(QStringLiteral("id_Oper"));
        grid->setMultiSelect(true);
        grid->selectRows({1, 3});
        QCOMPARE(grid->selectedRows(), (QVector<int>{1, 3}));
        QCOMPARE(grid->selectedKeys(), (QVector<Value>{Value(qint64(2)), Value(qint64(4))}));
        // Moving the cursor keeps a multi-selection.
        ds->setCurrentRow(4);
        QCOMPARE(grid->selectedRows(), (QVector<int>{1, 3}));

        const int idField = ds->fieldIndex(QStringLiteral("id_Oper"));
        grid->setRowStyleFunction([&](int row, DataGridRowStyle& s) {
            if (ds->valueAt(row, idField).toInt() == 4) {
                s.foreground = Qt::gray;
                s.strikeOut = true;
            }
        });
        const QModelIndex styled = grid->model()->index(3, 0);
        QCOMPARE(grid->model()->data(styled, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::gray));
        QVERIFY(grid->model()->data(styled, Qt::FontRole).value<QFont>().strikeOut());
        QVERIFY(!grid->model()->data(grid->model()->index(0, 0), Qt::FontRole).isValid());
    }

    // Would catch a drag that selects rows instead of cells, a rectangle that leaks into selectedRows(),
    // cells selected but not painted so, or a current row left at the drag's start.
    void dragSelectsARectangleOfCells_data() {
        QTest::addColumn<bool>("multiSelect");
        QTest::newRow("single-select") << false;
        QTest::newRow("multi-select") << true;
    }
    void dragSelectsARectangleOfCells() {
        QFETCH(bool, multiSelect);
        grid->setMultiSelect(multiSelect);
        grid->moveColumn(col("Dt"), 1); // display order: Name, Dt, id_Oper, Summ
        QTableView* view = grid->view();
        QSignalSpy changed(grid.get(), &DataGrid::selectionChanged);
        dragCells(view, 3, col("Dt"), view, 1, col("id_Oper"));
        QCOMPARE(grid->selectionRect(), QRect(QPoint(1, 1), QPoint(2, 3)));
        QVERIFY(grid->selectedRows().isEmpty());
        QCOMPARE(ds->currentRow(), 1);
        QVERIFY(!changed.isEmpty());

        const QItemSelectionModel* sel = view->selectionModel();
        const auto selected = [&](int row, const char* field) {
            return sel->isSelected(grid->model()->index(row, col(field)));
        };
        QVERIFY(selected(2, "Dt") && selected(3, "id_Oper"));
        QVERIFY(!selected(2, "Name") && !selected(2, "Summ") && !selected(0, "Dt") && !selected(4, "Dt"));
        const QImage shot = view->viewport()->grab().toImage();
        const auto background = [&](int row, const char* field) {
            const QRect r = view->visualRect(grid->model()->index(row, col(field)));
            return shot.pixelColor(r.left() + 2, r.top() + 2);
        };
        QCOMPARE(background(2, "Dt"), background(3, "id_Oper"));
        QVERIFY(background(2, "Dt") != background(2, "Name"));
        QVERIFY(background(2, "Dt") != background(0, "Dt"));

        // The context menu of the rectangle must find it still there.
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cellCenter(view, 2, col("id_Oper")));
        QCOMPARE(grid->selectionRect(), QRect(QPoint(1, 1), QPoint(2, 3)));
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cellCenter(view, 0, col("Summ")));
        QVERIFY(!grid->selectionRect().isValid());
    }

    // Would catch a rectangle that outlives what replaces it, so that a later copy or sum would act on
    // cells the user no longer sees selected.
    void rectangleEndsWithEveryOtherSelection_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVector<int>>("rowsAfter");
        QTest::newRow("click") << "click" << QVector<int>{0};
        QTest::newRow("ctrl-click") << "ctrl-click" << QVector<int>{0};
        QTest::newRow("key move") << "key down" << QVector<int>{4};
        QTest::newRow("drag back to the first cell") << "drag back" << QVector<int>{1};
        QTest::newRow("clearSelection") << "clear" << QVector<int>{};
        QTest::newRow("selectRows") << "select rows" << QVector<int>{2, 4};
        QTest::newRow("selectAllRows") << "select all" << QVector<int>{0, 1, 2, 3, 4};
        QTest::newRow("refilter") << "refilter" << QVector<int>{};
    }
    void rectangleEndsWithEveryOtherSelection() {
        QFETCH(QString, action);
        QFETCH(QVector<int>, rowsAfter);
        grid->setMultiSelect(true); // a multi-select grid keeps a selection through most of these
        QTableView* view = grid->view();
        QWidget* vp = view->viewport();
        if (action == QLatin1String("drag back")) {
            const QPoint start = cellCenter(view, 1, col("Name"));
            QTest::mousePress(vp, Qt::LeftButton, {}, start);
            QTest::mouseMove(vp, cellCenter(view, 3, col("Summ")));
            QVERIFY(grid->selectionRect().isValid());
            QTest::mouseMove(vp, start + QPoint(3, 0));
            QTest::mouseRelease(vp, Qt::LeftButton, {}, start + QPoint(3, 0));
        } else {
            dragCells(view, 1, col("Name"), view, 3, col("Summ"));
            QVERIFY(grid->selectionRect().isValid());
        }
        if (action == QLatin1String("click")) {
            QTest::mouseClick(vp, Qt::LeftButton, {}, cellCenter(view, 0, col("Summ")));
        } else if (action == QLatin1String("ctrl-click")) {
            QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, cellCenter(view, 0, col("Summ")));
        } else if (action == QLatin1String("key down")) {
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Down);
        } else if (action == QLatin1String("clear")) {
            grid->clearSelection();
        } else if (action == QLatin1String("select rows")) {
            grid->selectRows({2, 4});
        } else if (action == QLatin1String("select all")) {
            grid->selectAllRows();
        } else if (action == QLatin1String("refilter")) {
            ds->setFilter(QStringLiteral("id_Oper > 0"));
            ds->setFiltered(true);
        }
        QVERIFY(!grid->selectionRect().isValid());
        QCOMPARE(grid->selectedRows(), rowsAfter);
        if (action != QLatin1String("select all") && action != QLatin1String("select rows"))
            QVERIFY(!view->selectionModel()->isSelected(grid->model()->index(2, col("Name"))));
    }

    // Would catch frozen columns that scroll away with the others, or an overlay that the scrolled
    // columns paint over.
    void frozenColumnsStayWhileOthersScroll() {
        for (int c = 0; c < grid->columnCount(); ++c)
            grid->setColumnWidth(c, 220);
        grid->setFrozenColumns(1);
        QTableView* frozen = grid->frozenView();
        QVERIFY(frozen);
        QTableView* view = grid->view();
        const QPoint frozenCell = cellInGrid(*grid, frozen, 0, col("Name"));
        const QPoint scrolledCell = cellInGrid(*grid, view, 0, col("Dt"));
        QCoreApplication::processEvents(); // the view lays its scroll range out after the new widths
        QScrollBar* bar = view->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QVERIFY(cellInGrid(*grid, view, 0, col("Dt")).x() < scrolledCell.x());
        QCOMPARE(cellInGrid(*grid, frozen, 0, col("Name")), frozenCell);
        QCOMPARE(frozenCell, view->viewport()->mapTo(grid.get(), QPoint(0, 0)));
        QWidget* onTop = grid->childAt(frozenCell + QPoint(5, 5));
        QVERIFY(onTop == frozen->viewport() || frozen->viewport()->isAncestorOf(onTop));
        // Only the frozen column shows there; the others are hidden in the frozen part.
        QVERIFY(!frozen->isColumnHidden(col("Name")));
        QVERIFY(frozen->isColumnHidden(col("id_Oper")) && frozen->isColumnHidden(col("Dt")));
        QCOMPARE(frozen->width(), 220);

        // A cell under the overlay is never scrolled to in the main view: moving onto a scrolling column
        // brings it out beside the frozen part.
        ds->setCurrentRow(0);
        grid->setCurrentColumn(col("id_Oper"));
        view->scrollTo(grid->model()->index(0, col("id_Oper")));
        QVERIFY(view->visualRect(grid->model()->index(0, col("id_Oper"))).left() >= frozen->width());
    }

    // Would catch the two parts drifting apart by rows when either one is scrolled.
    void frozenPartScrollsWithTheRows() {
        QTableView* view = grid->view();
        // Room for two rows: three more lie below.
        grid->resize(700, 2 * view->frameWidth() + grid->header()->height() + 2 * view->rowHeight(0) +
                              view->horizontalScrollBar()->sizeHint().height());
        grid->setFrozenColumns(2);
        QTableView* frozen = grid->frozenView();
        QCoreApplication::processEvents();
        QScrollBar* bar = view->verticalScrollBar();
        QVERIFY(bar->maximum() >= 2);
        bar->setValue(2);
        QCOMPARE(frozen->rowAt(0), view->rowAt(0));
        QCOMPARE(cellInGrid(*grid, frozen, 2, col("Name")).y(), cellInGrid(*grid, view, 2, col("Summ")).y());
        frozen->verticalScrollBar()->setValue(1); // the wheel over the frozen part
        QCOMPARE(bar->value(), 1);
        QCOMPARE(view->rowAt(0), frozen->rowAt(0));
        QCOMPARE(frozen->horizontalHeader()->height(), view->horizontalHeader()->height());
    }

    // Would catch a frozen part that keeps old widths, misses a moved or hidden column, leaves the filter
    // cells under the scrolling titles, or whose titles do not sort and whose rows do not activate.
    void frozenPartFollowsTheColumns() {
        grid->setFilterRowVisible(true);
        grid->setFrozenColumns(2); // Name, id_Oper
        QTableView* frozen = grid->frozenView();
        auto* titles = static_cast<DataGridHeader*>(frozen->horizontalHeader());
        QCOMPARE(frozen->horizontalHeader()->height(), grid->header()->height());

        grid->setColumnWidth(col("Name"), 77);
        QCOMPARE(frozen->columnWidth(col("Name")), 77);
        QCOMPARE(frozen->width(), 77 + grid->columnWidth(col("id_Oper")));
        titles->resizeSection(col("id_Oper"), 66); // dragged on the frozen titles
        QCOMPARE(grid->columnWidth(col("id_Oper")), 66);
        QCOMPARE(frozen->width(), 77 + 66);

        grid->moveColumn(col("Summ"), 0);
        QVERIFY(!frozen->isColumnHidden(col("Summ")) && !frozen->isColumnHidden(col("Name")));
        QVERIFY(frozen->isColumnHidden(col("id_Oper")));
        QCOMPARE(titles->visualIndex(col("Summ")), 0);
        grid->setColumnVisible(col("Summ"), false);
        QVERIFY(frozen->isColumnHidden(col("Summ")));
        QCOMPARE(frozen->width(), 77);

        // The filter cell of a frozen column stays over its column when the others scroll.
        QLineEdit* nameFilter = nullptr;
        for (QComboBox* e : titles->viewport()->findChildren<QComboBox*>()) {
            if (e->isVisible())
                nameFilter = e->lineEdit();
        }
        QVERIFY(nameFilter);
        QCOMPARE(nameFilter->parentWidget()->parentWidget()->mapTo(grid.get(), QPoint(0, 0)).x(),
                 cellInGrid(*grid, frozen, 0, col("Name")).x());
        grid->view()->horizontalScrollBar()->setValue(grid->view()->horizontalScrollBar()->maximum());
        QCOMPARE(nameFilter->parentWidget()->parentWidget()->mapTo(grid.get(), QPoint(0, 0)).x(),
                 cellInGrid(*grid, frozen, 0, col("Name")).x());

        clickTitle(titles, col("Name"));
        QCOMPARE(grid->sortKeys(), (QVector<DataGridSortKey>{{col("Name"), false}}));
        QCOMPARE(titles->visualIndex(col("Name")), grid->columnPosition(col("Name"))); // after the reset
        QVERIFY(!frozen->isColumnHidden(col("Name")));

        grid->setReadOnly(true); // an editable cell opens its editor on a double click instead
        QSignalSpy activated(grid.get(), &DataGrid::rowActivated);
        const QPoint cell = cellCenter(frozen, 2, col("Name"));
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(frozen->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseRelease(frozen->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toInt(), 2);
        QCOMPARE(ds->currentRow(), 2);
    }

    // Would catch an editor opened by the keyboard under the frozen part, where nobody sees it.
    void keyboardEditsAFrozenCellInTheFrozenPart() {
        grid->setFrozenColumns(1);
        ds->setCurrentRow(1);
        grid->setCurrentColumn(col("Name"));
        grid->view()->setFocus();
        QTest::keyClick(grid->view(), Qt::Key_F2);
        QTableView* frozen = grid->frozenView();
        QVERIFY(!frozen->viewport()->findChildren<QLineEdit*>().isEmpty());
        QVERIFY(grid->view()->viewport()->findChildren<QLineEdit*>().isEmpty());
    }

    // Would catch a drag that cannot cross from the frozen part into the scrolling one.
    void rectangleAcrossTheFrozenPart() {
        grid->setFrozenColumns(1);
        dragCells(grid->frozenView(), 0, col("Name"), grid->view(), 2, col("Summ"));
        QCOMPARE(grid->selectionRect(), QRect(QPoint(0, 0), QPoint(2, 2)));
        QVERIFY(grid->frozenView()->selectionModel()->isSelected(grid->model()->index(1, col("Name"))));
    }

    // Would catch an overlay left behind by 0, a negative count taken literally, or a count leaking into
    // the layout text.
    void unfreezingRemovesTheOverlay() {
        grid->setFilterRowVisible(true);
        const QByteArray layout = grid->saveLayout();
        grid->setFrozenColumns(2);
        QCOMPARE(grid->frozenColumns(), 2);
        QCOMPARE(grid->saveLayout(), layout);
        grid->setFrozenColumns(-3);
        QCOMPARE(grid->frozenColumns(), 0);
        QVERIFY(!grid->frozenView());
        QCOMPARE(grid->view()->findChildren<QTableView*>().size(), 0);
        // Every filter cell is back on the grid's own title row.
        QCOMPARE(grid->header()->viewport()->findChildren<QComboBox*>().size(), grid->columnCount());
        QVERIFY(!grid->grab().isNull());
    }

    // Would catch a model that reads stale rows after the dataset reopens with other fields.
    // Would catch Boolean cells read as "True"/"False" texts, a Null one shown ticked, a read-only grid
    // letting the user tick, or a tick not reaching the dataset.
    void booleanCellsAreCheckBoxes_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("columnFormat");
        QTest::newRow("editable") << false << QString();
        QTest::newRow("read-only") << true << QString();
        QTest::newRow("a column showing words") << false << QStringLiteral("Да;Нет");
    }
    void booleanCellsAreCheckBoxes() {
        QFETCH(bool, readOnly);
        QFETCH(QString, columnFormat);
        DataPacket p;
        p.fields = {{QStringLiteral("Name"), FieldType::String, 20, 0},
                    {QStringLiteral("FastAccess"), FieldType::Boolean, 0, 0}};
        p.rows = {{Value("Рубль"), Value(true)}, {Value("Доллар"), Value(false)}, {Value("Евро"), Value()}};
        ClientDataSet currencies;
        currencies.setData(p);
        DataGrid g;
        g.setDataSet(&currencies);
        DataGridColumn name;
        name.fieldName = QStringLiteral("Name");
        DataGridColumn flag;
        flag.fieldName = QStringLiteral("FastAccess");
        flag.displayFormat = columnFormat;
        g.setColumns({name, flag});
        g.setReadOnly(readOnly);
        QAbstractItemModel* m = g.model();
        const auto cell = [&](int row) { return m->index(row, 1); };
        if (!columnFormat.isEmpty()) {
            QVERIFY(!m->data(cell(0), Qt::CheckStateRole).isValid());
            QVERIFY(!m->flags(cell(0)).testFlag(Qt::ItemIsUserCheckable));
            return;
        }
        QCOMPARE(m->data(cell(0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m->data(cell(1), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(m->data(cell(2), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        for (int r = 0; r < 3; ++r)
            QCOMPARE(m->data(cell(r), Qt::DisplayRole).toString(), QString());
        QCOMPARE(m->flags(cell(1)).testFlag(Qt::ItemIsUserCheckable), !readOnly);
        QVERIFY(!m->flags(cell(1)).testFlag(Qt::ItemIsEditable)); // no text editor over a check box
        QCOMPARE(m->setData(cell(1), Qt::Checked, Qt::CheckStateRole), !readOnly);
        QCOMPARE(currencies.valueAt(1, 1), readOnly ? Value(false) : Value(true));
        QCOMPARE(m->data(m->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Доллар"));
    }

    // Would catch a column cut to "ПАО «С…" beside empty space (also when the row came after the grid showed
    // its list or its definition gave it a narrower width), a fitted column wider than its cap, and the
    // width of a flag column or one the saved layout set being fitted over.
    void columnsFitTheirTexts() {
        const QString longName = QStringLiteral("ПАО «Сбербанк России»");
        DataPacket p;
        p.fields = {{QStringLiteral("Name"), FieldType::String, 80, 0},
                    {QStringLiteral("Note"), FieldType::String, 8, 0},
                    {QStringLiteral("Code"), FieldType::String, 80, 0},
                    {QStringLiteral("Memo"), FieldType::String, 80, 0}};
        p.rows = {{Value("Касса"), Value(QString(200, QChar(u'ш'))), Value("01"), Value("x")}};
        ClientDataSet accounts;
        accounts.setData(p);
        DataGrid g;
        g.resize(900, 300);
        g.setDataSet(&accounts);
        DataGridColumn name, note, code, memo;
        name.fieldName = QStringLiteral("Name");
        name.title = QStringLiteral("Наименование");
        name.width = 60; // where it starts: the names need more
        note.fieldName = QStringLiteral("Note");
        code.fieldName = QStringLiteral("Code");
        code.width = 40; // a flag column, narrow on purpose
        code.verticalTitle = true;
        memo.fieldName = QStringLiteral("Memo");
        memo.title = QStringLiteral("Визирование документов");
        g.setColumns({name, note, code, memo});
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const QFontMetrics fm = g.view()->fontMetrics();
        QVERIFY(g.columnWidth(3) > fm.horizontalAdvance(memo.title)); // the title, not the one letter
        QCOMPARE(g.columnWidth(1), DataGrid::MaxFittedWidth);
        QCOMPARE(g.columnWidth(2), 40);

        g.setColumnWidth(3, 150); // as a saved layout does

        // Rows with a longer text arrive: the fitted column widens to show it whole.
        p.rows.append({Value(longName), Value("y"), Value("0000000001"), Value("x")});
        accounts.close();
        accounts.setData(p);
        QVERIFY(g.columnWidth(0) > fm.horizontalAdvance(longName));
        QCOMPARE(g.columnWidth(2), 40);
        QCOMPARE(g.columnWidth(3), 150);

        // A larger font: the letters are measured anew, not taken from the last fit.
        QFont larger = g.view()->font();
        larger.setPointSizeF(larger.pointSizeF() * 1.5);
        g.view()->setFont(larger);
        accounts.close();
        accounts.setData(p);
        QVERIFY(g.columnWidth(0) > QFontMetrics(larger).horizontalAdvance(longName));

        // A list filled row by row after the grid showed it (each row added blank, then given its values).
        const QString longer = longName + QStringLiteral(" 86");
        QVERIFY(QFontMetrics(larger).horizontalAdvance(longer) < DataGrid::MaxFittedWidth - 20);
        accounts.append();
        accounts.fieldByName(QStringLiteral("Name"))->setValue(Value(longer));
        accounts.fieldByName(QStringLiteral("Code"))->setValue(Value("0000000002"));
        accounts.fieldByName(QStringLiteral("Memo"))->setValue(Value(QString(40, QChar(u'ш'))));
        accounts.post();
        QVERIFY(g.columnWidth(0) > QFontMetrics(larger).horizontalAdvance(longer));
        QCOMPARE(g.columnWidth(2), 40);
        QCOMPARE(g.columnWidth(3), 150);

        // Rows the style shows in bold (new objects) are measured in bold: "Склад на Зареч…" was cut.
        g.setRowStyleFunction([](int row, DataGridRowStyle& style) { style.bold = row == 2; });
        QFont bold = larger;
        bold.setBold(true);
        QVERIFY(g.columnWidth(0) > QFontMetrics(bold).horizontalAdvance(longer));
    }

    // Would catch columns that change width as the user types into a title filter or sorts (a long name
    // below the first screenful brought up by the filter widened its column), a width the user dragged
    // being fitted over, and columns not fitted to rows read anew, or never fitted when the rows were
    // first read into a view that a filter left empty.
    void columnsKeepTheirWidthsThroughFiltersAndSorts() {
        const QString longName = QStringLiteral("ООО «Торговый дом Северо-Западного региона»");
        // 120 short names but one, the long one at row `at`.
        const auto names = [&](int at) {
            DataPacket p;
            p.fields = {{QStringLiteral("Name"), FieldType::String, 80, 0},
                        {QStringLiteral("Code"), FieldType::String, 80, 0}};
            for (int i = 0; i < 120; ++i)
                p.rows.append({Value(i == at ? longName : QStringLiteral("ИП %1").arg(i)), Value("01")});
            return p;
        };
        ClientDataSet rows;
        rows.setData(names(100));
        DataGrid g;
        g.resize(700, 300);
        g.setDataSet(&rows);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const QFontMetrics fm = g.view()->fontMetrics();
        const int fitted = g.columnWidth(0);
        QVERIFY(fitted < fm.horizontalAdvance(longName));
        g.header()->resizeSection(1, 150); // the user drags the column's edge

        g.setFilterText(0, QStringLiteral("Торговый"));
        QCOMPARE(rows.recordCount(), 1);
        QCOMPARE(g.columnWidth(0), fitted);
        QCOMPARE(g.columnWidth(1), 150);
        g.setFilterText(0, QString());
        g.setSortKeys({{0, true}});
        QCOMPARE(g.columnWidth(0), fitted);
        QCOMPARE(g.columnWidth(1), 150);

        // Rows read anew with the long name on screen: the fitted column widens, the dragged one stays.
        g.setSortKeys({});
        rows.close();
        rows.setData(names(0));
        QVERIFY(g.columnWidth(0) > fm.horizontalAdvance(longName));
        QCOMPARE(g.columnWidth(1), 150);

        // Read into a view the filter leaves empty: the columns fit to the first rows that do show.
        ClientDataSet filtered;
        filtered.setFilter(QStringLiteral("Code = 'none'"));
        filtered.setFiltered(true);
        filtered.setData(names(0));
        DataGrid h;
        h.resize(700, 300);
        h.setDataSet(&filtered);
        h.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h));
        QCOMPARE(filtered.recordCount(), 0);
        QVERIFY(h.columnWidth(0) < fm.horizontalAdvance(longName));
        h.setFilterText(0, QString()); // the grid's own filter replaces the one the rows were read under
        QVERIFY(filtered.recordCount() > 0);
        QVERIFY(h.columnWidth(0) > fm.horizontalAdvance(longName));
    }

    // Would catch a total cut short once a filter is taken off rows read under it: the column was fitted
    // to the smaller total of the rows shown then.
    void totalsWidenWhenAFilterShowsMoreRows() {
        DataPacket p;
        p.fields = {{QStringLiteral("Summ"), FieldType::Float, 0, 0},
                    {QStringLiteral("Kind"), FieldType::Integer, 0, 0}};
        p.rows.append({Value(1.5), Value(0)});
        for (int i = 0; i < 39; ++i)
            p.rows.append({Value(123456.78), Value(1)});
        ClientDataSet ds;
        ds.setFilter(QStringLiteral("Kind = 0"));
        ds.setFiltered(true);
        ds.setData(p);
        ds.fieldByName(QStringLiteral("Summ"))->setDisplayFormat(QStringLiteral("#,##0.00"));
        DataGrid g;
        g.resize(600, 300);
        DataGridColumn summ, kind;
        summ.fieldName = QStringLiteral("Summ");
        summ.title = QStringLiteral("Σ");
        summ.footers = {DataGridFooterCell{DataGridFooterCell::Kind::Sum, {}, {}, {}}};
        kind.fieldName = QStringLiteral("Kind");
        g.setColumns({summ, kind});
        g.setFooterRowCount(1);
        g.setDataSet(&ds);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QCOMPARE(g.footerText(0, 0), test::shown("1.50"));
        const QFontMetrics fm = g.view()->fontMetrics();

        g.setFilterText(1, QString()); // the grid's filter replaces the one the rows were read under
        const QString total = g.footerText(0, 0);
        QCOMPARE(total, test::shown("4,814,815.92"));
        QTRY_VERIFY(g.columnWidth(0) > fm.horizontalAdvance(total) + 7);
    }

    void quantityTotalAddsOnlyOneMeasure_data() {
        QTest::addColumn<QStringList>("measures");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("tip");
        const QString tip = QStringLiteral("Не суммируется: %1");
        QTest::newRow("grams and kilograms") << QStringList{"г", "кг", "г"} << QString() << tip.arg("г, кг");
        QTest::newRow("kilograms only")
            << QStringList{"кг", "кг", "кг"} << test::shown("120,220.00") << QString();
        QTest::newRow("a line without a measure")
            << QStringList{"кг", "", "кг"} << QString() << tip.arg("кг");
        QTest::newRow("one line") << QStringList{"г"} << test::shown("120,000.00") << QString();
    }
    // Would catch grams added to kilograms (120 000 г and 190 кг totalled 120 190,00): a total of unlike
    // measures stays blank and its tooltip says why; alike ones add up, and the figures' total beside them
    // keeps adding whatever the measures.
    void quantityTotalAddsOnlyOneMeasure() {
        QFETCH(QStringList, measures);
        QFETCH(QString, total);
        QFETCH(QString, tip);
        DataPacket p;
        p.fields = {{QStringLiteral("Amount"), FieldType::Float, 0, 0},
                    {QStringLiteral("Measure"), FieldType::String, 10, 0},
                    {QStringLiteral("Summ"), FieldType::Float, 0, 0}};
        const double amounts[] = {120000, 190, 30};
        for (int i = 0; i < measures.size(); ++i)
            p.rows.append(
                {Value(amounts[i]), measures[i].isEmpty() ? Value() : Value(measures[i]), Value(10.0)});
        ClientDataSet ds;
        ds.setData(p);
        for (const char* f : {"Amount", "Summ"})
            ds.fieldByName(QString::fromLatin1(f))->setDisplayFormat(QStringLiteral("#,##0.00"));
        DataGrid g;
        DataGridColumn amount, measure, summ;
        amount.fieldName = QStringLiteral("Amount");
        DataGridFooterCell alike;
        alike.kind = DataGridFooterCell::Kind::Sum;
        alike.alikeField = QStringLiteral("Measure");
        alike.unlikeTip = QStringLiteral("Не суммируется: %1");
        amount.footers = {alike};
        measure.fieldName = QStringLiteral("Measure");
        summ.fieldName = QStringLiteral("Summ");
        summ.footers = {DataGridFooterCell{DataGridFooterCell::Kind::Sum, {}, {}, {}}};
        g.setColumns({amount, measure, summ});
        g.setFooterRowCount(1);
        g.setDataSet(&ds);
        QCOMPARE(g.footerText(0, 0), total);
        QCOMPARE(g.footerTip(0, 0), tip);
        QCOMPARE(g.footerText(2, 0), test::shown(measures.size() == 1 ? "10.00" : "30.00"));
        QCOMPARE(g.footerTip(2, 0), QString());
        // A measure changed to match the others brings the total back.
        if (measures.size() == 3) {
            ds.first();
            for (int i = 0; i < 3; ++i, ds.next()) {
                ds.edit();
                ds.fieldByName(QStringLiteral("Measure"))->setValue(Value(QStringLiteral("кг")));
                ds.post();
            }
            QCOMPARE(g.footerText(0, 0), test::shown("120,220.00"));
            QCOMPARE(g.footerTip(0, 0), QString());
        }
    }

    // Would catch a total cut to "137,77…" in a column fitted to the figures it adds up, shown before or
    // after the rows came, and a width the window set being widened for it.
    void totalsFitTheirColumns_data() {
        QTest::addColumn<bool>("footerFirst");
        QTest::newRow("footer row set before the rows") << true;
        QTest::newRow("footer row set after the rows") << false;
    }
    // A running-number column counts the rows as the grid shows them, whatever the field holds, through
    // deletes and another order.
    void rowNumberColumnCountsTheView() {
        DataPacket p;
        p.fields = {{QStringLiteral("Numb"), FieldType::Integer, 0, 0},
                    {QStringLiteral("Name"), FieldType::String, 10, 0}};
        for (const char* n : {"c", "a", "d", "b"})
            p.rows.append({Value(99), Value(QString::fromLatin1(n))});
        ClientDataSet ds;
        ds.setData(p);
        DataGrid g;
        DataGridColumn numb, name;
        numb.fieldName = QStringLiteral("Numb");
        numb.rowNumber = true;
        name.fieldName = QStringLiteral("Name");
        g.setColumns({numb, name});
        g.setDataSet(&ds);
        auto shown = [&] {
            QStringList out;
            for (int r = 0; r < g.model()->rowCount(); ++r)
                out << g.model()->data(g.model()->index(r, 0), Qt::DisplayRole).toString() +
                           g.model()->data(g.model()->index(r, 1), Qt::DisplayRole).toString();
            return out;
        };
        QCOMPARE(shown(), QStringList({"1c", "2a", "3d", "4b"}));
        ds.setRecNo(2);
        ds.deleteRecord();
        QCOMPARE(shown(), QStringList({"1c", "2d", "3b"}));
        ds.setIndexFieldNames(QStringLiteral("Name"));
        QCOMPARE(shown(), QStringList({"1b", "2c", "3d"}));
        // The document windows' number columns name no field at all.
        numb.fieldName.clear();
        g.setColumns({numb, name});
        QCOMPARE(shown(), QStringList({"1b", "2c", "3d"}));
    }

    void totalsFitTheirColumns() {
        QFETCH(bool, footerFirst);
        DataPacket p;
        p.fields = {{QStringLiteral("Summ"), FieldType::Float, 0, 0},
                    {QStringLiteral("Fixed"), FieldType::Float, 0, 0}};
        for (int i = 0; i < 40; ++i)
            p.rows.append({Value(3456.78), Value(3456.78)});
        ClientDataSet ds;
        ds.setData(p);
        ds.fieldByName(QStringLiteral("Summ"))->setDisplayFormat(QStringLiteral("#,##0.00"));
        ds.fieldByName(QStringLiteral("Fixed"))->setDisplayFormat(QStringLiteral("#,##0.00"));
        DataGrid g;
        g.resize(600, 300);
        DataGridColumn summ, fixed;
        summ.fieldName = QStringLiteral("Summ");
        summ.title = QStringLiteral("Σ");
        fixed.fieldName = QStringLiteral("Fixed");
        fixed.width = 50;
        summ.footers = fixed.footers = {DataGridFooterCell{DataGridFooterCell::Kind::Sum, {}, {}, {}}};
        g.setColumns({summ, fixed});
        if (footerFirst)
            g.setFooterRowCount(1);
        g.setDataSet(&ds);
        if (!footerFirst)
            g.setFooterRowCount(1);
        const QFontMetrics fm = g.view()->fontMetrics();
        const QString total = g.footerText(0, 0);
        QCOMPARE(total, test::shown("138,271.20"));
        QVERIFY(g.columnWidth(0) > fm.horizontalAdvance(total) + 7);
        // A narrower width in the definition is where the column starts, not a cut.
        QVERIFY(g.columnWidth(1) > fm.horizontalAdvance(total) + 7);
    }

    void firstLoadIsOneReset_data() {
        QTest::addColumn<bool>("givenColumns");
        QTest::addColumn<bool>("openBefore");
        QTest::addColumn<bool>("columnsFirst");
        QTest::newRow("columns, then an open data set") << true << true << true;
        QTest::newRow("columns, then a data set opened after") << true << false << true;
        QTest::newRow("a closed data set, columns, then its rows") << true << false << false;
        QTest::newRow("an open data set, then columns") << true << true << false;
        QTest::newRow("an open data set, columns from its fields") << false << true << false;
        QTest::newRow("a closed data set, columns from its fields when it opens") << false << false << false;
    }
    // Would catch a grid's first load reset twice, once for the columns and again for the rows (each
    // reset fits the columns again), and a load left half-told: every row and column is there after it.
    void firstLoadIsOneReset() {
        QFETCH(bool, givenColumns);
        QFETCH(bool, openBefore);
        QFETCH(bool, columnsFirst);
        ClientDataSet rows;
        if (openBefore)
            rows.setData(operations());
        DataGrid g;
        g.resize(500, 200);
        g.setFilterRowVisible(true);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QSignalSpy resets(g.model(), &QAbstractItemModel::modelReset);
        QVector<DataGridColumn> cols(2);
        cols[0].fieldName = QStringLiteral("id_Oper");
        cols[1].fieldName = QStringLiteral("Name");
        if (givenColumns && columnsFirst)
            g.setColumns(cols);
        g.setDataSet(&rows);
        if (givenColumns && !columnsFirst)
            g.setColumns(cols);
        if (!openBefore)
            rows.setData(operations());
        QCOMPARE(resets.size(), 1);
        QCOMPARE(g.columnCount(), givenColumns ? 2 : 4);
        QCOMPARE(g.model()->rowCount(), 5);
        const QModelIndex last = g.model()->index(4, g.columnOfField(QStringLiteral("Name")));
        QCOMPARE(g.model()->data(last, Qt::DisplayRole).toString(), QStringLiteral("echo;alpha"));
        QCOMPARE(g.header()->count(), g.columnCount());
        QCOMPARE(g.view()->currentIndex().row(), rows.currentRow());
        QVERIFY(filterEditor(g, g.columnOfField(QStringLiteral("Name")))->isEnabled());
        QVERIFY(g.columnWidth(g.columnOfField(QStringLiteral("Name"))) >=
                g.view()->fontMetrics().horizontalAdvance(QStringLiteral("echo;alpha")));
    }

    // Would catch the filter cell's text set again when it shows it already: the cursor of a user typing
    // there jumps to the end, and its editor tells of a change no one made.
    void filterCellKeepsItsTextWhenShownAgain() {
        grid->setFilterRowVisible(true);
        QLineEdit* edit = filterEditor(*grid, col("Name"));
        QVERIFY(edit);
        grid->setFilterText(col("Name"), QStringLiteral("alp"));
        QCOMPARE(edit->text(), grid->filterText(col("Name")));
        edit->setCursorPosition(1);
        QSignalSpy changed(edit, &QLineEdit::textChanged);
        const DataGridFilter same = grid->columnFilter(col("Name"));
        grid->setColumnFilter(col("Name"), same);
        grid->setFilterText(col("Name"), grid->filterText(col("Name")));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(edit->cursorPosition(), 1);
        grid->setFilterText(col("Name"), QStringLiteral("bra"));
        QCOMPARE(edit->text(), grid->filterText(col("Name")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(idsInOrder(*ds), (QVector<qint64>{4}));
    }

    void datasetReopenResetsModel() {
        DataPacket p;
        p.fields = {{QStringLiteral("X"), FieldType::Integer, 0, 0}};
        p.rows = {{Value(7)}};
        ds->close();
        ds->setData(p);
        // The grid made its columns from the fields, so it makes them again.
        QCOMPARE(grid->columnCount(), 1);
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->data(grid->model()->index(0, 0), Qt::DisplayRole).toString(),
                 QStringLiteral("7"));

        // Columns the owner gave stay; a missing field shows empty cells.
        DataGridColumn gone;
        gone.fieldName = QStringLiteral("Name");
        grid->setColumns({gone});
        ds->close();
        ds->setData(p);
        QCOMPARE(grid->columnCount(), 1);
        QCOMPARE(grid->model()->data(grid->model()->index(0, 0), Qt::DisplayRole).toString(), QString());
    }

    // Would catch a title wider than its column drawn centred and cut at both ends ("именовани"): it
    // wraps at its spaces when the cell has lines to spare, else it ends in an ellipsis.
    void titlesThatDoNotFit_data() {
        QTest::addColumn<QString>("title");
        // The width: the advance of this many first characters; 0 all, -1 the widest word.
        QTest::addColumn<int>("widthOf");
        QTest::addColumn<int>("lines");     // the cell's height in lines
        QTest::addColumn<QString>("shown"); // "=" as it is, "wrap" at the spaces, "cut" with an ellipsis
        QTest::newRow("fits") << QStringLiteral("Кол-во") << 0 << 1 << QStringLiteral("=");
        QTest::newRow("one line: cut") << QStringLiteral("Наименование") << 5 << 1 << QStringLiteral("cut");
        QTest::newRow("two lines, words fit: wrapped")
            << QStringLiteral("Масса брутто") << -1 << 2 << QStringLiteral("wrap");
        QTest::newRow("one line, words fit: cut")
            << QStringLiteral("Масса брутто") << -1 << 1 << QStringLiteral("cut");
        QTest::newRow("a word wider than the cell: cut")
            << QStringLiteral("Код по ОКЕИ") << 2 << 3 << QStringLiteral("cut");
        QTest::newRow("more lines needed than the cell has: cut")
            << QStringLiteral("WWWW i WWWW i WWWW") << 4 << 2 << QStringLiteral("cut");
    }
    void titlesThatDoNotFit() {
        QFETCH(QString, title);
        QFETCH(int, widthOf);
        QFETCH(int, lines);
        QFETCH(QString, shown);
        const QFontMetrics fm(QApplication::font());
        int width = fm.horizontalAdvance(widthOf > 0 ? title.left(widthOf) : title);
        if (widthOf < 0) {
            width = 0;
            for (const QString& w : title.split(QLatin1Char(' ')))
                width = qMax(width, fm.horizontalAdvance(w));
        }
        bool wrapped = false;
        const QString out = DataGridHeader::fittedTitle(fm, title, width, lines * fm.lineSpacing(), &wrapped);
        if (shown == QLatin1String("=")) {
            QCOMPARE(out, title);
        } else if (shown == QLatin1String("wrap")) {
            QVERIFY(wrapped);
            QCOMPARE(QString(out).replace(QLatin1Char('\n'), QLatin1Char(' ')), title);
            for (const QString& line : out.split(QLatin1Char('\n')))
                QVERIFY2(fm.horizontalAdvance(line) <= width, qPrintable(line));
        } else {
            QVERIFY(!wrapped);
            QVERIFY2(out.endsWith(QChar(0x2026)), qPrintable(out));
            QVERIFY(fm.horizontalAdvance(out) <= width);
        }
    }
};

RAVEL_TEST_MAIN(TestDataGrid)

} // namespace tst_datagrid

#include "tst_datagrid.moc"
