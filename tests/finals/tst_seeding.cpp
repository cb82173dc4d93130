// Seeding of the individual brackets through the bracket and tie dialogs, as the menu entry
// "Заполнить сетку" runs it: who is seeded where, the tie order, the clear modes, Cancel,
// and the one transaction.
#include "core/finals/bracket.h"
#include "core/finals/seeding.h"
#include "finals/finals.h"
#include "finals/finalscommands.h"
#include "finals/finalsort.h"
#include "finalsfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <memory>

using FinalsCommands::Outcome;

namespace {

using FinalsAct = std::function<void(Finals *)>;
using TieAct = std::function<void(FinalSort *)>;

void acceptFinals(Finals *f)
{
    f->accept();
}
void acceptTie(FinalSort *d)
{
    d->accept();
}

// Each run of seed() has its own generation: a poll left over from an earlier run (waiting
// for a dialog that never came) ignores the dialogs of later runs.
int generation = 0;

// Answers the tie dialogs that follow, one act each; a tie dialog beyond them is rejected
// and counted, so that a wrong count fails instead of hanging.
void answerTies(QList<TieAct> acts, int *seen, int gen)
{
    const bool expected = !acts.isEmpty();
    whenShown(
        QStringLiteral("FinalSort"),
        [acts, seen, expected, gen](QWidget *w) mutable {
            if (gen != generation)
                return;
            ++*seen;
            auto *d = static_cast<FinalSort *>(w);
            if (!expected) {
                d->reject();
                return;
            }
            const TieAct act = acts.takeFirst();
            answerTies(acts, seen, gen);
            act(d);
        },
        nullptr, expected ? 500 : 50);
}

// Runs the seeding with the bracket dialog answered by `finals` and the tie dialogs by
// `ties`; `tieDialogs` receives how many tie dialogs opened.
Outcome seed(const FinalsFixture &fx, FinalsAct finals, QList<TieAct> ties = {},
             int *tieDialogs = nullptr, QString *error = nullptr)
{
    static int seen = 0;
    seen = 0;
    const int gen = ++generation;
    whenShown(QStringLiteral("Finals"), [finals, ties, gen](QWidget *w) {
        if (gen != generation)
            return;
        answerTies(ties, &seen, gen);
        finals(static_cast<Finals *>(w));
    });
    const Outcome outcome =
        FinalsCommands::seedIndividual(fx.compId, AppContext::instance()->divizions(), error);
    if (tieDialogs)
        *tieDialogs = seen;
    return outcome;
}

// "name category gender total tens extras nines [nofinal] [dropped]"; total "-": none.
// Category 9 stands for a division of our own whose genders shoot together.
void addArchers(FinalsFixture &fx, const QStringList &specs)
{
    int merged = 0;
    for (const QString &spec : specs) {
        const QStringList f = spec.split(QLatin1Char(' '));
        int category = f.at(1).toInt();
        if (category == 9) {
            if (!merged)
                merged = fx.addDivision(QStringLiteral("Общий"), 5, true);
            category = merged;
        }
        QVariantMap more;
        if (f.contains(QStringLiteral("nofinal")))
            more.insert(QStringLiteral("final"), 0);
        if (f.contains(QStringLiteral("dropped")))
            more.insert(QStringLiteral("dropped"), 1);
        fx.addRanked(f.at(0), category, f.at(2).toInt(),
                     f.at(3) == QLatin1String("-") ? -1 : f.at(3).toInt(), f.value(4).toInt(),
                     f.value(5).toInt(), f.value(6).toInt(), more);
    }
}

QStringList numbered(const QString &prefix, int count, int gender = 0)
{
    QStringList specs;
    for (int i = 1; i <= count; ++i)
        specs << QStringLiteral("%1%2 2 %3 %4")
                     .arg(prefix)
                     .arg(i, 2, 10, QLatin1Char('0'))
                     .arg(gender)
                     .arg(400 - i);
    return specs;
}

} // namespace

class TestSeeding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void init() { fx = std::make_unique<FinalsFixture>(); }
    void cleanup() { fx.reset(); }

    void bracketRows();
    void seedsOneBracket_data();
    void seedsOneBracket();
    void tieGroupsAnswered();
    void tieDialogStartsWithStoredOrder();
    void tiesFromOneSnapshot();
    void clearModes();
    void reseedingDropsEndScores();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void failureRollsBack();
    void tieOrderLimits_data();
    void tieOrderLimits();
    void writeRefusesNegativeOrder();
    void rowsMatchTheDialogsOwnList();

private:
    std::unique_ptr<FinalsFixture> fx;
};

void TestSeeding::bracketRows()
{
    // Rows per division and gender with entrants, in display order; a merged division is
    // one row; counts leave out archers who do not shoot the finals or withdrew.
    const int merged = fx->addDivision(QStringLiteral("Общий"), 0, true);
    addArchers(*fx, {"a 2 0 300", "b 2 0 299", "c 2 1 280", "d 1 1 250", "e 1 1 240 0 0 0 nofinal",
                     "f 1 0 200 0 0 0 dropped", "g 3 0 100 0 0 0 nofinal"});
    fx->addRanked(QStringLiteral("h"), merged, 0, 10);
    fx->addRanked(QStringLiteral("i"), merged, 1, 11);
    const Seeding::Snapshot snapshot = Seeding::Snapshot::read(fx->compId);
    Finals dialog(snapshot.counts(AppContext::instance()->divizions()), false, nullptr);
    QStringList rows;
    for (int k = 0; k < dialog.rows().size(); ++k) {
        const Finals::Row &r = dialog.rows().at(k);
        rows << QStringLiteral("%1/%2 %3 %4 %5")
                    .arg(r.category)
                    .arg(r.gender)
                    .arg(dialog.rowCounts.at(k)->text())
                    .arg(dialog.rowStages.at(k)->currentText())
                    .arg(dialog.rowChecks.at(k)->isChecked() ? "true" : "false");
    }
    // Divisions come in their display order: ours (0), recurve (1), compound (2), traditional.
    QStringList expected{QStringLiteral("%1/0 2 Финал true").arg(merged), "2/0 2 Финал true",
                         "2/1 1 Финал true", "1/1 1 Финал true"};
    const QList<DivizionRecord> order = AppContext::instance()->divizions();
    QCOMPARE(order.first().value(QStringLiteral("id")).toInt(), merged);
    QCOMPARE(rows, expected);
    QVERIFY(dialog.clearData->isChecked());
    QVERIFY(!dialog.teamType);
}

void TestSeeding::seedsOneBracket_data()
{
    QTest::addColumn<QStringList>("archers");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QStringList>("expected"); // "name fn pair competitor result"
    // clang-format off
    QTest::newRow("10 in 1/8: seeds 1-6 have byes") << numbered("a", 10) << 8 << QStringList{
        "a01 1 1 - 399", "a02 2 2 - 398", "a03 3 3 - 397", "a04 4 4 - 396", "a05 5 5 - 395",
        "a06 6 6 - 394", "a07 7 7 a10 393", "a08 8 8 a09 392", "a09 9 8 a08 391",
        "a10 10 7 a07 390"};
    QTest::newRow("3 in 1/2") << numbered("a", 3) << 2 << QStringList{
        "a01 1 1 - 399", "a02 2 2 a03 398", "a03 3 2 a02 397"};
    QTest::newRow("2 in the final") << numbered("a", 2) << 1 << QStringList{
        "a01 1 1 a02 399", "a02 2 1 a01 398"};
    QTest::newRow("one-gender division: men and women in one bracket") << QStringList{
        "m1 9 0 300", "w1 9 1 299", "m2 9 0 298", "w2 9 1 297"} << 2 << QStringList{
        "m1 1 1 w2 300", "w1 2 2 m2 299", "m2 3 2 w1 298", "w2 4 1 m1 297"};
    QTest::newRow("finals flag off: not ranked") << QStringList{
        "a 2 0 300", "b 2 0 299 0 0 0 nofinal", "c 2 0 298"} << 1 << QStringList{
        "a 1 1 c 300", "c 2 1 a 298"};
    QTest::newRow("withdrawn: the next moves up") << QStringList{
        "a 2 0 300 0 0 0 dropped", "b 2 0 299", "c 2 0 298", "d 2 0 297"} << 2 << QStringList{
        "b 1 1 - 299", "c 2 2 d 298", "d 3 2 c 297"};
    QTest::newRow("without results: last, empty result") << QStringList{
        "a 2 0 -", "b 2 0 299", "c 2 0 0", "d 2 0 297"} << 2 << QStringList{
        "b 1 1 a 299", "d 2 2 c 297", "c 3 2 d 0", "a 4 1 b NULL"};
    QTest::newRow("tens, inner tens, nines break equal totals") << QStringList{
        "n 2 0 300 5 1 9", "x 2 0 300 5 2 0", "t 2 0 300 6 0 0", "s 2 0 301 0 0 0"}
        << 2 << QStringList{"s 1 1 n 301", "t 2 2 x 300", "x 3 2 t 300", "n 4 1 s 300"};
    // clang-format on
    QStringList forty = numbered("a", 40);
    QStringList expected;
    for (int seed = 1; seed <= 32; ++seed) {
        expected << QStringLiteral("a%1 %2 %3 a%4 %5")
                        .arg(seed, 2, 10, QLatin1Char('0'))
                        .arg(seed)
                        .arg(qMin(seed, 33 - seed))
                        .arg(33 - seed, 2, 10, QLatin1Char('0'))
                        .arg(400 - seed);
    }
    QTest::newRow("40 in 1/16: the first 32") << forty << 16 << expected;
}

void TestSeeding::seedsOneBracket()
{
    QFETCH(QStringList, archers);
    QFETCH(int, stage);
    QFETCH(QStringList, expected);
    addArchers(*fx, archers);
    int ties = -1;
    QCOMPARE(seed(
                 *fx,
                 [stage](Finals *f) {
                     f->rowStages.at(0)->setCurrentIndex(Bracket::indexOfStage(stage));
                     f->accept();
                 },
                 {}, &ties),
             Outcome::Stored);
    QCOMPARE(ties, 0);
    QCOMPARE(fx->seeded(stage), expected);
    QCOMPARE(fx->db.value(QStringLiteral("SELECT count(*) FROM finals WHERE final <> ?"), {stage})
                 .toInt(),
             0);
}

void TestSeeding::tieGroupsAnswered()
{
    // Three groups of equal results in one bracket, one of them outside the bracket places:
    // three dialogs, one after the other; the typed order decides within each group.
    addArchers(*fx, {"a 2 0 300 5", "b 2 0 300 5", "c 2 0 290", "d 2 0 280 1", "e 2 0 280 1",
                     "f 2 0 280 1", "g 2 0 270", "h 2 0 260", "i 2 0 100", "j 2 0 100"});
    auto order = [](QStringList orders) {
        return [orders](FinalSort *d) {
            QStringList ids = d->orderEdits.keys();
            std::sort(ids.begin(), ids.end(),
                      [](const QString &x, const QString &y) { return x.toInt() < y.toInt(); });
            for (int i = 0; i < ids.size(); ++i) {
                d->orderEdits.value(ids.at(i))->setText(orders.value(i));
                d->commentEdits.value(ids.at(i))->setText(QStringLiteral("жребий"));
            }
            d->accept();
        };
    };
    int ties = 0;
    QCOMPARE(seed(
                 *fx,
                 [](Finals *f) {
                     f->rowStages.at(0)->setCurrentIndex(3); // 1/4: 8 places
                     f->accept();
                 },
                 {order({"2", "1"}), order({"3", "0", "2"}), order({"", ""})}, &ties),
             Outcome::Stored);
    QCOMPARE(ties, 3);
    // b before a (1 < 2); e (0) before f (2) before d (3); i and j stay out.
    QCOMPARE(fx->seeded(4),
             (QStringList{"b 1 1 h 300", "a 2 2 g 300", "c 3 3 d 290", "e 4 4 f 280", "f 5 4 e 280",
                          "d 6 3 c 280", "g 7 2 a 270", "h 8 1 b 260"}));
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT forder, comment FROM final_add_order ORDER BY"
                                        " archer_id")),
             (QStringList{"2|жребий", "1|жребий", "3|жребий", "0|жребий", "2|жребий", "0|жребий",
                          "0|жребий"}));
}

void TestSeeding::tieDialogStartsWithStoredOrder()
{
    addArchers(*fx, {"a 2 0 300", "b 2 0 300"});
    const int a = fx->names.key(QStringLiteral("a"));
    const int b = fx->names.key(QStringLiteral("b"));
    fx->db.insert(QStringLiteral("final_add_order"), {{QStringLiteral("archer_id"), a},
                                                      {QStringLiteral("forder"), 7},
                                                      {QStringLiteral("comment"), "монета"}});
    QString shownOrder, shownComment, shownOther;
    QCOMPARE(seed(*fx, acceptFinals, {[&](FinalSort *d) {
                 shownOrder = d->orderEdits.value(QString::number(a))->text();
                 shownComment = d->commentEdits.value(QString::number(a))->text();
                 shownOther = d->orderEdits.value(QString::number(b))->text();
                 d->orderEdits.value(QString::number(b))->setText(QStringLiteral("8"));
                 d->accept();
             }}),
             Outcome::Stored);
    QCOMPARE(shownOrder, QStringLiteral("7"));
    QCOMPARE(shownComment, QStringLiteral("монета"));
    QCOMPARE(shownOther, QString());
    QCOMPARE(fx->seeded(1), (QStringList{"a 1 1 b 300", "b 2 1 a 300"}));
}

void TestSeeding::tiesFromOneSnapshot()
{
    // A tablet improves b's result while the tie dialog is open: the seeding keeps to the
    // ranking the tie was found in, so the order typed for a and b decides.
    addArchers(*fx, {"a 2 0 300", "b 2 0 300", "c 2 0 200"});
    const int b = fx->names.key(QStringLiteral("b"));
    QCOMPARE(seed(*fx, acceptFinals, {[&](FinalSort *d) {
                 fx->db.exec(QStringLiteral("UPDATE round_results SET result = 310"
                                            " WHERE archer_id = ?"),
                             {b});
                 const QStringList ids = d->orderEdits.keys();
                 for (const QString &id : ids)
                     d->orderEdits.value(id)->setText(id.toInt() == b ? "2" : "1");
                 d->accept();
             }}),
             Outcome::Stored);
    QCOMPARE(fx->seeded(2), (QStringList{"a 1 1 - 300", "b 2 2 c 300", "c 3 2 b 200"}));
}

void TestSeeding::clearModes()
{
    addArchers(*fx, {"m1 2 0 300", "m2 2 0 299", "w1 2 1 300", "w2 2 1 299"});
    QCOMPARE(seed(*fx, acceptFinals), Outcome::Stored);
    const int w1 = fx->names.key(QStringLiteral("w1"));
    fx->db.insert(QStringLiteral("final_shots"), {{QStringLiteral("comp_id"), fx->compId},
                                                  {QStringLiteral("archer_id"), w1},
                                                  {QStringLiteral("final"), 1},
                                                  {QStringLiteral("serie"), 1},
                                                  {QStringLiteral("result"), 28}});
    fx->db.exec(QStringLiteral("UPDATE round_results SET result = 250 WHERE archer_id = ?"),
                {fx->names.key(QStringLiteral("m1"))});

    // Unchecked "Очистить данные", only the men re-seeded: the women's rows and ends stay.
    const QStringList women = fx->db.rows(QStringLiteral("SELECT * FROM finals WHERE archer_id"
                                                         " IN (SELECT id FROM archers WHERE"
                                                         " gender = 1) ORDER BY id"));
    QCOMPARE(seed(*fx,
                  [](Finals *f) {
                      f->clearData->setChecked(false);
                      f->rowChecks.at(1)->setChecked(false);
                      f->accept();
                  }),
             Outcome::Stored);
    QCOMPARE(fx->seeded(1),
             (QStringList{"m2 1 1 m1 299", "w1 1 1 w2 300", "m1 2 1 m2 250", "w2 2 1 w1 299"}));
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT * FROM finals WHERE archer_id IN (SELECT id"
                                        " FROM archers WHERE gender = 1) ORDER BY id")),
             women);
    QCOMPARE(fx->db.value(QStringLiteral("SELECT count(*) FROM final_shots")).toInt(), 1);

    // Checked, and no row checked: every row and end of the competition goes, nothing is seeded.
    QCOMPARE(seed(*fx,
                  [](Finals *f) {
                      for (QCheckBox *c : std::as_const(f->rowChecks))
                          c->setChecked(false);
                      f->accept();
                  }),
             Outcome::Stored);
    QCOMPARE(fx->db.value(QStringLiteral("SELECT count(*) FROM finals")).toInt(), 0);
    QCOMPARE(fx->db.value(QStringLiteral("SELECT count(*) FROM final_shots")).toInt(), 0);
}

void TestSeeding::reseedingDropsEndScores()
{
    // Re-seeding a bracket without clearing removes its ends and shoot-off arrows, so that
    // an archer's old match does not show in the new bracket; other brackets keep theirs.
    addArchers(*fx, {"m1 2 0 300", "m2 2 0 299", "w1 2 1 300", "w2 2 1 299"});
    QCOMPARE(seed(*fx, acceptFinals), Outcome::Stored);
    for (const QString &name : {QStringLiteral("m1"), QStringLiteral("w1")}) {
        for (const int serie : {1, 6}) {
            fx->db.insert(QStringLiteral("final_shots"),
                          {{QStringLiteral("comp_id"), fx->compId},
                           {QStringLiteral("archer_id"), fx->names.key(name)},
                           {QStringLiteral("final"), 1},
                           {QStringLiteral("serie"), serie},
                           {QStringLiteral("result"), 9}});
        }
    }
    QCOMPARE(seed(*fx,
                  [](Finals *f) {
                      f->clearData->setChecked(false);
                      f->rowChecks.at(1)->setChecked(false);
                      f->accept();
                  }),
             Outcome::Stored);
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT archer_id, serie FROM final_shots ORDER BY id")),
             (QStringList{QStringLiteral("%1|1").arg(fx->names.key(QStringLiteral("w1"))),
                          QStringLiteral("%1|6").arg(fx->names.key(QStringLiteral("w1")))}));
}

void TestSeeding::cancelWritesNothing_data()
{
    QTest::addColumn<int>("cancelAt"); // 0 the bracket dialog, k the k-th tie dialog
    QTest::newRow("bracket dialog") << 0;
    QTest::newRow("first tie dialog") << 1;
    QTest::newRow("second tie dialog") << 2;
}

void TestSeeding::cancelWritesNothing()
{
    QFETCH(int, cancelAt);
    addArchers(*fx, {"a 2 0 300", "b 2 0 300", "c 2 0 290", "d 2 0 290", "e 2 0 100"});
    fx->db.insert(QStringLiteral("final_add_order"),
                  {{QStringLiteral("archer_id"), fx->names.key(QStringLiteral("a"))},
                   {QStringLiteral("forder"), 3},
                   {QStringLiteral("comment"), "старый"}});
    fx->db.insert(QStringLiteral("finals"), {{QStringLiteral("comp_id"), fx->compId},
                                             {QStringLiteral("archer_id"), 1},
                                             {QStringLiteral("final"), 4}});
    const QString before = fx->db.dump();
    auto typeAndMaybeCancel = [](bool cancel) {
        return [cancel](FinalSort *d) {
            for (QLineEdit *e : std::as_const(d->orderEdits))
                e->setText(QStringLiteral("5"));
            cancel ? d->reject() : d->accept();
        };
    };
    int ties = 0;
    const Outcome outcome = seed(
        *fx, [cancelAt](Finals *f) { cancelAt == 0 ? f->reject() : f->accept(); },
        cancelAt == 0
            ? QList<TieAct>{}
            : QList<TieAct>{typeAndMaybeCancel(cancelAt == 1), typeAndMaybeCancel(cancelAt == 2)}
                  .mid(0, cancelAt),
        &ties);
    QCOMPARE(outcome, Outcome::Cancelled);
    QCOMPARE(ties, cancelAt);
    QCOMPARE(fx->db.dump(), before);
}

void TestSeeding::failureRollsBack()
{
    addArchers(*fx, {"a 2 0 300", "b 2 0 300", "c 2 0 290", "w 2 1 200", "v 2 1 100"});
    QCOMPARE(seed(*fx, acceptFinals, {acceptTie}), Outcome::Stored);
    failInserts(fx->db, QStringLiteral("finals"));
    const QString before = fx->db.dump();
    QString error;
    QCOMPARE(seed(*fx, acceptFinals, {[](FinalSort *d) {
                 d->orderEdits.begin().value()->setText(QStringLiteral("9"));
                 d->accept();
             }},
                  nullptr, &error),
             Outcome::Failed);
    QVERIFY2(error.contains(QStringLiteral("refused")), qPrintable(error));
    QCOMPARE(fx->db.dump(), before);
}

void TestSeeding::tieOrderLimits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // the message box; empty when the order is taken
    const QString why = QStringLiteral("Итоговый порядок спортсмена a И: нужно целое число от 0"
                                       " и больше, а введено \"%1\"");
    QTest::newRow("the largest order") << "2147483647"
                                       << "";
    QTest::newRow("negative") << "-1" << why.arg("-1");
    QTest::newRow("text") << "abc" << why.arg("abc");
    QTest::newRow("a fraction") << "1.5" << why.arg("1.5");
}

// The final order of a tied archer is a whole number of 0 or more. OK with anything else
// shows a message naming the archer and keeps the tie dialog open; nothing is stored.
void TestSeeding::tieOrderLimits()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    addArchers(*fx, {"a 2 0 300", "b 2 0 300"});
    const QString a = QString::number(fx->names.key(QStringLiteral("a")));
    const QString b = QString::number(fx->names.key(QStringLiteral("b")));
    const QString before = fx->db.dump();
    // Shared with the poll for the message box, which may outlive this test when none comes.
    auto shownMessage = std::make_shared<QString>();
    bool keptOpen = false;
    const Outcome outcome = seed(*fx, acceptFinals, {[&](FinalSort *d) {
        d->orderEdits.value(a)->setText(typed);
        d->orderEdits.value(b)->setText(QStringLiteral("1"));
        if (!refusal.isEmpty()) {
            whenShown(QStringLiteral("orderRefused"), [shownMessage](QWidget *w) {
                auto *box = static_cast<QMessageBox *>(w);
                *shownMessage = box->text();
                box->accept();
            });
        }
        d->accept();
        keptOpen = d->isVisible();
        if (keptOpen)
            d->reject();
    }});
    if (refusal.isEmpty()) {
        QCOMPARE(outcome, Outcome::Stored);
        QCOMPARE(fx->db.rows(QStringLiteral("SELECT archer_id, forder FROM final_add_order"
                                            " ORDER BY forder")),
                 (QStringList{b + "|1", a + "|" + typed}));
        return;
    }
    QVERIFY(keptOpen);
    QCOMPARE(*shownMessage, refusal);
    QCOMPARE(outcome, Outcome::Cancelled);
    QCOMPARE(fx->db.dump(), before);
}

// The seeding itself stores no order the competition file would refuse, whoever set it.
void TestSeeding::writeRefusesNegativeOrder()
{
    addArchers(*fx, {"a 2 0 300", "b 2 0 300"});
    const int a = fx->names.key(QStringLiteral("a"));
    Seeding::Snapshot snapshot = Seeding::Snapshot::read(fx->compId);
    snapshot.setOrder(a, -1, QStringLiteral("жребий"));
    Seeding::Plan plan;
    plan.brackets.append({{2, 0}, false, 1});
    plan.orderedIds.append(a);
    const QString before = fx->db.dump();
    QString error;
    QVERIFY(!Seeding::write(snapshot, plan, &error));
    QCOMPARE(error, QStringLiteral("Итоговый порядок спортсмена a И: нужно целое число от 0 и"
                                   " больше, а введено \"-1\""));
    QCOMPARE(fx->db.dump(), before);
}

void TestSeeding::rowsMatchTheDialogsOwnList()
{
    // The caller's division list is in another order than the one the dialog lists: each
    // dialog row still seeds the bracket it shows.
    addArchers(*fx, {"c1 1 0 300", "c2 1 0 299", "r1 2 0 300", "r2 2 0 299"});
    QList<DivizionRecord> reversed = AppContext::instance()->divizions();
    std::reverse(reversed.begin(), reversed.end());
    QString shownFirst;
    whenShown(QStringLiteral("Finals"), [&](QWidget *w) {
        auto *f = static_cast<Finals *>(w);
        shownFirst = QString::number(f->rows().first().category);
        f->rowChecks.at(0)->setChecked(false); // the recurve bracket, listed first
        f->accept();
    });
    QCOMPARE(FinalsCommands::seedIndividual(fx->compId, reversed), Outcome::Stored);
    QCOMPARE(shownFirst, QStringLiteral("2"));
    QCOMPARE(fx->seeded(1), (QStringList{"c1 1 1 c2 300", "c2 2 1 c1 299"}));
}

QTEST_MAIN(TestSeeding)
#include "tst_seeding.moc"
