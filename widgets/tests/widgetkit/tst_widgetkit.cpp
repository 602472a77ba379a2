/*
 * Drives the widget kit through data-driven Qt tests: each slot ending in _data adds named rows of
 * expected values, and the slot of the same name reads them with QFETCH and compares. ZoTable is
 * checked for its row counts and signals, inserted row heights, the cell and contents point its
 * mouse signals report, editability and key handling. The list and model table views are checked
 * for click and right-press selection, the tool button for image swaps on enter and leave, the
 * edits and the action for their signals. ManyRows records every row whose text a view asks for,
 * so ColumnFit can be shown to read only rows on screen. WorkProgress and runEventsUntilDone are
 * run inside the application's own event loop started with QCoreApplication::exec.
 */
#include "BackgroundWait.h"
#include "ColumnFit.h"
#include "WorkProgress.h"
#include "ZoAction.h"
#include "ZoLineEdit.h"
#include "ZoListView.h"
#include "ZoTable.h"
#include "ZoTableView.h"
#include "ZoTextEdit.h"
#include "ZoToolButton.h"

#include <QAbstractTableModel>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSemaphore>
#include <QSet>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <QtTest>

#include <algorithm>

using Ops = QStringList;
using Rows = QList<int>;

namespace {

// Runs "insert r n", "insert1 r", "hide r", "show r", "rows n" on the table.
void runOps(ZoTable& table, const QStringList& ops)
{
    // Each op is split on single spaces; w[1] and w[2] are read unchecked, so an op must carry the
    // numbers its verb takes. An unknown verb fails the running test through QFAIL.
    for (const QString& op : ops) {
        const QStringList w = op.split(QLatin1Char(' '));
        // "insert1" uses the one-argument overload; the "insert one twice" row expects it to add a
        // single row each time.
        if (w[0] == "insert")
            table.insertRows(w[1].toInt(), w[2].toInt());
        else if (w[0] == "insert1")
            table.insertRows(w[1].toInt());
        else if (w[0] == "hide")
            table.hideRow(w[1].toInt());
        else if (w[0] == "show")
            table.showRow(w[1].toInt());
        else if (w[0] == "rows")
            table.setNumRows(w[1].toInt());
        else
            QFAIL(qPrintable("unknown op " + op));
    }
}

// An 8x8 pixmap of one colour, so the first pixel of an icon tells which image became the icon.
QPixmap filled(const QColor& color)
{
    QPixmap p(8, 8);
    p.fill(color);
    return p;
}

// Colour of the icon's first pixel, or an invalid colour for a null icon.
QColor iconColor(const QToolButton& button)
{
    if (button.icon().isNull())
        return QColor();
    // Asked at 8x8, the size filled() makes, so pixel (0, 0) is the fill colour itself.
    return button.icon().pixmap(8, 8).toImage().pixelColor(0, 0);
}

// Sorted so the comparison ignores selection order: selecting rows 4, 0 and 2 compares equal to
// Rows{0, 2, 4}.
Rows selectedRowsOf(QAbstractItemView& view)
{
    Rows rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Viewport coordinates of the cell's middle; for a column at x 100 and 60 wide that is x 130.
QPoint cellCenter(QTableView& view, int row, int col)
{
    return QPoint(view.columnViewportPosition(col) + view.columnWidth(col) / 2,
                  view.rowViewportPosition(row) + view.rowHeight(row) / 2);
}

// Many rows of short texts, one of them wide; counts the rows whose texts
// were asked for. The first header is a long German one.
class ManyRows : public QAbstractTableModel
{
public:
    // Only the invisible root has rows and columns, so the model is a flat 100000 by 2 table.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 100000; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        // Every row whose display text is read lands here; mutable because data() is const.
        // columnsFitShownRows compares the largest entry with the last row on screen.
        asked.insert(index.row());
        // Only column 1 of wideRow holds 80 'W's; with the default -1 no row is wide.
        if (index.row() == wideRow && index.column() == 1)
            return QString(80, QLatin1Char('W'));
        return QString::number(index.row());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        // Section 0 is far wider as a header than its short cell numbers, so its width must come
        // from the header.
        return section == 0 ? QStringLiteral("Bundesland/Provinz der Aufnahme") : QStringLiteral("Nr");
    }
    void setWideRow(int row)
    {
        wideRow = row;
        // Signals only the one changed cell, which the "change" rows rely on to make the view
        // measure it again.
        emit dataChanged(index(row, 1), index(row, 1));
    }

    int wideRow = -1;
    mutable QSet<int> asked;
};

} // namespace

class WidgetKitTest : public QObject
{
    Q_OBJECT

private slots:
    void tableCounts_data();
    void tableCounts();
    void insertedRowHeights_data();
    void insertedRowHeights();
    void contentsClicks_data();
    void contentsClicks();
    void clickNeedsSameCell_data();
    void clickNeedsSameCell();
    void doubleClick();
    void keyAfterBase();
    void editability_data();
    void editability();
    void selectionAnnounced();
    void rightPress_data();
    void rightPress();
    void toolButtonImages_data();
    void toolButtonImages();
    void focusAnnounced_data();
    void focusAnnounced();
    void actionReportsText_data();
    void actionReportsText();
    void columnsFitShownRows_data();
    void columnsFitShownRows();
    void finishedProgressStaysHidden_data();
    void finishedProgressStaysHidden();
    void waitEndsWithTheWork_data();
    void waitEndsWithTheWork();
};

// "visible" is compared with anyRowVisible() as a number, "zoChanged" counts zoTableChanged and
// "changed" counts tableChanged. In "hide twice counts once", inserting three rows gives one
// zoTableChanged, the first hide gives one tableChanged and takes one row off, and hiding the
// hidden row again gives nothing.
void WidgetKitTest::tableCounts_data()
{
    QTest::addColumn<Ops>("ops");
    QTest::addColumn<int>("visible");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("zoChanged");
    QTest::addColumn<int>("changed");

    QTest::newRow("fresh") << Ops{} << 0 << 0 << 0 << 0;
    QTest::newRow("insert three") << Ops{"insert 0 3"} << 3 << 3 << 1 << 0;
    QTest::newRow("hide twice counts once") << Ops{"insert 0 3", "hide 1", "hide 1"} << 2 << 3 << 1 << 1;
    // setNumRows adds rows without adding to the visible count and without either signal; only
    // setNumRows(0) brings the count back to zero.
    QTest::newRow("setNumRows leaves count") << Ops{"rows 5"} << 0 << 5 << 0 << 0;
    QTest::newRow("setNumRows larger keeps count") << Ops{"insert 0 3", "rows 7"} << 3 << 7 << 1 << 0;
    QTest::newRow("setNumRows 0 resets") << Ops{"insert 0 3", "hide 0", "rows 0"} << 0 << 0 << 1 << 1;
    // Showing the hidden row again neither restores the count nor emits.
    QTest::newRow("show keeps count") << Ops{"insert 0 2", "hide 0", "show 0"} << 1 << 2 << 1 << 1;
    QTest::newRow("hide outside rows") << Ops{"insert 0 2", "hide 5", "hide -1"} << 2 << 2 << 1 << 0;
    // A count of zero or less inserts nothing and emits nothing.
    QTest::newRow("insert nothing") << Ops{"insert 0 0", "insert 0 -2"} << 0 << 0 << 0 << 0;
    QTest::newRow("insert one twice") << Ops{"insert1 0", "insert1 0"} << 2 << 2 << 2 << 0;
    // Inserting at row 9 of a one-row table still appends the two rows.
    QTest::newRow("insert past end") << Ops{"insert 0 1", "insert 9 2"} << 3 << 3 << 2 << 0;
}

void WidgetKitTest::tableCounts()
{
    QFETCH(Ops, ops);
    QFETCH(int, visible);
    QFETCH(int, rows);
    QFETCH(int, zoChanged);
    QFETCH(int, changed);

    ZoTable table;
    table.setNumCols(2);
    // zoTableChanged carries the table; the loop at the end checks that every emission names this
    // table.
    QSignalSpy zoSpy(&table, &ZoTable::zoTableChanged);
    QSignalSpy changedSpy(&table, &ZoTable::tableChanged);
    runOps(table, ops);

    QCOMPARE(table.anyRowVisible(), visible);
    QCOMPARE(table.numRows(), rows);
    QCOMPARE(zoSpy.count(), zoChanged);
    QCOMPARE(changedSpy.count(), changed);
    for (const QList<QVariant>& args : zoSpy)
        QCOMPARE(args.at(0).value<ZoTable*>(), &table);
}

// "at" is where the rows go in, "count" how many, "existing" the rows already there.
void WidgetKitTest::insertedRowHeights_data()
{
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("count");

    QTest::newRow("three at row 2") << 2 << 2 << 3;
    QTest::newRow("three into empty") << 0 << 0 << 3;
    QTest::newRow("two in the middle") << 3 << 1 << 2;
}

void WidgetKitTest::insertedRowHeights()
{
    QFETCH(int, existing);
    QFETCH(int, at);
    QFETCH(int, count);

    // 50 differs from the header's hinted height, so each row's height tells whether it took the
    // header height.
    const int defaultHeight = 50;
    ZoTable table;
    table.setNumCols(2);
    table.verticalHeader()->setDefaultSectionSize(defaultHeight);
    table.setNumRows(existing);
    const int h = table.horizontalHeader()->sizeHint().height();
    QVERIFY2(h > 0 && h != defaultHeight, "header height must differ from the row default");

    table.insertRows(at, count);
    QCOMPARE(table.numRows(), existing + count);
    // After insertRows only the first inserted row has the header height. For 2 existing rows and
    // 3 inserted at row 2, rows 0, 1, 3 and 4 stay 50 and row 2 is h.
    for (int row = 0; row < table.numRows(); ++row)
        QCOMPARE(table.rowHeight(row), row == at ? h : defaultHeight);

    // redrawTable makes every row as high as the header and fixes the header at that height
    // (minimum equals maximum).
    table.redrawTable();
    for (int row = 0; row < table.numRows(); ++row)
        QCOMPARE(table.rowHeight(row), h);
    QCOMPARE(table.horizontalHeader()->minimumHeight(), h);
    QCOMPARE(table.horizontalHeader()->maximumHeight(), h);
}

// Each row gives the table size, the scroll offsets, the viewport point clicked and the cell
// expected; -1 means outside every row or column.
void WidgetKitTest::contentsClicks_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("scrollX");
    QTest::addColumn<int>("scrollY");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");

    // Rows are 20 high, columns 60 wide, no headers.
    QTest::newRow("top left unscrolled") << 40 << 3 << 0 << 0 << QPoint(5, 5) << 0 << 0;
    // Contents point (70, 15 + 130) = (70, 145): row 145 / 20 = 7, column 70 / 60 = 1. The next
    // row is (170, 345): row 17, column 2.
    QTest::newRow("scrolled down") << 40 << 3 << 0 << 130 << QPoint(70, 15) << 7 << 1;
    QTest::newRow("scrolled both ways") << 40 << 6 << 70 << 300 << QPoint(100, 45) << 17 << 2;
    // Three rows end at y 60, so y 150 has no row; three columns end at x 180, so x 195 has no
    // column.
    QTest::newRow("below last row") << 3 << 3 << 0 << 0 << QPoint(10, 150) << -1 << 0;
    QTest::newRow("right of last column") << 3 << 3 << 0 << 0 << QPoint(195, 10) << 0 << -1;
}

void WidgetKitTest::contentsClicks()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, scrollX);
    QFETCH(int, scrollY);
    QFETCH(QPoint, at);
    QFETCH(int, row);
    QFETCH(int, col);

    ZoTable table;
    // With both margins 0 the viewport starts at cell (0, 0), as the expected cells assume.
    table.setLeftMargin(0);
    table.setTopMargin(0);
    table.setNumCols(cols);
    table.setNumRows(rows);
    for (int c = 0; c < cols; ++c)
        table.setColumnWidth(c, 60);
    for (int r = 0; r < rows; ++r)
        table.setRowHeight(r, 20);
    table.resize(200, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // The scroll bars are set after the window is exposed; the checks confirm each value was in
    // range (40 rows give 800 px of content).
    table.horizontalScrollBar()->setValue(scrollX);
    table.verticalScrollBar()->setValue(scrollY);
    QCOMPARE(table.verticalScrollBar()->value(), scrollY);
    QCOMPARE(table.horizontalScrollBar()->value(), scrollX);

    // String-based SIGNAL spies for the (row, column, button, point) signals.
    QSignalSpy press(&table, SIGNAL(mousePress(int, int, int, QPoint)));
    QSignalSpy release(&table, SIGNAL(mouseRelease(int, int, int, QPoint)));
    QSignalSpy clicked(&table, SIGNAL(clicked(int, int, int, QPoint)));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, at);

    // The signals report contents coordinates: the viewport point plus both scroll offsets.
    const QPoint contents = at + QPoint(scrollX, scrollY);
    QCOMPARE(press.count(), 1);
    QCOMPARE(press[0], (QList<QVariant>{row, col, int(Qt::LeftButton), contents}));
    QCOMPARE(release.count(), 1);
    // Release reports Qt::NoButton where press and clicked report the left button.
    QCOMPARE(release[0], (QList<QVariant>{row, col, int(Qt::NoButton), contents}));
    // Press and release fire even outside the cells; clicked fires only on a real cell.
    if (row >= 0 && col >= 0) {
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked[0], (QList<QVariant>{row, col, int(Qt::LeftButton), contents}));
    } else {
        QCOMPARE(clicked.count(), 0);
    }
}

// Each case runs twice, for the cell table and the model list. Press at (10, 25) is row 1, column
// 0; a release at (10, 65) is row 3, at (70, 25) column 1, and y 150 is below the four rows that
// end at y 80.
void WidgetKitTest::clickNeedsSameCell_data()
{
    QTest::addColumn<bool>("list");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("pressAt");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<bool>("emitted");

    // The cell table and the model list share their clicks.
    const auto left = Qt::LeftButton;
    for (const bool list : {false, true}) {
        const QString view = list ? QStringLiteral("list: ") : QStringLiteral("table: ");
        // Prefixes the view kind so tags stay unique over both passes; returning QTestData& lets
        // the values follow with <<.
        auto row = [&view](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(view + QLatin1String(name)));
        };
        row("same cell") << list << left << QPoint(10, 25) << QPoint(50, 35) << true;
        // The right button counts as a click as well, when press and release hit the same cell.
        row("right button") << list << Qt::RightButton << QPoint(10, 25) << QPoint(12, 26) << true;
        row("other row") << list << left << QPoint(10, 25) << QPoint(10, 65) << false;
        row("other column") << list << left << QPoint(10, 25) << QPoint(70, 25) << false;
        row("pressed outside rows") << list << left << QPoint(10, 150) << QPoint(10, 150) << false;
    }
}

void WidgetKitTest::clickNeedsSameCell()
{
    QFETCH(bool, list);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, pressAt);
    QFETCH(QPoint, releaseAt);
    QFETCH(bool, emitted);

    // Four rows 20 high, three columns 60 wide, no headers.
    ZoTable table;
    QStandardItemModel model(4, 3);
    ZoListView listView;
    // Both views are QTableView subclasses, so sizing and showing below serve either one.
    QTableView* view = &table;
    // The list gets its 20 px rows from the vertical header's default size instead of per-row
    // heights, and its column header is hidden.
    if (list) {
        listView.setModel(&model);
        listView.horizontalHeader()->hide();
        listView.verticalHeader()->setDefaultSectionSize(20);
        view = &listView;
    } else {
        table.setLeftMargin(0);
        table.setTopMargin(0);
        table.setNumCols(3);
        table.setNumRows(4);
        for (int r = 0; r < 4; ++r)
            table.setRowHeight(r, 20);
    }
    for (int c = 0; c < 3; ++c)
        view->setColumnWidth(c, 60);
    view->resize(200, 200);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));

    QSignalSpy clicked(view, SIGNAL(clicked(int, int, int, QPoint)));
    QTest::mousePress(view->viewport(), button, Qt::NoModifier, pressAt);
    QTest::mouseRelease(view->viewport(), button, Qt::NoModifier, releaseAt);
    QCOMPARE(clicked.count(), emitted ? 1 : 0);
    if (emitted) {
        // The row comes from the press point (25 / 20 = 1), the reported point from the release,
        // unscrolled so contents equal viewport.
        QCOMPARE(clicked[0].at(0).toInt(), pressAt.y() / 20);
        QCOMPARE(clicked[0].at(2).toInt(), int(button));
        QCOMPARE(clicked[0].at(3).toPoint(), releaseAt);
    }
}

void WidgetKitTest::doubleClick()
{
    ZoTable table;
    table.setLeftMargin(0);
    table.setTopMargin(0);
    table.setReadOnly(true);
    table.setNumCols(2);
    table.setNumRows(30);
    for (int r = 0; r < 30; ++r)
        table.setRowHeight(r, 20);
    table.setColumnWidth(0, 60);
    table.resize(200, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // 30 rows of 20 give 600 px of content, so an offset of 100 is reachable.
    table.verticalScrollBar()->setValue(100);

    QSignalSpy dbl(&table, SIGNAL(doubleClicked(int, int, int, QPoint)));
    QSignalSpy mouseDbl(&table, SIGNAL(mouseDoubleClick(int, int, int, QPoint)));
    // At offset 100, viewport (10, 30) is contents (10, 130), which is row 130 / 20 = 6.
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 30));
    QCOMPARE(dbl.count(), 1);
    QCOMPARE(dbl[0], (QList<QVariant>{6, 0, int(Qt::LeftButton), QPoint(10, 130)}));
    QCOMPARE(mouseDbl.count(), 1);
    QCOMPARE(mouseDbl[0].at(0).toInt(), 6);
    QCOMPARE(mouseDbl[0].at(3).toPoint(), QPoint(10, 130));
}

void WidgetKitTest::keyAfterBase()
{
    ZoTable table;
    table.setNumCols(2);
    table.insertRows(0, 3);
    table.setSingleRowSelection();
    table.setReadOnly(true);
    table.setCurrentCell(0, 0);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    QList<int> seenRows;
    QList<int> seenKeys;
    // The slot records the current row when keyPress fires, to see whether the base table acted
    // first.
    connect(&table, &ZoTable::keyPress, &table, [&](QKeyEvent* e) {
        seenKeys << e->key();
        seenRows << table.currentRow();
    });
    QTest::keyClick(&table, Qt::Key_Down);
    QCOMPARE(seenKeys, QList<int>{Qt::Key_Down});
    // The base table moved the current row before the signal.
    QCOMPARE(seenRows, QList<int>{1});
}

// "edits" is whether cell (1, 1) both reports itself editable and opens an editor; a read-only
// column 0 leaves column 1 editable.
void WidgetKitTest::editability_data()
{
    QTest::addColumn<bool>("tableReadOnly");
    QTest::addColumn<int>("readOnlyColumn");
    QTest::addColumn<bool>("fixedItem");
    QTest::addColumn<bool>("edits");

    QTest::newRow("plain cell") << false << -1 << false << true;
    QTest::newRow("read-only table") << true << -1 << false << false;
    QTest::newRow("read-only column") << false << 1 << false << false;
    QTest::newRow("other column read-only") << false << 0 << false << true;
    QTest::newRow("fixed item") << false << -1 << true << false;
}

void WidgetKitTest::editability()
{
    QFETCH(bool, tableReadOnly);
    QFETCH(int, readOnlyColumn);
    QFETCH(bool, fixedItem);
    QFETCH(bool, edits);

    ZoTable table;
    table.setNumCols(3);
    table.insertRows(0, 2);
    // Only the fixed item carries the pixmap; a plain text cell reports a null one.
    QPixmap icon = filled(Qt::red);
    if (fixedItem)
        table.setFixedItem(1, 1, "term", icon);
    else
        table.setText(1, 1, "term");
    table.setReadOnly(tableReadOnly);
    if (readOnlyColumn >= 0)
        table.setColumnReadOnly(readOnlyColumn, true);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    QCOMPARE(table.text(1, 1), QString("term"));
    QCOMPARE(table.pixmap(1, 1).isNull(), !fixedItem);
    QCOMPARE(table.isCellEditable(1, 1), edits);
    // An editor counts as opened when a QLineEdit child appears in the viewport.
    table.editItem(table.item(1, 1));
    QCOMPARE(!table.viewport()->findChildren<QLineEdit*>().isEmpty(), edits);
}

// Selecting a row and clearing the selection each emit tableSelectionChanged and zoTableChanged
// exactly once.
void WidgetKitTest::selectionAnnounced()
{
    ZoTable table;
    table.setNumCols(2);
    table.insertRows(0, 3);
    table.setSingleRowSelection();
    QSignalSpy zoSpy(&table, &ZoTable::zoTableChanged);
    QSignalSpy plain(&table, &ZoTable::tableSelectionChanged);

    table.selectRow(2);
    QCOMPARE(plain.count(), 1);
    QCOMPARE(zoSpy.count(), 1);
    QVERIFY(table.isRowSelected(2));
    table.clearSelection();
    QCOMPARE(plain.count(), 2);
    QCOMPARE(zoSpy.count(), 2);
    QVERIFY(!table.isRowSelected(2));
}

// A right press on an unselected row replaces the selection with that row and emits "changed"
// before "right"; on a selected row it keeps the whole selection and emits only "right". A left
// press selects the pressed row, and emits nothing when that row alone was selected.
void WidgetKitTest::rightPress_data()
{
    QTest::addColumn<Rows>("selected");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("row");
    QTest::addColumn<Rows>("after");
    QTest::addColumn<QStringList>("signalOrder");

    QTest::newRow("right on unselected row")
        << Rows{0, 2, 4} << Qt::RightButton << 1 << Rows{1} << QStringList{"changed", "right"};
    QTest::newRow("right on selected row")
        << Rows{0, 2, 4} << Qt::RightButton << 2 << Rows{0, 2, 4} << QStringList{"right"};
    QTest::newRow("right with nothing selected")
        << Rows{} << Qt::RightButton << 3 << Rows{3} << QStringList{"changed", "right"};
    QTest::newRow("left on unselected row") << Rows{0} << Qt::LeftButton << 3 << Rows{3} << QStringList{"changed"};
    QTest::newRow("left on the selected row") << Rows{3} << Qt::LeftButton << 3 << Rows{3} << QStringList{};
}

void WidgetKitTest::rightPress()
{
    QFETCH(Rows, selected);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, row);
    QFETCH(Rows, after);
    QFETCH(QStringList, signalOrder);

    QStandardItemModel model(6, 2);
    for (int r = 0; r < 6; ++r)
        model.setItem(r, 1, new QStandardItem(QString("item %1").arg(r)));
    ZoTableView view;
    view.setModel(&model);
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Selects whole rows and makes the first of them current without changing the selection.
    for (int r : selected)
        view.selectionModel()->select(model.index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!selected.isEmpty())
        view.selectionModel()->setCurrentIndex(model.index(selected.first(), 0), QItemSelectionModel::NoUpdate);
    QCOMPARE(selectedRowsOf(view), selected);

    QStringList order;
    connect(&view, &ZoTableView::signalChanged, &view, [&] { order << "changed"; });
    connect(&view, &ZoTableView::signalRightClicked, &view, [&] { order << "right"; });
    // Pressed in column 1; the checks run before the release, so they see what the press alone
    // did.
    QTest::mousePress(view.viewport(), button, Qt::NoModifier, cellCenter(view, row, 1));

    QCOMPARE(selectedRowsOf(view), after);
    QCOMPARE(order, signalOrder);
    QTest::mouseRelease(view.viewport(), button, Qt::NoModifier, cellCenter(view, row, 1));
}

void WidgetKitTest::toolButtonImages_data()
{
    QTest::addColumn<bool>("hasNormal");
    QTest::addColumn<bool>("hasHighlighted");
    QTest::addColumn<QColor>("before");
    QTest::addColumn<QColor>("onEnter");
    QTest::addColumn<QColor>("onLeave");

    // An invalid QColor is what iconColor returns for a null icon.
    const QColor red(Qt::red), blue(Qt::blue), none;
    QTest::newRow("both images") << true << true << red << blue << red;
    QTest::newRow("no highlight keeps icon") << true << false << red << red << red;
    QTest::newRow("no normal image") << false << true << none << blue << none;
    QTest::newRow("no images") << false << false << none << none << none;
}

void WidgetKitTest::toolButtonImages()
{
    QFETCH(bool, hasNormal);
    QFETCH(bool, hasHighlighted);
    QFETCH(QColor, before);
    QFETCH(QColor, onEnter);
    QFETCH(QColor, onLeave);

    ZoToolButton button;
    QVERIFY(button.hasMouseTracking());
    // Pressed and released images never become the icon.
    button.setPressedImage(filled(Qt::green));
    button.setReleasedImage(filled(Qt::yellow));
    // A highlighted image alone leaves the icon null before any enter; only the normal image
    // becomes the icon when set.
    if (hasHighlighted)
        button.setHighlightedImage(filled(Qt::blue));
    if (hasNormal)
        button.setNormalImage(filled(Qt::red));
    QCOMPARE(iconColor(button), before);
    QCOMPARE(button.normalImage().isNull(), !hasNormal);
    QCOMPARE(button.highlightedImage().isNull(), !hasHighlighted);
    // The pressed image is still readable through the property system.
    QCOMPARE(button.property("pressedImage").value<QPixmap>().toImage().pixelColor(0, 0), QColor(Qt::green));

    QSignalSpy entered(&button, &ZoToolButton::entered);
    QSignalSpy left(&button, &ZoToolButton::left);
    // Enter is sent directly, so no real pointer is needed. On enter the icon becomes the
    // highlighted image when there is one; on leave it goes back to the normal image, or stays
    // null without one, even after showing blue.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&button, &enter);
    QCOMPARE(iconColor(button), onEnter);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(left.count(), 0);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    QCOMPARE(iconColor(button), onLeave);
    QCOMPARE(left.count(), 1);
}

void WidgetKitTest::focusAnnounced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("line edit") << "line";
    QTest::newRow("text edit") << "text";
}

void WidgetKitTest::focusAnnounced()
{
    QFETCH(QString, kind);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(other);
    // Held by pointer because the signal differs by kind; created before any focus change, so the
    // first count can be checked as zero.
    QWidget* edit = nullptr;
    std::unique_ptr<QSignalSpy> spy;
    if (kind == "line") {
        auto* e = new ZoLineEdit(&window);
        spy = std::make_unique<QSignalSpy>(e, &ZoLineEdit::gotFocus);
        edit = e;
    } else {
        auto* e = new ZoTextEdit(&window);
        spy = std::make_unique<QSignalSpy>(e, &ZoTextEdit::gotFocus);
        edit = e;
    }
    layout->addWidget(edit);
    window.show();
    // The window must be active for setFocus to take effect.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(spy->count(), 0);

    QList<bool> focusedWhenEmitted;
    // Records hasFocus at emission: the signal must come when the edit already has focus.
    if (kind == "line")
        connect(static_cast<ZoLineEdit*>(edit), &ZoLineEdit::gotFocus, edit,
                [&] { focusedWhenEmitted << edit->hasFocus(); });
    else
        connect(static_cast<ZoTextEdit*>(edit), &ZoTextEdit::gotFocus, edit,
                [&] { focusedWhenEmitted << edit->hasFocus(); });
    edit->setFocus();
    QTRY_COMPARE(spy->count(), 1);
    QCOMPARE(focusedWhenEmitted, QList<bool>{true});
    // Losing focus again emits nothing more: the count stays 1.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(spy->count(), 1);
}

void WidgetKitTest::actionReportsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("field name") << "Translation";
    QTest::newRow("empty text") << "";
    QTest::newRow("accelerator kept") << "&About Fields";
}

void WidgetKitTest::actionReportsText()
{
    QFETCH(QString, text);

    // The action is made with a parent object, as its constructor takes.
    QObject owner;
    ZoAction action(&owner);
    action.setText(text);
    QSignalSpy spy(&action, &ZoAction::itemSelected);
    // Hovering must not report; only trigger emits itemSelected, with the text unchanged,
    // ampersand and empty text included.
    action.hover();
    QCOMPARE(spy.count(), 0);
    action.trigger();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0].at(0).toString(), text);
}

// Row 3 is on the first screen, row 500 far below. "model" sets the wide row before showing,
// "scroll" then scrolls to it, "change" sets it after showing through setWideRow. "grows" is
// whether column 1 then fits the 80 'W's.
void WidgetKitTest::columnsFitShownRows_data()
{
    QTest::addColumn<int>("wideRow");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("grows");

    QTest::newRow("wide row shown") << 3 << "model" << true;
    QTest::newRow("wide row below the screen") << 500 << "model" << false;
    QTest::newRow("wide row scrolled into view") << 500 << "scroll" << true;
    QTest::newRow("shown row changed") << 3 << "change" << true;
    QTest::newRow("row below the screen changed") << 500 << "change" << false;
}

// Columns fit their header and the rows on screen; rows off screen are not
// read until they come into view, whatever the number of rows.
void WidgetKitTest::columnsFitShownRows()
{
    QFETCH(int, wideRow);
    QFETCH(QString, how);
    QFETCH(bool, grows);

    ManyRows model;
    // For "change" the first fit sees only short texts; the wide one arrives later through
    // dataChanged.
    if (how != QLatin1String("change"))
        model.wideRow = wideRow;
    QTableView view;
    view.resize(300, 240);
    view.setModel(&model);
    // Applied before the view is shown; the checks below are what the view must show with it.
    ColumnFit::of(&view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QHeaderView* header = view.horizontalHeader();
    // Waits until column 0 is at least as wide as its long header.
    QTRY_VERIFY(header->sectionSize(0) >= header->sectionSizeHint(0));
    QCoreApplication::processEvents();
    // The row under the last pixel of the viewport. Reading may reach one row past it, and no
    // further, although the model has 100000 rows.
    const int lastShown = view.rowAt(view.viewport()->height() - 1);
    QVERIFY(lastShown > 0 && lastShown < 50);
    QVERIFY2(*std::max_element(model.asked.cbegin(), model.asked.cend()) <= lastShown + 1,
             qPrintable(QString::number(*std::max_element(model.asked.cbegin(), model.asked.cend()))));

    if (how == QLatin1String("scroll"))
        view.scrollTo(model.index(wideRow, 1));
    else if (how == QLatin1String("change"))
        model.setWideRow(wideRow);
    // Processed twice, so events posted during the first pass also run before widths are read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The width of the wide text in the view's font; column 1 must reach it exactly when "grows"
    // is set.
    const int wide = view.fontMetrics().horizontalAdvance(QString(80, QLatin1Char('W')));
    QCOMPARE(view.columnWidth(1) >= wide, grows);
    QVERIFY(header->sectionSize(0) >= header->sectionSizeHint(0));
    // Except after scrolling, rows below the screen stay unread, even when an off-screen row
    // reports a change.
    if (how != QLatin1String("scroll"))
        QVERIFY(*std::max_element(model.asked.cbegin(), model.asked.cend()) <= lastShown + 1);
}

void WidgetKitTest::finishedProgressStaysHidden_data()
{
    QTest::addColumn<int>("steps");
    QTest::newRow("never stepped") << 0;
    QTest::newRow("stepped") << 2;
}

// Work that ended before its progress showed leaves nothing that shows later,
// even while another dialog's loop runs before the window's own loop returns.
void WidgetKitTest::finishedProgressStaysHidden()
{
    QFETCH(int, steps);
    // The delay is cut to 10 ms and restored after the loop, so any show left pending would fire
    // during the 200 ms loop below.
    const int showAfter = WorkProgress::showAfterMs();
    WorkProgress::setShowAfterMs(10);
    QWidget window;
    window.show();
    // Starts true, so a lambda that never ran fails the check.
    bool shownLater = true;
    // Runs inside QCoreApplication::exec, as a window's loop would; the progress object is built
    // and destroyed in the inner scope before the nested loop.
    QTimer::singleShot(0, &window, [&] {
        {
            WorkProgress progress(&window, QStringLiteral("Vireda"), QStringLiteral("Saving"), 10);
            for (int i = 1; i <= steps; ++i)
                progress.step(i);
        }
        // A modal dialog's loop, as the next question the learner answers runs.
        QEventLoop nested;
        // A nested loop of 200 ms, far past the 10 ms delay, stands for a modal dialog answered
        // next.
        QTimer::singleShot(200, &nested, &QEventLoop::quit);
        nested.exec();
        shownLater = false;
        // Any visible progress dialog under the window fails the test.
        for (QProgressDialog* dialog : window.findChildren<QProgressDialog*>())
            shownLater = shownLater || dialog->isVisible();
        // Ends the exec started below once the check is done.
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    WorkProgress::setShowAfterMs(showAfter);
    QVERIFY(!shownLater);
}

void WidgetKitTest::waitEndsWithTheWork_data()
{
    QTest::addColumn<bool>("lastStepHere");
    QTest::newRow("work on a thread") << false;
    QTest::newRow("its last step on the window's thread") << true;
}

// The application quits while the window waits for work: the wait still
// returns only once the work has ended, also when the work's last step runs
// on the waiting thread.
void WidgetKitTest::waitEndsWithTheWork()
{
    QFETCH(bool, lastStepHere);
    // Owns the timers and is the context of the continuation, so that continuation runs on this
    // thread.
    QObject context;
    QSemaphore release;
    bool finishedOnReturn = false;
    int result = 0;
    QTimer::singleShot(0, &context, [&] {
        // The work blocks on the semaphore, so it cannot finish before quitting is requested.
        QFuture<int> job = QtConcurrent::run([&release] {
            release.acquire();
            return 6;
        });
        // With lastStepHere the awaited future is a continuation run on this thread that adds 1: 6
        // becomes 7, and it can run only if the wait keeps handling events.
        const QFuture<int> future = lastStepHere ? job.then(&context, [](int value) { return value + 1; }) : job;
        // Runs once the wait has begun: quit is requested first, then the work is released.
        QTimer::singleShot(0, &context, [&release] {
            QCoreApplication::exit(0);
            release.release();
        });
        // Must not return on the quit request alone; it returns only when the future has finished.
        runEventsUntilDone(future);
        finishedOnReturn = future.isFinished();
        // -1 stands for a future unfinished or without a result.
        result = finishedOnReturn && future.resultCount() > 0 ? future.result() : -1;
    });
    QCoreApplication::exec();
    // Expected 7 through the continuation, 6 straight from the work.
    QVERIFY(finishedOnReturn);
    QCOMPARE(result, lastStepHere ? 7 : 6);
}

QTEST_MAIN(WidgetKitTest)
#include "tst_widgetkit.moc"
