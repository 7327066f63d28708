#include "platform/data/ClientDataSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridHeader.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace ravel;

namespace {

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

void clickTitle(DataGrid& grid, int column, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    DataGridHeader* h = grid.header();
    const QPoint p(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->titleHeight() - 4);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, p);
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

} // namespace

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

    // Would catch typing in the filter row not reaching the dataset, or the record jumping to the first row.
    void typedTitleFilterKeepsRecord() {
        grid->setFilterRowVisible(true);
        QVERIFY(ds->locate(QStringLiteral("id_Oper"), Value(5)));
        QLineEdit* edit = filterEditor(*grid, col("Name"));
        QVERIFY(edit);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("alp"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(idsInOrder(*ds), (QVector<qint64>{2, 5}));
        QCOMPARE(grid->currentKey().toInt(), 5);

        // A second column's condition is joined with AND; the record leaves the rows, the grid follows.
        QLineEdit* idEdit = filterEditor(*grid, col("id_Oper"));
        QVERIFY(idEdit && idEdit != edit);
        QTest::keyClicks(idEdit, QStringLiteral("<3"));
        QTest::keyClick(idEdit, Qt::Key_Return);
        QVERIFY(grid->buildFilterText().startsWith(QLatin1String("(Name LIKE")));
        QCOMPARE(idsInOrder(*ds), (QVector<qint64>{2}));
        QCOMPARE(grid->currentKey().toInt(), 2);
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
        QCOMPARE(grid->footerText(col("Summ"), 0), QStringLiteral("555.51"));
        QCOMPARE(grid->footerText(col("Name"), 0), QStringLiteral("5"));
        QCOMPARE(grid->footerText(col("Name"), 1), QStringLiteral("Итого"));

        // An edit through the grid's model.
        QVERIFY(grid->model()->setData(grid->model()->index(3, col("Summ")), QStringLiteral("10.5"),
                                       Qt::EditRole));
        QCOMPARE(ds->state(), DataSetState::Browse);
        QCOMPARE(grid->footerText(col("Summ"), 0), QStringLiteral("560.51"));

        // Rows appended and deleted through the dataset.
        ds->append();
        ds->fieldByName(QStringLiteral("Summ"))->setValue(Value(1.0));
        ds->post();
        QCOMPARE(grid->footerText(col("Summ"), 0), QStringLiteral("561.51"));
        QCOMPARE(grid->footerText(col("Name"), 0), QStringLiteral("6"));
        ds->deleteRecord();
        QCOMPARE(grid->footerText(col("Name"), 0), QStringLiteral("5"));

        // Only the visible rows count.
        grid->setFilterText(col("id_Oper"), QStringLiteral("<3"));
        QCOMPARE(grid->footerValue(col("Summ"), 0).toDouble(), 200.01);
    }

    // Would catch a refused value leaving the dataset in edit state.
    void refusedEditCancels() {
        QVERIFY(!grid->model()->setData(grid->model()->index(0, col("Summ")), QStringLiteral("abc"),
                                        Qt::EditRole));
        QCOMPARE(ds->state(), DataSetState::Browse);
        grid->setReadOnly(true);
        QVERIFY(!(grid->model()->flags(grid->model()->index(0, col("Summ"))) & Qt::ItemIsEditable));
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
        grid->setFilterRowVisible(true);
        QVERIFY(grid->header()->sizeHint().height() > 2 * grid->header()->lineHeight());
        // Hiding the only two-level columns leaves one level.
        grid->setColumnVisible(0, false);
        grid->setColumnVisible(1, false);
        QCOMPARE(grid->titleLevelCount(), 1);
        QVERIFY(!grid->grab().isNull());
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

    // Would catch a model that reads stale rows after the dataset reopens with other fields.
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
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
