#include "scoring/tableitems.h"

#include <QTableWidget>
#include <QTest>

// The table items and delegates the round tables and results are built of.
class TestTableItems : public QObject
{
    Q_OBJECT
private slots:
    void sorting();
};

void TestTableItems::sorting()
{
    // The toolkit's own sorting uses the items' order: by value, and by butt then letter.
    QTableWidget t(6, 2);
    const QList<int> numbers{10, -5, 9, 3, 100, 0};
    const QStringList targets{"12B", "10A", "9A", "5a", "5B", "12A"};
    for (int r = 0; r < 6; ++r) {
        t.setItem(r, 0, new NumberItem(numbers.at(r)));
        t.setItem(r, 1, new TargetItem(targets.at(r)));
    }
    t.sortItems(0);
    QStringList got;
    for (int r = 0; r < 6; ++r)
        got << t.item(r, 0)->text();
    QCOMPARE(got, (QStringList{"-5", "0", "3", "9", "10", "100"}));
    t.sortItems(1);
    got.clear();
    for (int r = 0; r < 6; ++r)
        got << t.item(r, 1)->text();
    QCOMPARE(got, (QStringList{"5B", "5a", "9A", "10A", "12A", "12B"}));

    NullRowItem heading(QStringLiteral("Классический лук - Мужчины"), 2);
    QCOMPARE(heading.flags(), Qt::NoItemFlags);
    QCOMPARE(heading.textAlignment(), int(Qt::AlignHCenter));
    QCOMPARE(heading.background().color(), QColor(QStringLiteral("lightgray")));
    NullDelegate readOnly(nullptr);
    QWidget parent;
    QVERIFY(!readOnly.createEditor(&parent, QStyleOptionViewItem(), t.model()->index(0, 0)));
}

QTEST_MAIN(TestTableItems)
#include "tst_tableitems.moc"
