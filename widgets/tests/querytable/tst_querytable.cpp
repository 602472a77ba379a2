/*
 * Checks that ZoQueryTable sets up a ZoTableView over a store that QueryTableFixture fills once in
 * initTestCase with five exercises and two lessons. Most tests call makeTable, which fixes the
 * icon column and the sort indicator before the first query() call. They then check, through the
 * query table, its model, its delegate and the view's headers: header-click sorting, the rowData
 * records, the id-to-name display, selectedRows and column layout. They also check that replaced
 * or destroyed pieces are freed and that shared plugin instances outlive the table. Expected
 * orders and ids come from kExercises, mExerciseIds and the two lesson ids.
 */
#include "ColumnFit.h"
#include "IDbManager.h"
#include "IResource.h"
#include "PluginLocator.h"
#include "QueryTableFixture.h"
#include "ScreenTexts.h"
#include "ZoQueryTable.h"
#include "ZoTableView.h"
#include "queryTableDelegate.h"

#include <QHeaderView>
#include <QPointer>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QStyle>
#include <QtTest>

using Record = QHash<QString, QString>;
using Ints = QList<int>;

namespace {

// Type names passed to query(); makeTable and columns() also use them to choose the filter key,
// Term for exercises and Title for anything else.
const QString kExercise = QStringLiteral("Exercise");
const QString kLesson = QStringLiteral("Lesson");

// Five exercises whose term, locality and voice orders all differ.
const QList<Record> kExercises = {
    {{"Term", "banana"},
     {"Language", "English"},
     {"Country", "United States"},
     {"StateProv", "Ohio"},
     {"Locality", "Columbus"},
     {"Voice", "Zoe"},
     {"MediaPath", "Content/b"},
     {"MediaName", "banana.wav"}},
    {{"Term", "Apple"},
     {"Language", "French"},
     {"Country", "France"},
     {"StateProv", "Bretagne"},
     {"Locality", "Rennes"},
     {"Voice", "mia"},
     {"MediaPath", "Content/a"},
     {"MediaName", "apple.wav"}},
    {{"Term", "cherry"},
     {"Language", "English"},
     {"Country", "United States"},
     {"StateProv", "Texas"},
     {"Locality", "Austin"},
     {"Voice", "Ann"},
     {"MediaPath", "Content/c"},
     {"MediaName", "cherry.wav"}},
    {{"Term", "date"},
     {"Language", "French"},
     {"Country", "France"},
     {"StateProv", "Alsace"},
     {"Locality", "Colmar"},
     {"Voice", "bob"},
     {"MediaPath", "Content/d"},
     {"MediaName", "date.wav"}},
    {{"Term", "elder"},
     {"Language", "English"},
     {"Country", "Germany"},
     {"StateProv", "Berlin"},
     {"Locality", "Berlin"},
     {"Voice", "Kim"},
     {"MediaPath", "Content/e"},
     {"MediaName", "elder.wav"}},
};

// Solid pixmap, always 12 px high; only the width varies, because columns() checks the icon column
// against 1.5 times this width.
QPixmap iconOfWidth(int width)
{
    QPixmap p(width, 12);
    p.fill(Qt::darkGreen);
    return p;
}

// Reads the display strings of one column in model row order, so a sorted model yields its sorted
// values; a null model yields an empty list instead of being dereferenced.
QStringList columnValues(const QSqlQueryModel* model, int column)
{
    QStringList values;
    for (int row = 0; model && row < model->rowCount(); ++row)
        values << model->data(model->index(row, column)).toString();
    return values;
}

} // namespace

class QueryTableTest : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and reset in cleanupTestCase, so store() can only be used by the
    // test functions in between.
    std::unique_ptr<QueryTableFixture> mFixture;
    // Filled in initTestCase from the ids addExercise returns; the lessons and the rowData
    // expectations are built from these ids.
    QHash<QString, QString> mExerciseIds; // term -> local id
    // Holds "Fruit one" (Apple and date); mLessonTwo holds "another" (banana only), which is why
    // rowData expects Exercises counts of 2 and 1.
    QString mLessonOne;
    QString mLessonTwo;

    IDbManager* store() const { return mFixture->store(); }

    // The view as the forms set it up: icon column 0, term column sorted ascending.
    struct Table
    {
        // Members are destroyed in reverse order, so query goes before icon and view; the query
        // table holds pointers to both.
        ZoTableView view;
        QPixmap icon = iconOfWidth(16);
        std::unique_ptr<ZoQueryTable> query;
    };
    // The Table lives on the heap so the view and icon addresses handed to ZoQueryTable stay fixed
    // after makeTable returns.
    std::unique_ptr<Table> makeTable(const QString& type, int rowHeight = 25)
    {
        auto table = std::make_unique<Table>();
        table->view.resize(900, 400);
        table->query = std::make_unique<ZoQueryTable>(&table->view, &table->view, store());
        table->query->setIconColumn(0, &table->icon);
        // Set before query() runs, so the first query starts at column 1 ascending; the "no click"
        // row of headerClicks expects exactly that term order.
        table->view.horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
        // An empty filter value lists every row: headerClicks expects all five exercises, while
        // replacedPiecesAreFreed narrows the same key to "an".
        table->query->query(type, type == kExercise ? Record{{"Term", ""}} : Record{{"Title", ""}}, rowHeight);
        return table;
    }

    // Linear scan through rowData, returning the first matching row; -1 means no match or no
    // model, and callers guard with QVERIFY(row >= 0).
    static int rowOf(const ZoQueryTable& query, const QString& key, const QString& value)
    {
        for (int row = 0; query.model() && row < query.model()->rowCount(); ++row) {
            if (query.rowData(row).value(key) == value)
                return row;
        }
        return -1;
    }

    // Clicks the middle of the section in header viewport coordinates; sectionViewportPosition
    // already accounts for any horizontal scroll.
    static void clickHeader(QTableView& view, int column)
    {
        QHeaderView* header = view.horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void headerClicks_data();
    void headerClicks();
    void rowData_data();
    void rowData();
    void rowDataOutsideModel();
    void rowDataKeysInGerman_data();
    void rowDataKeysInGerman();
    void idNames_data();
    void idNames();
    void namesMeasuredWhole_data();
    void namesMeasuredWhole();
    void selectedRows_data();
    void selectedRows();
    void columns_data();
    void columns();
    void replacedPiecesAreFreed();
    void pluginInstancesSurvive();
};

// A failed insert reports the term as the failure message; each id is then stored by term so later
// tests can look it up.
void QueryTableTest::initTestCase()
{
    mFixture = std::make_unique<QueryTableFixture>();
    QVERIFY2(mFixture->isValid(), qPrintable(mFixture->error()));
    for (const Record& exercise : kExercises) {
        const QString id = mFixture->addExercise(exercise);
        QVERIFY2(!id.isEmpty(), qPrintable(exercise.value("Term")));
        mExerciseIds.insert(exercise.value("Term"), id);
    }
    mLessonOne = mFixture->addLesson({{"Title", "Fruit one"},
                                      {"Description", "first"},
                                      {"Language", "French"},
                                      {"LearnerLevel", "Elementary"},
                                      {"Username", "tester"}},
                                     {mExerciseIds.value("Apple"), mExerciseIds.value("date")});
    mLessonTwo = mFixture->addLesson({{"Title", "another"},
                                      {"Description", "second"},
                                      {"Language", "English"},
                                      {"LearnerLevel", "Advanced"},
                                      {"Username", "tester"}},
                                     {mExerciseIds.value("banana")});
    QVERIFY(!mLessonOne.isEmpty());
    QVERIFY(!mLessonTwo.isEmpty());
}

void QueryTableTest::cleanupTestCase()
{
    mFixture.reset();
}

void QueryTableTest::headerClicks_data()
{
    QTest::addColumn<Ints>("clicks");
    QTest::addColumn<int>("section");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("terms");

    // Expected term orders after sorting, keyed by term. Term order ignores case ("Apple" before
    // "banana"). Locality ascending is Austin, Berlin, Colmar, Columbus, Rennes, giving cherry,
    // elder, date, banana, Apple. Voice ascending ignores case too: Ann, bob, Kim, mia, Zoe.
    const QStringList termUp{"Apple", "banana", "cherry", "date", "elder"};
    const QStringList termDown{"elder", "date", "cherry", "banana", "Apple"};
    const QStringList localityUp{"cherry", "elder", "date", "banana", "Apple"};
    const QStringList localityDown{"Apple", "banana", "date", "elder", "cherry"};
    const QStringList voiceUp{"cherry", "date", "elder", "Apple", "banana"};
    const auto up = Qt::AscendingOrder;
    const auto down = Qt::DescendingOrder;

    // Rules traced by these rows: clicking the sorted section flips its order; clicking another
    // section (7 locality, 8 voice) starts it ascending; clicking icon column 0 changes neither
    // section nor order. For example, clicks {1, 0} leave section 1 descending.
    QTest::newRow("no click") << Ints{} << 1 << up << termUp;
    QTest::newRow("sorted header once") << Ints{1} << 1 << down << termDown;
    QTest::newRow("sorted header twice") << Ints{1, 1} << 1 << up << termUp;
    QTest::newRow("sorted header three times") << Ints{1, 1, 1} << 1 << down << termDown;
    QTest::newRow("new header") << Ints{7} << 7 << up << localityUp;
    QTest::newRow("new header twice") << Ints{7, 7} << 7 << down << localityDown;
    QTest::newRow("new header three times") << Ints{7, 7, 7} << 7 << up << localityUp;
    QTest::newRow("another new header") << Ints{7, 8} << 8 << up << voiceUp;
    QTest::newRow("back to the first") << Ints{7, 1} << 1 << up << termUp;
    QTest::newRow("icon column") << Ints{0} << 1 << up << termUp;
    QTest::newRow("icon column after descending") << Ints{1, 0} << 1 << down << termDown;
    QTest::newRow("icon column twice") << Ints{7, 0, 0} << 7 << up << localityUp;
    QTest::newRow("after icon column") << Ints{1, 0, 1} << 1 << up << termUp;
}

void QueryTableTest::headerClicks()
{
    QFETCH(Ints, clicks);
    QFETCH(int, section);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, terms);

    auto table = makeTable(kExercise);
    table->view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table->view));
    // The model pointer is taken before each click so that an icon-column click can be shown not
    // to replace it.
    for (int column : clicks) {
        QSqlQueryModel* before = table->query->model();
        clickHeader(table->view, column);
        if (column == 0)
            QCOMPARE(table->query->model(), before); // not queried again
    }

    QHeaderView* header = table->view.horizontalHeader();
    QCOMPARE(header->sortIndicatorSection(), section);
    QCOMPARE(header->sortIndicatorOrder(), order);
    QCOMPARE(table->view.verticalHeader()->count(), kExercises.size());
    QCOMPARE(columnValues(table->query->model(), 1), terms);
    // Only a last click that re-sorted is checked for cleared selection; "no click" rows and rows
    // ending on the icon column skip this.
    if (!clicks.isEmpty() && clicks.last() != 0) {
        // A re-sort leaves nothing selected, at the top.
        QCOMPARE(table->query->selectedRows(), Ints{});
        QCOMPARE(table->view.currentIndex().row(), 0);
    }
}

void QueryTableTest::rowData_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("findKey");
    QTest::addColumn<QString>("findValue");
    QTest::addColumn<Record>("expected");

    // rowData returns every field keyed by its untranslated name; the test adds "Id" itself at run
    // time. Lesson keys are captions such as "Lesson Title", and "Learner Level" holds the stored
    // id, not the name that idNames shows.
    QTest::newRow("exercise") << kExercise << "Term"
                              << "banana" << Record{{"Term", "banana"},           {"Language", "English"},
                                                    {"MediaPath", "Content/b"},   {"MediaName", "banana.wav"},
                                                    {"Country", "United States"}, {"StateProv", "Ohio"},
                                                    {"Locality", "Columbus"},     {"Voice", "Zoe"}};
    QTest::newRow("exercise other language")
        << kExercise << "Term"
        << "elder" << Record{{"Term", "elder"},          {"Language", "English"}, {"MediaPath", "Content/e"},
                             {"MediaName", "elder.wav"}, {"Country", "Germany"},  {"StateProv", "Berlin"},
                             {"Locality", "Berlin"},     {"Voice", "Kim"}};
    QTest::newRow("lesson") << kLesson << "Lesson Title"
                            << "Fruit one"
                            << Record{{"Lesson Title", "Fruit one"}, {"Description", "first"}, {"Exercises", "2"},
                                      {"Language", "French"},        {"Learner Level", "2"},   {"Username", "tester"}};
    QTest::newRow("lesson with one exercise")
        << kLesson << "Lesson Title"
        << "another" << Record{{"Lesson Title", "another"}, {"Description", "second"}, {"Exercises", "1"},
                               {"Language", "English"},     {"Learner Level", "4"},    {"Username", "tester"}};
}

void QueryTableTest::rowData()
{
    QFETCH(QString, type);
    QFETCH(QString, findKey);
    QFETCH(QString, findValue);
    QFETCH(Record, expected);

    auto table = makeTable(type);
    const int row = rowOf(*table->query, findKey, findValue);
    QVERIFY(row >= 0);
    const Record record = table->query->rowData(row);
    // Exercises are found by term; for lessons any title other than "Fruit one" maps to the second
    // lesson.
    const QString id = type == kExercise ? mExerciseIds.value(findValue)
                                         : (findValue == "Fruit one" ? mLessonOne : mLessonTwo);
    expected.insert("Id", id);
    QCOMPARE(record, expected);
}

void QueryTableTest::rowDataKeysInGerman_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("findKey");
    QTest::addColumn<QString>("findValue");
    QTest::newRow("exercise") << kExercise << "Term"
                              << "banana";
    QTest::newRow("lesson") << kLesson << "Lesson Title"
                            << "Fruit one";
}

// The headers show translated; the record a caller reads keeps its keys, so a
// term added to a lesson in German is the term, not an empty cell.
void QueryTableTest::rowDataKeysInGerman()
{
    QFETCH(QString, type);
    QFETCH(QString, findKey);
    QFETCH(QString, findValue);

    // The English record is read before German is in force and serves as the reference key set.
    auto english = makeTable(type);
    const Record before = english->query->rowData(rowOf(*english->query, findKey, findValue));
    QVERIFY(!before.isEmpty());

    ScreenTexts::German german;
    QVERIFY(german.files() > 0);
    // Built while german is alive; if column 1's caption still equals the key, translation did not
    // take effect and the comparison below would prove nothing.
    auto table = makeTable(type);
    const QString caption = table->query->model()->headerData(1, Qt::Horizontal).toString();
    QVERIFY2(caption != findKey, qPrintable(caption));
    const int row = rowOf(*table->query, findKey, findValue);
    QVERIFY(row >= 0);
    const Record record = table->query->rowData(row);
    // Equal key counts plus every English key present means no key was translated.
    QCOMPARE(record.keys().size(), before.keys().size());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(record.contains(it.key()), qPrintable(it.key()));
    QCOMPARE(record.value(findKey), findValue);
}

void QueryTableTest::rowDataOutsideModel()
{
    auto table = makeTable(kExercise);
    // Row -1 and row 5 (the row count) are just outside the model; both give an empty record.
    QCOMPARE(table->query->rowData(-1), Record{});
    QCOMPARE(table->query->rowData(kExercises.size()), Record{});
    ZoTableView bare;
    // Never queried, so it has no model: rowData and selectedRows must return empty values.
    ZoQueryTable unqueried(&bare, &bare, store());
    QCOMPARE(unqueried.rowData(0), Record{});
    QCOMPARE(unqueried.selectedRows(), Ints{});
}

void QueryTableTest::idNames_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("findKey");
    QTest::addColumn<QString>("findValue");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");

    QTest::newRow("exercise language") << kExercise << "Term"
                                       << "Apple" << 2 << "French";
    QTest::newRow("exercise country") << kExercise << "Term"
                                      << "elder" << 5 << "Germany";
    QTest::newRow("lesson language") << kLesson << "Lesson Title"
                                     << "Fruit one" << 4 << "French";
    QTest::newRow("lesson learner level") << kLesson << "Lesson Title"
                                          << "Fruit one" << 5 << "Elementary";
    QTest::newRow("lesson learner level advanced") << kLesson << "Lesson Title"
                                                   << "another" << 5 << "Advanced";
}

void QueryTableTest::idNames()
{
    QFETCH(QString, type);
    QFETCH(QString, findKey);
    QFETCH(QString, findValue);
    QFETCH(int, column);
    QFETCH(QString, shown);

    auto table = makeTable(type);
    const int row = rowOf(*table->query, findKey, findValue);
    QVERIFY(row >= 0);
    // The delegate is installed by query(); a failed cast means query() left some other delegate
    // on the view.
    auto* delegate = qobject_cast<queryTableDelegate*>(table->view.itemDelegate());
    QVERIFY(delegate);
    const QModelIndex index = table->query->model()->index(row, column);
    // Guards against the model already holding the name, which would let displayName pass without
    // mapping anything.
    QVERIFY(index.data().toString() != shown); // the model holds the id
    QCOMPARE(delegate->displayName(index), shown);
}

void QueryTableTest::namesMeasuredWhole_data()
{
    // Each name is several words long, checked at two font sizes because the measured width grows
    // with the point size.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("points");

    // Column 1 holds language ids, column 2 country ids.
    QTest::newRow("language, 10 pt") << "German, Standard" << 1 << 10;
    QTest::newRow("language, 12 pt") << "German, Standard" << 1 << 12;
    QTest::newRow("country, 10 pt") << "United Kingdom" << 2 << 10;
    QTest::newRow("country, 12 pt") << "United Kingdom" << 2 << 12;
}

// A name of several words drawn for an id is measured on one line: the
// column fit makes room for all of it.
void QueryTableTest::namesMeasuredWhole()
{
    QFETCH(QString, name);
    QFETCH(int, column);
    QFETCH(int, points);

    // The plugin that turns the name into the stored id is chosen by column: languages for 1,
    // countries for 2.
    auto* resource = PluginLocator::load<IResource>(
        column == 1 ? QStringLiteral("plugins_dll/Resources/ZoLanguageResource.dll")
                    : QStringLiteral("plugins_dll/Resources/ZoCountryResource.dll"));
    QVERIFY(resource);
    const QString id = resource->idOf(name);
    QVERIFY(!id.isEmpty());
    // Only row 1 of the tested column holds the id; every other cell is empty, so that column's
    // fitted width depends on the name alone.
    QStandardItemModel model(3, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Language"), QStringLiteral("Country")});
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            model.setItem(row, col, new QStandardItem(col == column && row == 1 ? id : QString()));
    }
    queryTableDelegate delegate(1, 2, -1, -1, nullptr);
    QTableView view;
    QFont font = view.font();
    font.setPointSize(points);
    view.setFont(font);
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.resize(800, 300);
    // ColumnFit::of is called once before show and again after exposure to run fit(), so fitting
    // uses the metrics of a shown view.
    ColumnFit::of(&view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ColumnFit::of(&view)->fit();

    const QModelIndex index = model.index(1, column);
    QCOMPARE(delegate.displayName(index), name);
    // The cell draws its text inside a margin on either side.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const int room = view.columnWidth(column) - 2 * margin;
    QVERIFY2(QFontMetrics(font).horizontalAdvance(name) <= room,
             qPrintable(QStringLiteral("%1 px in %2 px").arg(QFontMetrics(font).horizontalAdvance(name)).arg(room)));
    // Equality means the text would be drawn without an ellipsis.
    QCOMPARE(QFontMetrics(font).elidedText(name, Qt::ElideRight, room), name);
    // The delegate is a stack object; detaching it keeps the view from pointing at it while locals
    // are torn down.
    view.setItemDelegate(nullptr);
}

void QueryTableTest::selectedRows_data()
{
    QTest::addColumn<Ints>("select");
    QTest::addColumn<bool>("wholeRows");
    QTest::addColumn<Ints>("expected");

    QTest::newRow("nothing") << Ints{} << true << Ints{};
    // selectedRows returns rows in ascending order whatever the selection order was; cells
    // selected without the Rows flag count as no selected rows.
    QTest::newRow("three and one") << Ints{3, 1} << true << Ints{1, 3};
    QTest::newRow("reverse order") << Ints{4, 2, 0} << true << Ints{0, 2, 4};
    QTest::newRow("every row") << Ints{0, 1, 2, 3, 4} << true << Ints{0, 1, 2, 3, 4};
    QTest::newRow("single cells only") << Ints{2, 3} << false << Ints{};
}

void QueryTableTest::selectedRows()
{
    QFETCH(Ints, select);
    QFETCH(bool, wholeRows);
    QFETCH(Ints, expected);

    auto table = makeTable(kExercise);
    QItemSelectionModel* selection = table->view.selectionModel();
    for (int row : select) {
        // Without QItemSelectionModel::Rows only the single cell in column 1 is selected.
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Select;
        if (wholeRows)
            flags |= QItemSelectionModel::Rows;
        selection->select(table->query->model()->index(row, 1), flags);
    }
    QCOMPARE(table->query->selectedRows(), expected);
}

void QueryTableTest::columns_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("iconWidth");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<Ints>("hidden");
    QTest::addColumn<Ints>("stretched");

    // For exercises columns 3, 4 and 6 are hidden and column 1 stretches; for lessons nothing is
    // hidden and columns 1 and 2 stretch.
    QTest::newRow("exercise, even icon") << kExercise << 16 << 25 << Ints{3, 4, 6} << Ints{1};
    QTest::newRow("exercise, odd icon") << kExercise << 15 << 30 << Ints{3, 4, 6} << Ints{1};
    QTest::newRow("lesson, small icon") << kLesson << 7 << 20 << Ints{} << Ints{1, 2};
}

void QueryTableTest::columns()
{
    QFETCH(QString, type);
    QFETCH(int, iconWidth);
    QFETCH(int, rowHeight);
    QFETCH(Ints, hidden);
    QFETCH(Ints, stretched);

    ZoTableView view;
    view.resize(900, 300);
    QPixmap icon = iconOfWidth(iconWidth);
    ZoQueryTable query(&view, &view, store());
    query.setIconColumn(0, &icon);
    query.query(type, type == kExercise ? Record{{"Term", ""}} : Record{{"Title", ""}}, rowHeight);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QHeaderView* header = view.horizontalHeader();
    QVERIFY(header->isSortIndicatorShown());
    QVERIFY(header->sectionsClickable());
    QVERIFY(view.verticalHeader()->isHidden());
    QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(view.verticalHeader()->defaultSectionSize(), rowHeight);

    // Column 0 is hidden by the store but shown as the icon column.
    QVERIFY(!view.isColumnHidden(0));
    // Truncated product: icon widths 16, 15 and 7 give 24, 22 and 10 px.
    QCOMPARE(view.columnWidth(0), int(iconWidth * 1.5));
    // Starts at 1 because column 0 was checked above as the icon column.
    for (int column = 1; column < query.model()->columnCount(); ++column) {
        QCOMPARE(view.isColumnHidden(column), hidden.contains(column));
        QCOMPARE(header->sectionResizeMode(column) == QHeaderView::Stretch, stretched.contains(column));
    }
}

void QueryTableTest::replacedPiecesAreFreed()
{
    auto table = makeTable(kExercise);
    QPointer<QSqlQueryModel> firstModel = table->query->model();
    QPointer<QAbstractItemDelegate> firstDelegate = table->view.itemDelegate();
    QPointer<QItemSelectionModel> firstSelection = table->view.selectionModel();
    QVERIFY(firstModel && firstDelegate && firstSelection);

    // Re-querying replaces the model, delegate and selection model; the old ones become null only
    // after deferred deletes are flushed, hence sendPostedEvents.
    table->query->query(kExercise, {{"Term", "an"}}, 25);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(firstModel.isNull());
    QVERIFY(firstDelegate.isNull());
    QVERIFY(firstSelection.isNull());
    // Only "banana" contains "an" among the five terms.
    QCOMPARE(columnValues(table->query->model(), 1), (QStringList{"banana"}));
    QVERIFY(qobject_cast<queryTableDelegate*>(table->view.itemDelegate()));
}

void QueryTableTest::pluginInstancesSurvive()
{
    const QString languages = QStringLiteral("plugins_dll/Resources/ZoLanguageResource.dll");
    // The pointer is kept to prove that the same plugin instance is returned after the table is
    // gone.
    IResource* before = PluginLocator::load<IResource>(languages);
    QVERIFY(before);
    {
        auto table = makeTable(kLesson);
        table->view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table->view));
        QPointer<QSqlQueryModel> model = table->query->model();
        // The query table is destroyed while its view lives on; its model must go with it and the
        // view must hold no model.
        table->query.reset();
        QVERIFY(model.isNull());
        // The view outlives the query table, detached from the freed model.
        QCOMPARE(table->view.model(), nullptr);
        // Painting the detached view exercises it after the model is gone.
        table->view.grab();
    }
    QCOMPARE(PluginLocator::load<IResource>(languages), before);
    // The surviving instance must still answer name lookups, not just compare equal.
    QCOMPARE(before->nameOf(QStringLiteral("fra")), QStringLiteral("French"));
    IDbManager* again = PluginLocator::load<IDbManager>(QStringLiteral("plugins_dll/Managers/Storekeeper.dll"));
    // The store plugin must also be the same instance the fixture uses.
    QCOMPARE(again, store());
}

QTEST_MAIN(QueryTableTest)
#include "tst_querytable.moc"
