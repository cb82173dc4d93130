// Every window that stores a typed value into a column of the competition file, walked with the
// values a user can type: blank, negative, text, out of range and the largest allowed. After
// each, either the window refused it and the database is as it was (whether the user was told
// is shown, not required), or the column holds exactly the typed value and the competition
// goes through its own file whole: export, import with nothing dropped, and the export of the
// imported copy equal to the first.
//
// Each writer is driven only as a user drives it: a form's field found by its object name and
// OK pressed, a table cell's text set as its editor's commit sets it, a cell editor opened,
// typed into and left, a dialog answered through dialogdriver.h. Message boxes are answered
// and their texts kept; a form still open after its warning is cancelled.
//
// The same fixture walks the other paths into a competition: the tablets' HTTP routes with
// their real bodies, the divisions editor, the competition dialog's logos, the register, and
// values that older versions stored. Each either is refused where it enters (the database as
// it was), or is refused by the export, which names what to correct and takes it once the
// windows have corrected it, or comes back whole through the file.
#include "core/appcontext.h"
#include "core/exchange/competitionexchange.h"
#include "core/exchange/exchangefile.h"
#include "core/finals/individualprogress.h"
#include "core/finals/seeding.h"
#include "core/finals/targetlayout.h"
#include "core/finals/teamprogression.h"
#include "core/finals/teamseeding.h"
#include "core/finals/teamstore.h"
#include "finals/final.h"
#include "finals/finalscommands.h"
#include "finals/teamround.h"
#include "mainwindow/competitions/competitioncommands.h"
#include "mainwindow/dialoghooks.h"
#include "mainwindow/exchange/exchangecommands.h"
#include "mainwindow/people/archercommands.h"
#include "mainwindow/people/editdivizions.h"
#include "mainwindow/people/peoples.h"
#include "scoring/archers.h"
#include "scoring/maintabwidget.h"
#include "scoring/results.h"
#include "scoring/serieedit.h"

#include "apifixture.h"
#include "competitioncanonical.h"
#include "dialogdriver.h"
#include "servicefixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// What a row expects of its writer.
struct Expect
{
    enum Kind {
        Refused,           // nothing stored: the database as it was
        Stored,            // the column holds `value`, and the competition's file takes it back
        StoredOrUnchanged, // either of the two
    };
    Kind kind = Refused;
    QVariant value;
};

Expect refused()
{
    return {Expect::Refused, {}};
}
Expect stored(const QVariant &value)
{
    return {Expect::Stored, value};
}
Expect storedOrUnchanged(const QVariant &value)
{
    return {Expect::StoredOrUnchanged, value};
}

} // namespace

Q_DECLARE_METATYPE(Expect)

namespace {

// Answers every message box that comes up while a writer runs and keeps its text, and keeps
// what the windows announced through their writeFailed signal: what the user was told.
class Told : public QObject
{
public:
    Told()
    {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, &Told::answer);
        m_poll.start();
    }

    // Records the object's writeFailed(QString), when it has that signal.
    void watch(QObject *source)
    {
        const QMetaObject *meta = source->metaObject();
        const int index = meta->indexOfSignal("writeFailed(QString)");
        if (index >= 0)
            m_spies.push_back(std::make_unique<QSignalSpy>(source, meta->method(index)));
    }

    void note(const QString &text) { m_notes.append(text); }

    QString summary() const
    {
        QStringList all = m_notes;
        for (const auto &spy : m_spies) {
            for (const QList<QVariant> &emission : *spy)
                all.append(QStringLiteral("writeFailed «%1»").arg(emission.value(0).toString()));
        }
        return all.isEmpty() ? QStringLiteral("the user was not told")
                             : QStringLiteral("told: ") + all.join(QStringLiteral("; "));
    }

private:
    void answer()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible())
                continue;
            note(QStringLiteral("message «%1»").arg(box->text()));
            QAbstractButton *button = box->escapeButton();
            if (!button)
                button = box->defaultButton();
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().first();
            if (button)
                button->click();
            else
                box->reject();
        }
    }

    QTimer m_poll;
    QStringList m_notes;
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

enum class Fixture {
    Competition, // the realistic competition
    Tie,         // a small one whose seeding meets two tied archers
};

} // namespace

Q_DECLARE_METATYPE(Fixture)

namespace {

// One row's database and the rows its writers work on.
struct Walk
{
    std::unique_ptr<ServiceFixture> fx = std::make_unique<ServiceFixture>();
    QTemporaryDir files;
    int compId = 0;
    int archer = 0;         // a recurve man with series in both rounds and no achieved level
    int formArcher = 0;     // an archer with every personal field filled
    int userDivision = 0;   // "Барэбоу"
    int matchArcher = 0;    // in a 1/8 match with five ends
    int shootOffArcher = 0; // won his semi-final in a shoot-off
    int team = 0;           // a team of the semi-finals, four ends
    int mixedTeam = 0;      // a mixed team of the semi-finals, four ends
    QString subject;        // the archer whose order the tie dialog took
    std::vector<std::unique_ptr<QWidget>> widgets;

    TestDatabase &db() { return fx->db; }

    template <class T>
    T *keep(T *widget)
    {
        widgets.emplace_back(widget);
        return widget;
    }

    // The same program on an empty database, for a file taken to another computer.
    void moveToFreshDatabase()
    {
        widgets.clear();
        fx.reset();
        fx = std::make_unique<ServiceFixture>();
        compId = 0;
    }
};

// ---- Driving the windows -------------------------------------------------------------------

// A poll left over from an earlier row (waiting for a dialog that never came) must not act on
// the dialogs of later rows.
int generation = 0;

void answer(const QString &objectName, const std::function<void(QDialog *)> &act)
{
    const int gen = generation;
    whenShown(objectName, [gen, act](QWidget *w) {
        if (gen == generation)
            act(static_cast<QDialog *>(w));
    });
}

// Presses OK; a form that is still open afterwards (it warned and kept what was typed) is
// cancelled, as a user gives up.
void submit(QDialog *form, Told *told)
{
    auto *buttons = form->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (!buttons)
        buttons = form->findChild<QDialogButtonBox *>();
    QAbstractButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    if (!ok) {
        told->note(QStringLiteral("no OK button in %1").arg(form->objectName()));
        form->reject();
        return;
    }
    ok->click();
    if (form->isVisible()) {
        told->note(QStringLiteral("%1 stayed open and was cancelled").arg(form->objectName()));
        form->reject();
    }
}

int columnOf(const QTableWidget *table, const QString &header)
{
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem *h = table->horizontalHeaderItem(c);
        if (h && h->text().trimmed() == header)
            return c;
    }
    return -1;
}

int rowWithText(const QTableWidget *table, int column, const QString &text)
{
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem *it = table->item(r, column);
        if (it && it->text() == text)
            return r;
    }
    return -1;
}

// What an editor's commit does: the cell's text is set and the table's change handler runs.
void typeIntoCell(QTableWidget *table, int row, int column, const QString &text)
{
    QTableWidgetItem *it = row >= 0 && column >= 0 ? table->item(row, column) : nullptr;
    QVERIFY2(it, qPrintable(QStringLiteral("no cell at %1, %2").arg(row).arg(column)));
    it->setText(text);
}

void showActive(QWidget *w)
{
    w->resize(1200, 500);
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// A people file as another secretary's program writes it, with one person.
QString peopleFile(Walk &w, const QString &member, const QString &typed)
{
    QJsonObject person{{QStringLiteral("lastname"), QStringLiteral("Новиков")},
                       {QStringLiteral("firstname"), QStringLiteral("Олег")},
                       {QStringLiteral("middlename"), QStringLiteral("Ильич")},
                       {QStringLiteral("bdate"), QStringLiteral("01.02.2003")},
                       {QStringLiteral("gender"), 0},
                       {QStringLiteral("level"), 3},
                       {QStringLiteral("category"), 2},
                       {QStringLiteral("city"), QStringLiteral("Тверь")}};
    bool number = false;
    const int n = typed.toInt(&number);
    person.insert(member, number ? QJsonValue(n) : QJsonValue(typed));
    const QJsonObject document{{QStringLiteral("peoples"), QJsonArray{person}},
                               {QStringLiteral("divizions"), QJsonArray{}}};
    const QString path = w.files.filePath(QStringLiteral("people.json"));
    QString error;
    if (!Exchange::writeFile(path, Exchange::documentText(document), &error))
        qWarning() << "people file not written:" << error;
    return path;
}

// A people command of the "Спортсмены" menu: its file picker answers `path`, its choice
// dialog the first button (the register) or the second (the current competition).
ExchangeCommands::Outcome peopleThroughMenu(bool import, const QString &path, bool second,
                                            int compId)
{
    DialogHooks::openFileName() = [path](QWidget *, const QString &, const QString &,
                                         const QString &) { return path; };
    DialogHooks::saveFileName() = DialogHooks::openFileName();
    answer(QStringLiteral("exchangeChoice"), [second](QDialog *d) {
        d->findChild<QRadioButton *>(second ? QStringLiteral("second") : QStringLiteral("first"))
            ->setChecked(true);
        d->findChild<QPushButton *>(QStringLiteral("ok"))->click();
    });
    const ExchangeCommands::Outcome outcome =
        import ? ExchangeCommands::importPeoples(nullptr, compId)
               : ExchangeCommands::exportPeoples(nullptr, compId);
    DialogHooks::reset();
    return outcome;
}

// The same, with a failure shown as the main window shows it.
void peopleCommand(bool import, const QString &path, bool second, int compId)
{
    ExchangeCommands::report(nullptr, QStringLiteral("Спортсмены"),
                             peopleThroughMenu(import, path, second, compId));
}

// ---- The writers ----------------------------------------------------------------------------

struct Writer
{
    Fixture fixture = Fixture::Competition;
    // Runs before the database is taken as "before" (optional).
    std::function<void(Walk &, const QString &field, const QString &typed, Told *)> prepare;
    std::function<void(Walk &, const QString &field, const QString &typed, Told *)> type;
    // The stored value of the column the writer wrote.
    std::function<QVariant(Walk &, const QString &field)> read;
};

Results *resultsTable(Walk &w, Told *told)
{
    auto *t = w.keep(new Results(nullptr));
    t->compId = w.compId;
    t->updateData();
    told->watch(t);
    return t;
}

int resultsRow(const Results *t, int archer)
{
    return rowWithText(t, 2, QString::number(archer));
}

QVariant resultsColumn(Walk &w, const QString &field)
{
    static const QHash<QString, QString> counts{
        {QStringLiteral("9"), QStringLiteral("nines")},
        {QStringLiteral("10"), QStringLiteral("tens")},
        {QStringLiteral("X"), QStringLiteral("extra_tens")}};
    if (counts.contains(field))
        return w.db().value(QStringLiteral("SELECT SUM(%1) FROM round_results WHERE archer_id = ?")
                                .arg(counts.value(field)),
                            {w.archer});
    return w.db().value(
        QStringLiteral("SELECT result FROM round_results WHERE archer_id = ? AND round = 1"),
        {w.archer});
}

QVariant resultLevel(Walk &w, const QString &)
{
    return w.db().value(QStringLiteral("SELECT result_level FROM archers WHERE id = ?"),
                        {w.archer});
}

// Opens the level editor of the archer's row ("Норматив").
QComboBox *openLevelEditor(Walk &w, Results **table, int *row, Told *told)
{
    Results *t = resultsTable(w, told);
    showActive(t);
    const int r = resultsRow(t, w.archer);
    const int column = columnOf(t, QStringLiteral("Норматив"));
    t->setCurrentCell(r, column);
    t->editItem(t->item(r, column));
    *table = t;
    *row = r;
    return t->findChild<QComboBox *>();
}

Final *matchGrid(Walk &w, int stage, Told *told)
{
    auto *t = w.keep(new Final(nullptr, stage, 0));
    t->compId = w.compId;
    t->updateData();
    told->watch(t);
    return t;
}

TeamRound *teamGrid(Walk &w, bool mixed, Told *told)
{
    auto *t = w.keep(new TeamRound(nullptr, 2, mixed ? 1 : 0));
    t->ttype = mixed ? QStringLiteral("m") : QStringLiteral("t");
    t->compId = w.compId;
    t->updateData2();
    // As the tab view connects it.
    QObject::connect(t, &QTableWidget::cellChanged, t, &TeamStageTable::cellChangedTeam);
    told->watch(t);
    return t;
}

void typeIntoTeamGrid(Walk &w, bool mixed, const QString &field, const QString &typed, Told *told)
{
    TeamRound *t = teamGrid(w, mixed, told);
    const int column = field == u"Сумма" ? int(TeamRound::SumColumn)
                                         : TeamRound::FirstEndColumn + field.toInt() - 1;
    typeIntoCell(t, t->rowOfTeam(mixed ? w.mixedTeam : w.team), column, typed);
}

QVariant teamColumn(Walk &w, bool mixed, const QString &field)
{
    const int team = mixed ? w.mixedTeam : w.team;
    if (field == u"Сумма")
        return w.db().value(
            QStringLiteral("SELECT result FROM team_rounds WHERE team_id = ? AND round = 2"),
            {team});
    return w.db().value(
        QStringLiteral("SELECT result FROM team_shots WHERE team_id = ? AND final = 2 AND "
                       "serie = ?"),
        {team, field.toInt()});
}

// The order field of the first archer of the tie dialog: the column headed "Итоговый порядок"
// of its box; `name` receives the archer's name as the dialog shows it.
QLineEdit *orderField(QDialog *dialog, QString *name)
{
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->text() != u"Итоговый порядок")
            continue;
        auto *grid = qobject_cast<QGridLayout *>(label->parentWidget()->layout());
        if (!grid)
            return nullptr;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rowSpan, &columnSpan);
        QLayoutItem *nameItem = grid->itemAtPosition(row + 1, 0);
        QLayoutItem *field = grid->itemAtPosition(row + 1, column);
        if (auto *l = nameItem ? qobject_cast<QLabel *>(nameItem->widget()) : nullptr)
            *name = l->text();
        return field ? qobject_cast<QLineEdit *>(field->widget()) : nullptr;
    }
    return nullptr;
}

const QHash<QString, Writer> &writers()
{
    static const QHash<QString, Writer> all{
        // The results table: round totals and counts are typed over the stored ones.
        {QStringLiteral("results table"),
         {Fixture::Competition, nullptr,
          [](Walk &w, const QString &field, const QString &typed, Told *told) {
              Results *t = resultsTable(w, told);
              typeIntoCell(t, resultsRow(t, w.archer), columnOf(t, field), typed);
          },
          resultsColumn}},
        // Its level editor: the item chosen goes into the cell.
        {QStringLiteral("level editor: pick"),
         {Fixture::Competition, nullptr,
          [](Walk &w, const QString &, const QString &typed, Told *told) {
              Results *t = nullptr;
              int row = 0;
              QComboBox *combo = openLevelEditor(w, &t, &row, told);
              QVERIFY2(combo, "the level editor did not open");
              const int index = combo->findText(typed);
              QVERIFY2(index >= 0, qPrintable(QStringLiteral("no item \"%1\"").arg(typed)));
              combo->setCurrentIndex(index);
              QTest::keyClick(combo, Qt::Key_Return);
          },
          resultLevel}},
        // Opened and left for another cell without choosing anything.
        {QStringLiteral("level editor: leave"),
         {Fixture::Competition, nullptr,
          [](Walk &w, const QString &, const QString &, Told *told) {
              Results *t = nullptr;
              int row = 0;
              QVERIFY2(openLevelEditor(w, &t, &row, told), "the level editor did not open");
              t->setCurrentCell(row, 0);
          },
          resultLevel}},
        {QStringLiteral("archers table"),
         {Fixture::Competition, nullptr,
          [](Walk &w, const QString &field, const QString &typed, Told *told) {
              auto *t = w.keep(new Archers(nullptr, w.fx->api.get(), w.compId));
              t->updateData();
              told->watch(t);
              int row = -1;
              for (int r = 0; r < t->rowCount() && row < 0; ++r)
                  row = t->archerIdAt(r) == w.archer ? r : -1;
              typeIntoCell(t, row, columnOf(t, field), typed);
          },
          [](Walk &w, const QString &) {
              return w.db().value(QStringLiteral("SELECT shift FROM archers WHERE id = ?"),
                                  {w.archer});
          }}},
        // The archer form, opened by the edit-archer command.
        {QStringLiteral("archer form"),
         {Fixture::Competition, nullptr,
          [](Walk &w, const QString &field, const QString &typed, Told *told) {
              answer(QStringLiteral("AddArcher"), [field, typed, told](QDialog *form) {
                  auto *line = form->findChild<QLineEdit *>(field);
                  if (!line) {
                      told->note(QStringLiteral("no field %1").arg(field));
                      form->reject();
                      return;
                  }
                  line->setText(typed);
                  submit(form, told);
              });
              ArcherCommands::editArcher(nullptr, w.formArcher);
          },
          [](Walk &w, const QString &field) {
              // The form's fields are named after their columns.
              return w.db().value(QStringLiteral("SELECT %1 FROM archers WHERE id = ?").arg(field),
                                  {w.formArcher});
          }}},
        // The competition dialog, editing the stored competition.
        {QStringLiteral("competition dialog"),
         {Fixture::Competition, nullptr,
          [](Walk &w, const QString &field, const QString &typed, Told *told) {
              answer(QStringLiteral("CreateCompetition"), [field, typed, told](QDialog *form) {
                  if (auto *line = form->findChild<QLineEdit *>(field)) {
                      line->setText(typed);
                  } else {
                      auto *judges = form->findChild<QTableWidget *>(QStringLiteral("judges"));
                      QTableWidgetItem *cell =
                          judges ? judges->item(0, columnOf(judges, field)) : nullptr;
                      if (cell)
                          cell->setText(typed);
                      else
                          told->note(QStringLiteral("no field %1").arg(field));
                  }
                  submit(form, told);
              });
              CompetitionCommands::editCompetition(nullptr, w.compId);
          },
          [](Walk &w, const QString &field) {
              if (field == u"Позиция")
                  return w.db().value(
                      QStringLiteral("SELECT jorder FROM judges WHERE comp_id = ? AND "
                                     "judge = ?"),
                      {w.compId, QStringLiteral("Орлов")});
              return w.db().value(
                  QStringLiteral("SELECT %1 FROM competitions WHERE id = ?").arg(field),
                  {w.compId});
          }}},
        // The round dialog of the competition dialog: a new round is stored at once, and the
        // competition dialog is then cancelled.
        {QStringLiteral("round dialog"),
         {Fixture::Competition, nullptr,
          [](Walk &w, const QString &field, const QString &typed, Told *told) {
              answer(QStringLiteral("CreateCompetition"), [field, typed, told](QDialog *form) {
                  answer(QStringLiteral("AddRound"), [field, typed, told](QDialog *round) {
                      round->findChild<QLineEdit *>(field)->setText(typed);
                      submit(round, told);
                  });
                  form->findChild<QToolButton *>(QStringLiteral("addButton"))->click();
                  form->reject();
              });
              CompetitionCommands::editCompetition(nullptr, w.compId);
          },
          [](Walk &w, const QString &field) {
              return w.db().value(
                  QStringLiteral("SELECT %1 FROM rounds WHERE comp_id = ? AND n = 3").arg(field),
                  {w.compId});
          }}},
        // The divisions editor: a cell of the user's division, or a division added through
        // its add dialog.
        {QStringLiteral("divisions editor"),
         {Fixture::Competition, nullptr,
          [](Walk &w, const QString &field, const QString &typed, Told *told) {
              const QString division = QString::number(w.userDivision);
              answer(QStringLiteral("EditDivizions"), [field, typed, division,
                                                       told](QDialog *editor) {
                  auto *table = editor->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
                  if (field == u"добавить") {
                      answer(QStringLiteral("AddDivizion"), [typed, told](QDialog *add) {
                          add->findChild<QLineEdit *>(QStringLiteral("shortEdit"))
                              ->setText(QStringLiteral("ПУ"));
                          add->findChild<QLineEdit *>(QStringLiteral("fullEdit"))->setText(typed);
                          submit(add, told);
                      });
                      editor->findChild<QPushButton *>(QStringLiteral("addButton"))->click();
                  } else {
                      typeIntoCell(table, rowWithText(table, 0, division), columnOf(table, field),
                                   typed);
                  }
                  submit(editor, told);
              });
              Divisions::runEditor(nullptr);
          },
          [](Walk &w, const QString &field) {
              if (field == u"добавить")
                  return w.db().value(QStringLiteral("SELECT name FROM divizions ORDER BY id DESC"),
                                      {});
              const QString column =
                  field == u"Порядок" ? QStringLiteral("od") : QStringLiteral("name");
              return w.db().value(
                  QStringLiteral("SELECT %1 FROM divizions WHERE id = ?").arg(column),
                  {w.userDivision});
          }}},
        // A people file taken into the current competition through the menu command.
        {QStringLiteral("people file into the competition"),
         {Fixture::Competition, nullptr,
          [](Walk &w, const QString &field, const QString &typed, Told *) {
              peopleCommand(true, peopleFile(w, field, typed), true, w.compId);
          },
          [](Walk &w, const QString &field) {
              return w.db().value(
                  QStringLiteral("SELECT %1 FROM archers WHERE comp_id = ? AND lastname = ?")
                      .arg(field),
                  {w.compId, QStringLiteral("Новиков")});
          }}},
        // The register written to a file where a person's division has the name typed (an older
        // version stored such a division), read into the register of another computer.
        {QStringLiteral("people file from the register"),
         {Fixture::Competition,
          [](Walk &w, const QString &, const QString &typed, Told *told) {
              const int division =
                  w.db().insert(QStringLiteral("divizions"), {{QStringLiteral("name"), typed},
                                                              {QStringLiteral("shortname"), typed},
                                                              {QStringLiteral("editable"), 1}});
              w.db().insert(QStringLiteral("peoples"),
                            {{QStringLiteral("lastname"), QStringLiteral("Безымянный")},
                             {QStringLiteral("firstname"), QStringLiteral("Пётр")},
                             {QStringLiteral("category"), division},
                             {QStringLiteral("gender"), 0}});
              const QString path = w.files.filePath(QStringLiteral("register.json"));
              peopleCommand(false, path, false, w.compId);
              // A register that cannot be written is refused at the first step.
              if (!QFile::exists(path))
                  told->note(QStringLiteral("the register was not written"));
              w.moveToFreshDatabase();
          },
          [](Walk &w, const QString &, const QString &, Told *) {
              peopleCommand(true, w.files.filePath(QStringLiteral("register.json")), false, 0);
          },
          [](Walk &w, const QString &) {
              return w.db().value(QStringLiteral("SELECT d.name FROM peoples p JOIN divizions d ON "
                                                 "d.id = p.category WHERE p.lastname = ?"),
                                  {QStringLiteral("Безымянный")});
          }}},
        // An end of a 1/8 match in the individual grid.
        {QStringLiteral("match grid"),
         {Fixture::Competition, nullptr,
          [](Walk &w, const QString &field, const QString &typed, Told *told) {
              Final *t = matchGrid(w, 8, told);
              typeIntoCell(t, t->rowOfArcher(w.matchArcher),
                           Final::FirstEndColumn + field.toInt() - 1, typed);
          },
          [](Walk &w, const QString &field) {
              return w.db().value(
                  QStringLiteral("SELECT result FROM final_shots WHERE archer_id = ? AND "
                                 "final = 8 AND serie = ?"),
                  {w.matchArcher, field.toInt()});
          }}},
        // The first arrow of a semi-final's shoot-off, typed into its three-field editor.
        {QStringLiteral("shoot-off editor"),
         {Fixture::Competition, nullptr,
          [](Walk &w, const QString &, const QString &typed, Told *told) {
              Final *t = matchGrid(w, 2, told);
              showActive(t);
              const int row = t->rowOfArcher(w.shootOffArcher);
              t->setCurrentCell(row, Final::ShootOffColumn);
              t->edit(t->model()->index(row, Final::ShootOffColumn));
              QPointer<SerieEdit> editor = t->findChild<SerieEdit *>();
              QVERIFY2(editor, "the shoot-off editor did not open");
              QList<QPointer<ShotEdit>> fields;
              for (int i = 0; i < editor->count(); ++i)
                  fields.append(editor->field(i));
              fields.first()->selectAll();
              QTest::keyClicks(fields.first(), typed);
              // Return goes from field to field and leaves the editor after the last.
              for (const QPointer<ShotEdit> &f : std::as_const(fields)) {
                  if (f)
                      QTest::keyClick(f, Qt::Key_Return);
              }
          },
          [](Walk &w, const QString &) {
              return w.db().value(
                  QStringLiteral("SELECT result FROM final_shots WHERE archer_id = ? AND "
                                 "final = 2 AND serie > 5 ORDER BY id"),
                  {w.shootOffArcher});
          }}},
        {QStringLiteral("team grid"),
         {Fixture::Competition, nullptr,
          [](Walk &w, const QString &field, const QString &typed, Told *told) {
              typeIntoTeamGrid(w, false, field, typed, told);
          },
          [](Walk &w, const QString &field) { return teamColumn(w, false, field); }}},
        {QStringLiteral("mixed-team grid"),
         {Fixture::Competition, nullptr,
          [](Walk &w, const QString &field, const QString &typed, Told *told) {
              typeIntoTeamGrid(w, true, field, typed, told);
          },
          [](Walk &w, const QString &field) { return teamColumn(w, true, field); }}},
        // The tie dialog of "Заполнить сетку": the order of the first tied archer.
        {QStringLiteral("tie dialog"),
         {Fixture::Tie, nullptr,
          [](Walk &w, const QString &, const QString &typed, Told *told) {
              QString *subject = &w.subject;
              answer(QStringLiteral("Finals"), [told](QDialog *d) { submit(d, told); });
              answer(QStringLiteral("FinalSort"), [typed, subject, told](QDialog *d) {
                  QLineEdit *order = orderField(d, subject);
                  if (!order) {
                      told->note(QStringLiteral("no field «Итоговый порядок»"));
                      d->reject();
                      return;
                  }
                  order->setText(typed);
                  submit(d, told);
              });
              QString error;
              if (FinalsCommands::seedIndividual(w.compId, AppContext::instance()->divizions(),
                                                 &error)
                  == FinalsCommands::Outcome::Failed)
                  told->note(QStringLiteral("seeding failed: %1").arg(error));
          },
          [](Walk &w, const QString &) {
              const QStringList rows = w.db().rows(
                  QStringLiteral("SELECT a.lastname, a.firstname, o.forder FROM final_add_order o "
                                 "JOIN archers a ON a.id = o.archer_id WHERE a.comp_id = ?"),
                  {w.compId});
              for (const QString &row : rows) {
                  const QStringList f = row.split(QLatin1Char('|'));
                  if (f.value(0) + QLatin1Char(' ') + f.value(1) == w.subject)
                      return QVariant(f.value(2));
              }
              return QVariant();
          }}},
    };
    return all;
}

// ---- The fixtures ---------------------------------------------------------------------------

// Every match of a stage: the ends of both archers and the first archer of each pair ticked
// as the winner, through the program's own progression.
void playStage(Walk &w, int stage, int endsPlayed = 5)
{
    TestDatabase &db = w.db();
    const QStringList rows =
        db.rows(QStringLiteral("SELECT archer_id, competitor FROM finals WHERE comp_id = ? AND "
                               "final = ? ORDER BY pair, fn"),
                {w.compId, stage});
    QSet<int> done;
    for (const QString &row : rows) {
        const int archer = row.section(QLatin1Char('|'), 0, 0).toInt();
        const int other = row.section(QLatin1Char('|'), 1, 1).toInt();
        if (done.contains(archer))
            continue;
        done << archer << other;
        for (int serie = 1; serie <= endsPlayed; ++serie) {
            for (const auto &[who, result] : {std::pair{archer, 29 - serie % 3}, {other, 26}})
                db.insert(QStringLiteral("final_shots"), {{QStringLiteral("comp_id"), w.compId},
                                                          {QStringLiteral("archer_id"), who},
                                                          {QStringLiteral("final"), stage},
                                                          {QStringLiteral("serie"), serie},
                                                          {QStringLiteral("result"), result}});
        }
        db.exec(
            QStringLiteral("UPDATE finals SET set_result = ? WHERE archer_id = ? AND final = ?"),
            {QStringLiteral("6"), archer, stage});
        QString error;
        QVERIFY2(IndividualProgress::setWinner(w.compId, archer, stage, true, false, &error),
                 qPrintable(error));
    }
}

// The first `ends` ends of both teams of every match of stage 2 (the semi-finals), the match
// totals as the grid keeps them, and the first team of each pair through.
void playTeamStage(Walk &w, const QString &ttype, int endValue, int stage, int ends, bool decide)
{
    TestDatabase &db = w.db();
    const QStringList rows =
        db.rows(QStringLiteral("SELECT team_id, competitor FROM team_rounds WHERE comp_id = ? AND "
                               "round = ? AND ttype = ? ORDER BY pair, fn"),
                {w.compId, stage, ttype});
    QSet<int> done;
    for (const QString &row : rows) {
        const int team = row.section(QLatin1Char('|'), 0, 0).toInt();
        const int other = row.section(QLatin1Char('|'), 1, 1).toInt();
        if (done.contains(team))
            continue;
        done << team << other;
        for (const int who : {team, other}) {
            for (int serie = 1; serie <= ends; ++serie)
                db.insert(QStringLiteral("team_shots"),
                          {{QStringLiteral("comp_id"), w.compId},
                           {QStringLiteral("team_id"), who},
                           {QStringLiteral("final"), stage},
                           {QStringLiteral("serie"), serie},
                           {QStringLiteral("result"), endValue - (who == team ? serie % 2 : 3)}});
            db.exec(QStringLiteral("UPDATE team_rounds SET result = (SELECT SUM(result) FROM "
                                   "team_shots WHERE team_id = ? AND final = ?) WHERE team_id = ? "
                                   "AND round = ?"),
                    {who, stage, who, stage});
        }
        if (decide) {
            QString error;
            QVERIFY2(TeamProgression::setWinner(w.compId, ttype, team, stage, &error)
                         == TeamProgression::Outcome::Changed,
                     qPrintable(error));
        }
    }
}

int addTeam(Walk &w, const QString &title, int gender, const QList<int> &members)
{
    TeamStore::Team t;
    t.compId = w.compId;
    t.title = title;
    t.city = QStringLiteral("Тверь");
    t.category = 2;
    t.gender = gender;
    for (const int id : members)
        t.members << TeamStore::member(id);
    QString error;
    const int id = TeamStore::insert(t, &error);
    if (id <= 0)
        qWarning() << "team not stored:" << error;
    return id;
}

// Two shifts, two rounds, judges and a user division; sixteen recurve men seeded into a
// bracket from 1/8 through the medal matches to the placings, with a semi-final won in a
// shoot-off; four recurve women; archers with empty fields and without series; a withdrawn
// archer; team and mixed-team brackets with a decided and an open final.
void buildCompetition(Walk &w)
{
    TestDatabase &db = w.db();
    w.userDivision =
        db.insert(QStringLiteral("divizions"), {{QStringLiteral("name"), QStringLiteral("Барэбоу")},
                                                {QStringLiteral("shortname"), QStringLiteral("БЭ")},
                                                {QStringLiteral("editable"), 1},
                                                {QStringLiteral("od"), 50},
                                                {QStringLiteral("one_gender"), 1}});
    ServiceFixture::reloadDivisions();
    const int c = db.addCompetition(QStringLiteral("Кубок области"), QStringLiteral("12.05.2024"),
                                    {{QStringLiteral("city"), QStringLiteral("Тверь")},
                                     {QStringLiteral("cdate2"), QStringLiteral("13.05.2024")},
                                     {QStringLiteral("shifts"), 2},
                                     {QStringLiteral("usex"), 1},
                                     {QStringLiteral("teams"), 1},
                                     {QStringLiteral("mixes"), 1}});
    w.compId = c;
    db.addRound(c, 1, 18, 10, 30, 1);
    db.addRound(c, 2, 18, 10, 30, 1);
    db.insert(QStringLiteral("judges"), {{QStringLiteral("comp_id"), c},
                                         {QStringLiteral("judge"), QStringLiteral("Орлов")},
                                         {QStringLiteral("category"), QStringLiteral("ВК")},
                                         {QStringLiteral("pos"), QStringLiteral("Главный судья")},
                                         {QStringLiteral("city"), QStringLiteral("Тверь")},
                                         {QStringLiteral("print"), 1},
                                         {QStringLiteral("jorder"), 1}});
    db.insert(QStringLiteral("comp_final_set"), {{QStringLiteral("comp_id"), c},
                                                 {QStringLiteral("category"), 2},
                                                 {QStringLiteral("gender"), 0},
                                                 {QStringLiteral("final_type"), 2},
                                                 {QStringLiteral("team_final_type"), 1}});
    db.insert(QStringLiteral("disciplines"), {{QStringLiteral("comp_id"), c},
                                              {QStringLiteral("category"), w.userDivision},
                                              {QStringLiteral("gender"), 0},
                                              {QStringLiteral("title"), QStringLiteral("Барэбоу")},
                                              {QStringLiteral("final"), 0}});

    // Totals 60 down to 45, one X among them.
    QList<int> men;
    for (int i = 0; i < 16; ++i) {
        QVariantMap more{{QStringLiteral("target"), QStringLiteral("%1a").arg(i + 1)},
                         {QStringLiteral("shift"), 1 + i % 2}};
        if (i % 3 == 0) {
            more.insert(QStringLiteral("middlename"), QStringLiteral("Петрович"));
            more.insert(QStringLiteral("bdate"), QStringLiteral("07.03.2005"));
            more.insert(QStringLiteral("level"), 5);
            more.insert(QStringLiteral("city"), QStringLiteral("Тверь"));
        }
        const int id = db.addArcher(c, QStringLiteral("Лучник%1").arg(i + 1),
                                    QStringLiteral("Иван"), 2, 0, more);
        db.addSeries(id, 1, 1, {i == 0 ? TestDatabase::X : 10, 10, 10 - i / 2});
        db.addSeries(id, 1, 2, {10, 10, 10 - (i - i / 2)});
        men.append(id);
    }
    db.addSeries(men.at(3), 2, 1, {9, 9, 8});
    w.archer = men.at(3);
    w.formArcher = men.at(0);
    QList<int> women;
    for (int i = 0; i < 4; ++i) {
        const int id =
            db.addArcher(c, QStringLiteral("Лучница%1").arg(i + 1), QStringLiteral("Анна"), 2, 1,
                         {{QStringLiteral("target"), QStringLiteral("%1b").arg(i + 1)}});
        db.addSeries(id, 1, 1, {10, 9, 9 - i});
        women.append(id);
    }
    const int barebow = db.addArcher(c, QStringLiteral("Сидоров"), QStringLiteral("Олег"),
                                     w.userDivision, 0, {{QStringLiteral("result_level"), 6}});
    db.addSeries(barebow, 1, 1, {8, 7, 6});
    // No series, no birth date, no patronymic.
    db.addArcher(
        c, QStringLiteral("Кузнецова"), QStringLiteral("Ольга"), w.userDivision, 1,
        {{QStringLiteral("middlename"), QVariant()}, {QStringLiteral("bdate"), QVariant()}});
    const int withdrawn = db.addArcher(c, QStringLiteral("Выбывший"), QStringLiteral("Пётр"), 2, 0);
    db.addSeries(withdrawn, 1, 1, {10, 10, 10});
    QString error;
    QVERIFY2(ArcherCommands::setDropped(withdrawn, true, QStringLiteral("травма"), &error),
             qPrintable(error));
    db.insert(QStringLiteral("peoples"), {{QStringLiteral("lastname"), QStringLiteral("Реестров")},
                                          {QStringLiteral("firstname"), QStringLiteral("Пётр")}});

    // The individual bracket from 1/8 to the placings.
    Seeding::Plan plan;
    plan.brackets.append({{2, 0}, false, 8});
    QVERIFY2(Seeding::write(Seeding::Snapshot::read(c), plan, &error), qPrintable(error));
    QVERIFY2(TargetLayout::assign(c, AppContext::instance()->divizions(), nullptr, &error),
             qPrintable(error));
    w.matchArcher = men.at(0);
    playStage(w, 8);
    playStage(w, 4);
    // The first semi-final is level after five ends and goes to a shoot-off.
    const QStringList semi = db.rows(
        QStringLiteral("SELECT archer_id, competitor FROM finals WHERE comp_id = ? AND final = 2 "
                       "ORDER BY pair, fn"),
        {c});
    QVERIFY(!semi.isEmpty());
    w.shootOffArcher = semi.first().section(QLatin1Char('|'), 0, 0).toInt();
    const int loser = semi.first().section(QLatin1Char('|'), 1, 1).toInt();
    for (const auto &[who, arrow, duel] : {std::tuple{w.shootOffArcher, 9, 1}, {loser, 8, -1}}) {
        for (int serie = 1; serie <= 5; ++serie)
            db.insert(QStringLiteral("final_shots"), {{QStringLiteral("comp_id"), c},
                                                      {QStringLiteral("archer_id"), who},
                                                      {QStringLiteral("final"), 2},
                                                      {QStringLiteral("serie"), serie},
                                                      {QStringLiteral("result"), 27}});
        db.insert(QStringLiteral("final_shots"), {{QStringLiteral("comp_id"), c},
                                                  {QStringLiteral("archer_id"), who},
                                                  {QStringLiteral("final"), 2},
                                                  {QStringLiteral("serie"), 6},
                                                  {QStringLiteral("result"), arrow}});
        db.exec(QStringLiteral("UPDATE finals SET duel = ?, set_result = ? WHERE archer_id = ? "
                               "AND final = 2"),
                {duel, QStringLiteral("5"), who});
    }
    QVERIFY2(IndividualProgress::setWinner(c, w.shootOffArcher, 2, true, false, &error),
             qPrintable(error));
    const QStringList other = semi.mid(1);
    for (const QString &row : other) {
        const int archer = row.section(QLatin1Char('|'), 0, 0).toInt();
        if (archer != w.shootOffArcher && archer != loser) {
            QVERIFY2(IndividualProgress::setWinner(c, archer, 2, true, false, &error),
                     qPrintable(error));
            break;
        }
    }
    // The medal matches: three ends of each, then the placings.
    playStage(w, 1, 3);

    // Four teams of three recurve men and four mixed teams, each bracket from the semi-finals.
    QList<int> teams;
    for (int k = 0; k < 4; ++k)
        teams << addTeam(w, QStringLiteral("Тверь-%1").arg(k + 1), 0,
                         {men.at(3 * k), men.at(3 * k + 1), men.at(3 * k + 2)});
    QList<int> mixed;
    for (int k = 0; k < 4; ++k)
        mixed << addTeam(w, QStringLiteral("Тверь микс %1").arg(k + 1), TeamStore::MixedGender,
                         {men.at(12 + k), women.at(k)});
    TeamSeeding::Request teamRequest;
    teamRequest.brackets.append({2, 0, 2});
    QVERIFY2(TeamSeeding::seed(c, teamRequest, &error), qPrintable(error));
    TeamSeeding::Request mixedRequest;
    mixedRequest.ttype = QStringLiteral("m");
    mixedRequest.brackets.append({2, TeamStore::MixedGender, 2});
    QVERIFY2(TeamSeeding::seed(c, mixedRequest, &error), qPrintable(error));
    playTeamStage(w, QStringLiteral("t"), 55, 2, 4, true);
    playTeamStage(w, QStringLiteral("t"), 54, 1, 4, true);
    playTeamStage(w, QStringLiteral("m"), 36, 2, 4, true);
    playTeamStage(w, QStringLiteral("m"), 35, 1, 2, false); // the mixed final is under way
    w.team = teams.first();
    w.mixedTeam = mixed.first();
    w.fx->api->archers(c, 0);
}

// Four recurve men, two of them tied on every figure: seeding asks their order.
void buildTie(Walk &w)
{
    TestDatabase &db = w.db();
    w.compId = db.addCompetition(QStringLiteral("Первенство клуба"), QStringLiteral("01.06.2024"));
    db.addRound(w.compId, 1, 18, 10, 30, 0);
    const QList<QList<int>> series{{10, 10, 9}, {10, 9, 9}, {10, 9, 9}, {9, 9, 8}};
    for (int i = 0; i < series.size(); ++i) {
        const int id = db.addArcher(w.compId, QStringLiteral("Лучник%1").arg(i + 1),
                                    QStringLiteral("Иван"), 2, 0);
        db.addSeries(id, 1, 1, series.at(i));
    }
    w.fx->api->archers(w.compId, 0);
}

void build(Walk &w, Fixture fixture)
{
    if (fixture == Fixture::Tie)
        buildTie(w);
    else
        buildCompetition(w);
}

// The columns that a person of the register and an archer share, of the register (compId 0)
// or of a competition's archers in the order they were entered; a user division by its name,
// a built-in one by its id.
QStringList personRows(TestDatabase &db, int compId)
{
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT p.lastname, p.firstname, p.middlename, p.bdate, p.gender, "
                       "p.level, p.city, p.region, p.dept, p.school, p.traner, p.phone, p.misc, "
                       "p.category, d.name FROM %1 p LEFT JOIN divizions d ON d.id = p.category "
                       "%2 ORDER BY p.id")
            .arg(compId > 0 ? QStringLiteral("archers") : QStringLiteral("peoples"),
                 compId > 0 ? QStringLiteral("WHERE p.comp_id = ?") : QString()),
        compId > 0 ? QVariantList{compId} : QVariantList{});
    QStringList rows;
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < 13; ++i)
            fields << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        const int category = q.value(13).toInt();
        fields << (category > Exchange::LastBuiltInDivision ? q.value(14).toString()
                                                            : QString::number(category));
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// The people file of the register (second: of the competition's archers) written through the
// menu command to `path`.
void peopleExport(const QString &path, bool second, int compId)
{
    const ExchangeCommands::Outcome o = peopleThroughMenu(false, path, second, compId);
    QVERIFY2(o.state == ExchangeCommands::Outcome::Done,
             qPrintable(QStringLiteral("the people export reported: ") + o.message));
}

// The people file imported through the menu command; the status line it gives.
QString peopleImport(const QString &path, bool second, int compId)
{
    const ExchangeCommands::Outcome o = peopleThroughMenu(true, path, second, compId);
    [&] {
        QVERIFY2(o.state == ExchangeCommands::Outcome::Done,
                 qPrintable(QStringLiteral("the people file is refused: ") + o.message));
    }();
    return o.message;
}

// The competition file imported: nothing dropped, and its export equal to `first`. Returns the
// new competition.
int competitionComesBack(const QJsonObject &first, bool sameDatabase)
{
    int id = 0;
    [&] {
        QJsonObject document;
        QString error;
        QVERIFY2(Exchange::parseObject(Exchange::documentText(first), &document, &error),
                 qPrintable(error));
        const CompetitionExchange::ImportReport report =
            CompetitionExchange::importCompetition(document);
        QVERIFY2(report.ok(), qPrintable(QStringLiteral("the file is refused: ") + report.error));
        QCOMPARE(report.dropped, 0);
        QCOMPARE(report.logosDropped, 0);
        // Into the same database: every division of the file is one it has.
        if (sameDatabase)
            QCOMPARE(report.divisionsCreated, 0);
        const QJsonObject second =
            CompetitionExchange::exportCompetition(report.competitionId, &error);
        QVERIFY2(!second.isEmpty(), qPrintable(error));
        // The user's divisions as they are; ids only within one database.
        const auto divisions = [sameDatabase](const QJsonObject &d) {
            QJsonArray list;
            for (const QJsonValue &v : d.value(QStringLiteral("competition"))
                                           .toObject()
                                           .value(QStringLiteral("divizions"))
                                           .toArray()) {
                QJsonObject o = v.toObject();
                if (!sameDatabase)
                    o.remove(QStringLiteral("id"));
                list.append(o);
            }
            return QJsonObject{{QStringLiteral("divizions"), list}};
        };
        QCOMPARE(prettyJson(divisions(second)), prettyJson(divisions(first)));
        QCOMPARE(prettyJson(canonicalCompetition(second)), prettyJson(canonicalCompetition(first)));
        id = report.competitionId;
    }();
    return id;
}

// The competition file and the people files of the register and of the competition's archers
// go to the same database and to another computer: the competition is imported as a copy with
// nothing dropped, the people files are taken back whole (everybody is there already), and on
// a fresh database every register and archer field comes back equal, the note included, from
// either file. Ends on the fresh database.
void roundTrip(Walk &w)
{
    QString error;
    const QJsonObject first = CompetitionExchange::exportCompetition(w.compId, &error);
    QVERIFY2(!first.isEmpty(), qPrintable(error));
    const QString registerFile = w.files.filePath(QStringLiteral("register.json"));
    const QString archersFile = w.files.filePath(QStringLiteral("archers.json"));
    peopleExport(registerFile, false, w.compId);
    peopleExport(archersFile, true, w.compId);
    if (QTest::currentTestFailed())
        return;
    const QStringList registerBefore = personRows(w.db(), 0);
    const QStringList archersBefore = personRows(w.db(), w.compId);

    const int copy = competitionComesBack(first, true);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(personRows(w.db(), copy), archersBefore);
    const auto nobodyNew = [](const QStringList &people) {
        return QStringLiteral("Импортировано спортсменов: 0, уже были: %1").arg(people.size());
    };
    QCOMPARE(peopleImport(registerFile, false, w.compId), nobodyNew(registerBefore));
    QCOMPARE(peopleImport(archersFile, true, w.compId), nobodyNew(archersBefore));

    w.moveToFreshDatabase();
    const int imported = competitionComesBack(first, false);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(personRows(w.db(), imported), archersBefore);
    peopleImport(registerFile, false, 0);
    QCOMPARE(personRows(w.db(), 0), registerBefore);
    const int empty = w.db().addCompetition(QStringLiteral("Новое"));
    peopleImport(archersFile, true, empty);
    QCOMPARE(personRows(w.db(), empty), archersBefore);
}

// The rows of two dumps that differ, each under its table ("+" now there, "-" gone).
QString changes(const QString &before, const QString &after)
{
    const auto rows = [](const QString &dump) {
        QStringList out;
        QString table;
        for (const QString &line : dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1Char('[')))
                table = line;
            else
                out << table + QLatin1Char(' ') + line;
        }
        return out;
    };
    const QStringList a = rows(before);
    const QStringList b = rows(after);
    QStringList out;
    for (const QString &row : a) {
        if (!b.contains(row))
            out << QStringLiteral("- ") + row;
    }
    for (const QString &row : b) {
        if (!a.contains(row))
            out << QStringLiteral("+ ") + row;
    }
    if (out.size() > 8)
        out = out.mid(0, 8) << QStringLiteral("…");
    return out.join(QLatin1Char('\n'));
}

// ---- The other paths into a competition ----------------------------------------------------

// What a path comes to.
enum class Outcome {
    Refused,       // refused where it enters, the user or the tablet told why; nothing stored
    ExportRefused, // stored before the windows refused it: the export names what to correct
    ComesBack,     // the competition goes through its file whole
};

struct Path
{
    std::function<void(Walk &, Told *)> prepare; // optional: runs before "before" is taken
    std::function<void(Walk &, Told *)> act;     // optional
    // ExportRefused: the correction in the windows; Refused: what older data the path left is
    // mended there before the files are written
    std::function<void(Walk &, Told *)> correct;
    bool textInNumber = false; // a value only a file database holds: a text in a number column
};

// A tablet's request through the real route; an answer other than 200 is what the tablet
// is told.
void tablet(Walk &w, const QByteArray &method, const QString &path, const QByteArray &body,
            Told *told)
{
    ApiServer server(w.fx->api.get());
    QVERIFY(server.port() != 0);
    const HttpAnswer a = httpRequest(server.port(), method, path.toLatin1(), body);
    QVERIFY2(a.ok, "no answer");
    if (a.status == 200)
        return;
    QCOMPARE(a.status, 400);
    const QString error =
        QJsonDocument::fromJson(a.body).object().value(QStringLiteral("error")).toString();
    QVERIFY2(!error.isEmpty(), a.body.constData());
    told->note(QStringLiteral("HTTP %1 «%2»").arg(a.status).arg(error));
}

// The body of POST /serie with `count` tens, as compact as a tablet sends it.
QByteArray tens(int count)
{
    QByteArray body = R"({"serie":[)";
    body.reserve(14 * count + 16);
    for (int i = 0; i < count; ++i)
        body += i == 0 ? QByteArray(R"({"result":10})") : QByteArray(R"(,{"result":10})");
    return body + "]}";
}

// A sum through GET /serie_sum/<archer>/<series>/<round>/<sum>.
void tabletSum(Walk &w, int serie, int round, int sum, Told *told)
{
    tablet(w, "GET",
           QStringLiteral("/serie_sum/%1/%2/%3/%4").arg(w.archer).arg(serie).arg(round).arg(sum),
           {}, told);
}

// A division's cell typed in the divisions editor ("Название", "Порядок").
void typeIntoDivisionsEditor(int division, const QString &heading, const QString &typed, Told *told)
{
    answer(QStringLiteral("EditDivizions"), [=](QDialog *editor) {
        auto *table = editor->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        typeIntoCell(table, rowWithText(table, 0, QString::number(division)),
                     columnOf(table, heading), typed);
        submit(editor, told);
    });
    Divisions::runEditor(nullptr);
}

// A division an older version stored under a name that another division has, with the
// archer Кузнецова in it.
int olderDivision(Walk &w, const QString &name)
{
    const int id = w.db().insert(QStringLiteral("divizions"),
                                 {{QStringLiteral("name"), name},
                                  {QStringLiteral("shortname"), QStringLiteral("ДВ")},
                                  {QStringLiteral("editable"), 1}});
    w.db().exec(
        QStringLiteral("UPDATE archers SET category = ? WHERE comp_id = ? AND lastname = ?"),
        {id, w.compId, QStringLiteral("Кузнецова")});
    ServiceFixture::reloadDivisions();
    return id;
}

// The person of the register taken into the competition through the tab view, as the
// register's "add" button does.
void enterFromRegister(Walk &w)
{
    const int man = w.db()
                        .value(QStringLiteral("SELECT id FROM peoples WHERE firstname = ?"),
                               {QStringLiteral("Регистр")})
                        .toInt();
    QVERIFY(man > 0);
    QLabel status;
    QSqlDatabase handle = QSqlDatabase::database();
    MainTabWidget tabs(nullptr, w.fx->api.get(), nullptr, &status, &handle);
    tabs.currentCompetition = w.compId;
    tabs.addMan(man);
}

void addPerson(Walk &w, const QString &lastname)
{
    w.db().insert(QStringLiteral("peoples"),
                  {{QStringLiteral("lastname"), lastname},
                   {QStringLiteral("firstname"), QStringLiteral("Регистр")},
                   {QStringLiteral("category"), 2},
                   {QStringLiteral("gender"), 0},
                   {QStringLiteral("level"), 3}});
}

// A person typed into the register's form ("Добавить спортсмена"), in the division of that
// id, not entered into the competition.
void registerForm(Walk &w, const QString &lastname, int division, const QString &note, Told *told)
{
    answer(QStringLiteral("AddArcher"), [=](QDialog *form) {
        form->findChild<QLineEdit *>(QStringLiteral("lastname"))->setText(lastname);
        form->findChild<QLineEdit *>(QStringLiteral("firstname"))->setText(QStringLiteral("Анна"));
        form->findChild<QLineEdit *>(QStringLiteral("misc"))->setText(note);
        auto *category = form->findChild<QComboBox *>(QStringLiteral("category"));
        category->setCurrentIndex(category->findData(division));
        form->findChild<QCheckBox *>(QStringLiteral("addComp"))->setChecked(false);
        submit(form, told);
    });
    w.keep(new Peoples(nullptr))->pushButton->click();
}

// A field of the register person of that first name typed into the register's edit form.
void editInRegister(Walk &w, const QString &firstname, const QString &field, const QString &typed,
                    Told *told)
{
    auto *people = w.keep(new Peoples(nullptr));
    const QSqlTableModel *model = qobject_cast<QSqlTableModel *>(people->archers->model());
    for (int row = 0; model && row < model->rowCount(); ++row) {
        if (model->record(row).value(QStringLiteral("firstname")).toString() == firstname)
            people->archers->setCurrentIndex(model->index(row, 1));
    }
    answer(QStringLiteral("AddArcher"), [=](QDialog *form) {
        form->findChild<QLineEdit *>(field)->setText(typed);
        submit(form, told);
    });
    people->pushButton_2->click();
}

// The archer form of the archer with every personal field, his division chosen by its id.
void archerFormDivision(Walk &w, int division, Told *told)
{
    answer(QStringLiteral("AddArcher"), [=](QDialog *form) {
        auto *category = form->findChild<QComboBox *>(QStringLiteral("category"));
        category->setCurrentIndex(category->findData(division));
        submit(form, told);
    });
    ArcherCommands::editArcher(nullptr, w.formArcher);
}

// The built-in «Традиционный лук» renamed in the divisions editor.
void renameTraditional(Walk &, Told *told)
{
    typeIntoDivisionsEditor(3, QStringLiteral("Название"), QStringLiteral("Трад"), told);
}

const Writer &writer(const char *name)
{
    return writers().find(QString::fromUtf8(name)).value();
}

// A logo field of the competition dialog given a text file named as a picture.
void typeTextFileAsLogo(Walk &w, const QString &field, Told *told)
{
    const QString path = w.files.filePath(QStringLiteral("logo.png"));
    QFile text(path);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no picture here\n");
    text.close();
    writer("competition dialog").type(w, field, path, told);
}

const QHash<QString, Path> &paths()
{
    static const QHash<QString, Path> all{
        // A tablet, or a second desk posting to the same route, with more shots than a
        // series of the 10 × 30 round holds (3).
        {QStringLiteral("tablet: 4 shots in a series of 3"),
         {nullptr,
          [](Walk &w, Told *told) {
              tablet(w, "POST", QStringLiteral("/serie/%1/1/1").arg(w.archer), tens(4), told);
          },
          nullptr}},
        {QStringLiteral("tablet: 60,000 shots in a series of 3"),
         {nullptr,
          [](Walk &w, Told *told) {
              const QByteArray body = tens(60000);
              QVERIFY(body.size() < 1024 * 1024); // under the body limit: the series is read
              tablet(w, "POST", QStringLiteral("/serie/%1/1/1").arg(w.archer), body, told);
          },
          nullptr}},
        {QStringLiteral("tablet: 3 shots"),
         {nullptr,
          [](Walk &w, Told *told) {
              tablet(w, "POST", QStringLiteral("/serie/%1/1/1").arg(w.archer), tens(3), told);
              QCOMPARE(w.db()
                           .value("SELECT s FROM series WHERE archer_id = ? AND round = 1 "
                                  "AND serie = 1",
                                  {w.archer})
                           .toInt(),
                       30);
          },
          nullptr}},
        {QStringLiteral("second desk: 4 shots in a series of 3"),
         {nullptr,
          [](Walk &w, Told *told) {
              ApiServer master(w.fx->api.get());
              API desk;
              desk.setSlave(master.address());
              const ApiResult r = desk.storeSerie(
                  w.archer, 1, 1,
                  QJsonDocument::fromJson(tens(4)).object().value("serie").toArray());
              if (!r.ok())
                  told->note(QStringLiteral("second desk: «%1»").arg(r.message));
          },
          nullptr}},
        // Sums in a round whose 99,999 shots do not divide evenly by its 10 series: each
        // series may score 11 × 10,000, the round 11 × 99,999.
        {QStringLiteral("tablet: a series sum beyond the round's shots"),
         {[](Walk &w, Told *told) {
              w.db().addRound(w.compId, 3, 18, 10, 99999, 4);
              for (int serie = 1; serie <= 9; ++serie)
                  tabletSum(w, serie, 3, 110000, told);
              QCOMPARE(told->summary(), QStringLiteral("the user was not told"));
          },
          [](Walk &w, Told *told) { tabletSum(w, 10, 3, 110000, told); }, nullptr}},
        {QStringLiteral("tablet: a series sum of what its shots score"),
         {[](Walk &w, Told *) { w.db().addRound(w.compId, 3, 18, 10, 99999, 4); },
          [](Walk &w, Told *told) {
              tabletSum(w, 10, 3, 110000, told);
              QCOMPARE(w.db()
                           .value("SELECT result FROM round_results WHERE archer_id = ? AND "
                                  "round = 3",
                                  {w.archer})
                           .toInt(),
                       110000);
          },
          nullptr}},
        // The desk's sum-only editor stores through the same data service.
        {QStringLiteral("desk: a series sum above what 3 shots score"),
         {nullptr,
          [](Walk &w, Told *told) {
              const ApiResult r = w.fx->api->storeSerieSum(w.archer, 2, 1, 34);
              if (!r.ok())
                  told->note(QStringLiteral("desk: «%1»").arg(r.message));
          },
          nullptr}},
        // Division names, blanks around them and letter case ignored.
        {QStringLiteral("divisions editor: adds a built-in division's name"),
         {nullptr,
          [](Walk &w, Told *told) {
              writer("divisions editor")
                  .type(w, QStringLiteral("добавить"), QStringLiteral(" классический ЛУК "), told);
          },
          nullptr}},
        {QStringLiteral("divisions editor: adds an added division's name"),
         {nullptr,
          [](Walk &w, Told *told) {
              writer("divisions editor")
                  .type(w, QStringLiteral("добавить"), QStringLiteral("БАРЭБОУ"), told);
          },
          nullptr}},
        {QStringLiteral("divisions editor: renames to a built-in division's name"),
         {nullptr,
          [](Walk &w, Told *told) {
              typeIntoDivisionsEditor(w.userDivision, QStringLiteral("Название"),
                                      QStringLiteral("Блочный лук "), told);
          },
          nullptr}},
        {QStringLiteral("divisions editor: renames to an added division's name"),
         {[](Walk &w, Told *) {
              w.db().insert(QStringLiteral("divizions"),
                            {{QStringLiteral("name"), QStringLiteral("Лонгбоу")},
                             {QStringLiteral("shortname"), QStringLiteral("ЛБ")},
                             {QStringLiteral("editable"), 1}});
              ServiceFixture::reloadDivisions();
          },
          [](Walk &w, Told *told) {
              typeIntoDivisionsEditor(w.userDivision, QStringLiteral("Название"),
                                      QStringLiteral("лонгбоу"), told);
          },
          nullptr}},
        {QStringLiteral("divisions editor: renames in capitals"),
         {nullptr,
          [](Walk &w, Told *told) {
              typeIntoDivisionsEditor(w.userDivision, QStringLiteral("Название"),
                                      QStringLiteral("БАРЭБОУ"), told);
              QCOMPARE(w.db()
                           .value("SELECT name FROM divizions WHERE id = ?", {w.userDivision})
                           .toString(),
                       QStringLiteral("БАРЭБОУ"));
          },
          nullptr}},
        // A built-in division keeps its first name on every other computer.
        {QStringLiteral("divisions editor: adds a renamed built-in division's first name"),
         {renameTraditional,
          [](Walk &w, Told *told) {
              writer("divisions editor")
                  .type(w, QStringLiteral("добавить"), QStringLiteral("Традиционный лук"), told);
          },
          nullptr}},
        {QStringLiteral("divisions editor: renames to a renamed built-in division's first name"),
         {renameTraditional,
          [](Walk &w, Told *told) {
              typeIntoDivisionsEditor(w.userDivision, QStringLiteral("Название"),
                                      QStringLiteral("традиционный ЛУК"), told);
          },
          nullptr}},
        {QStringLiteral("divisions editor: a renamed built-in division, a person and an archer "
                        "in it"),
         {nullptr,
          [](Walk &w, Told *told) {
              renameTraditional(w, told);
              ServiceFixture::reloadDivisions();
              archerFormDivision(w, 3, told);
              registerForm(w, QStringLiteral("Традова"), 3, QString(), told);
              QCOMPARE(w.db().rows("SELECT a.category, p.category FROM archers a, peoples p WHERE "
                                   "a.id = ? AND p.lastname = ?",
                                   {w.formArcher, QStringLiteral("Традова")}),
                       QStringList{QStringLiteral("3|3")});
          },
          nullptr}},
        // Notes typed in the forms.
        {QStringLiteral("archer form: a note"),
         {nullptr,
          [](Walk &w, Told *told) {
              writer("archer form")
                  .type(w, QStringLiteral("misc"), QStringLiteral("левша, с 2-го круга"), told);
              QCOMPARE(
                  w.db().value("SELECT misc FROM archers WHERE id = ?", {w.formArcher}).toString(),
                  QStringLiteral("левша, с 2-го круга"));
          },
          nullptr}},
        {QStringLiteral("register form: a person with a note"),
         {nullptr,
          [](Walk &w, Told *told) {
              registerForm(w, QStringLiteral("Записная"), w.userDivision,
                           QStringLiteral("тренер сборной"), told);
              QCOMPARE(w.db().rows("SELECT category, misc FROM peoples WHERE lastname = ?",
                                   {QStringLiteral("Записная")}),
                       QStringList{QStringLiteral("%1|тренер сборной").arg(w.userDivision)});
          },
          nullptr}},
        // Logos of the competition dialog.
        {QStringLiteral("competition dialog: logo \"logo.png\""),
         {nullptr,
          [](Walk &w, Told *told) {
              writer("competition dialog")
                  .type(w, QStringLiteral("leftLogo"), QStringLiteral("logo.png"), told);
          },
          nullptr}},
        {QStringLiteral("competition dialog: logo that is a text file"),
         {nullptr,
          [](Walk &w, Told *told) { typeTextFileAsLogo(w, QStringLiteral("leftLogo"), told); },
          nullptr}},
        {QStringLiteral("competition dialog: right logo that is a text file"),
         {nullptr,
          [](Walk &w, Told *told) { typeTextFileAsLogo(w, QStringLiteral("rightLogo"), told); },
          nullptr}},
        {QStringLiteral("competition dialog: logo image"),
         {nullptr,
          [](Walk &w, Told *told) {
              const QString path = w.files.filePath(QStringLiteral("emblem.png"));
              QImage image(16, 16, QImage::Format_RGB32);
              image.fill(Qt::darkGreen);
              QVERIFY(image.save(path));
              writer("competition dialog").type(w, QStringLiteral("rightLogo"), path, told);
              QVERIFY(
                  w.db().value("SELECT logo2 FROM competitions WHERE id = ?", {w.compId}).toInt()
                  > 0);
          },
          nullptr}},
        // A person of the register entered into the competition.
        // The register itself goes into its file once the person has a last name.
        {QStringLiteral("register: a person without a last name"),
         {[](Walk &w, Told *) { addPerson(w, QString(" ")); },
          [](Walk &w, Told *) { enterFromRegister(w); },
          [](Walk &w, Told *told) {
              editInRegister(w, QStringLiteral("Регистр"), QStringLiteral("lastname"),
                             QStringLiteral("Регистров"), told);
          }}},
        {QStringLiteral("register: a person"),
         {[](Walk &w, Told *) { addPerson(w, QStringLiteral("Реестрова")); },
          [](Walk &w, Told *) {
              enterFromRegister(w);
              QCOMPARE(w.db()
                           .value("SELECT COUNT(*) FROM archers WHERE lastname = ?",
                                  {QStringLiteral("Реестрова")})
                           .toInt(),
                       1);
          },
          nullptr}},
        // Values stored by older versions, before the windows refused them.
        {QStringLiteral("older data: an archer without a last name"),
         {[](Walk &w, Told *) {
              w.db().exec("UPDATE archers SET lastname = '' WHERE id = ?", {w.formArcher});
          },
          nullptr,
          [](Walk &w, Told *told) {
              writer("archer form")
                  .type(w, QStringLiteral("lastname"), QStringLiteral("Лучник1"), told);
          }}},
        {QStringLiteral("older data: a shift of 100"),
         {[](Walk &w, Told *) {
              w.db().exec("UPDATE archers SET shift = 100 WHERE id = ?", {w.formArcher});
          },
          nullptr,
          [](Walk &w, Told *told) {
              writer("archer form").type(w, QStringLiteral("shift"), QStringLiteral("2"), told);
          }}},
        {QStringLiteral("older data: the competition's shifts as text"),
         {[](Walk &w, Told *) {
              w.db().exec("UPDATE competitions SET shifts = 'две' WHERE id = ?", {w.compId});
          },
          nullptr,
          [](Walk &w, Told *told) {
              writer("competition dialog")
                  .type(w, QStringLiteral("shifts"), QStringLiteral("2"), told);
          },
          true}},
        {QStringLiteral("older data: two divisions of one name"),
         {[](Walk &w, Told *) { olderDivision(w, QStringLiteral(" барэбоу")); }, nullptr,
          [](Walk &w, Told *told) {
              const int id = w.db().value("SELECT MAX(id) FROM divizions").toInt();
              typeIntoDivisionsEditor(id, QStringLiteral("Название"),
                                      QStringLiteral("Барэбоу юниоры"), told);
          }}},
        {QStringLiteral("older data: a division named as a built-in one"),
         {[](Walk &w, Told *) { olderDivision(w, QStringLiteral("Классический лук")); }, nullptr,
          [](Walk &w, Told *told) {
              const int id = w.db().value("SELECT MAX(id) FROM divizions").toInt();
              typeIntoDivisionsEditor(id, QStringLiteral("Название"),
                                      QStringLiteral("Классический лук (ветераны)"), told);
          }}},
        // Scores beyond what the archer's round holds (30 shots on the "1-10" face, 60 in his
        // two rounds): the results table or a tablet mends them.
        {QStringLiteral("older data: a round total beyond its round"),
         {[](Walk &w, Told *) {
              w.db().exec("UPDATE round_results SET result = 400 WHERE archer_id = ? AND round = 1",
                          {w.archer});
          },
          nullptr,
          [](Walk &w, Told *told) {
              writer("results table")
                  .type(w, QStringLiteral("1 круг"), QStringLiteral("290"), told);
          }}},
        {QStringLiteral("older data: tens beyond the archer's shots"),
         {[](Walk &w, Told *) {
              w.db().exec("UPDATE round_results SET tens = 70 WHERE archer_id = ? AND round = 1",
                          {w.archer});
          },
          nullptr,
          [](Walk &w, Told *told) {
              writer("results table").type(w, QStringLiteral("10"), QStringLiteral("8"), told);
          }}},
        {QStringLiteral("older data: an 11 on the \"1-10\" face"),
         {[](Walk &w, Told *) {
              w.db().exec("UPDATE shots SET result = 11 WHERE archer_id = ? AND round = 1 AND "
                          "serie = 1",
                          {w.archer});
          },
          nullptr,
          [](Walk &w, Told *told) {
              tablet(w, "POST", QStringLiteral("/serie/%1/1/1").arg(w.archer), tens(3), told);
          }}},
        {QStringLiteral("older data: a division named as a renamed built-in one's first name"),
         {[](Walk &w, Told *) {
              w.db().exec("UPDATE divizions SET name = 'Трад' WHERE id = 3");
              olderDivision(w, QStringLiteral("Традиционный лук"));
          },
          nullptr,
          [](Walk &w, Told *told) {
              const int id = w.db().value("SELECT MAX(id) FROM divizions").toInt();
              typeIntoDivisionsEditor(id, QStringLiteral("Название"),
                                      QStringLiteral("Традиционный лук (юниоры)"), told);
          }}},
        // Match rows beyond what their arrows score: the grid and the shoot-off editor mend them.
        {QStringLiteral("older data: a match end of 31"),
         {[](Walk &w, Told *) {
              w.db().exec("UPDATE final_shots SET result = 31 WHERE archer_id = ? AND final = 8 "
                          "AND serie = 1",
                          {w.matchArcher});
          },
          nullptr,
          [](Walk &w, Told *told) {
              writer("match grid").type(w, QStringLiteral("1"), QStringLiteral("27"), told);
          }}},
        {QStringLiteral("older data: a shoot-off arrow of 11"),
         {[](Walk &w, Told *) {
              w.db().exec("UPDATE final_shots SET result = 11 WHERE archer_id = ? AND final = 2 "
                          "AND serie = 6",
                          {w.shootOffArcher});
          },
          nullptr,
          [](Walk &w, Told *told) {
              writer("shoot-off editor").type(w, QString(), QStringLiteral("10"), told);
          }}},
        // An empty text in a number column has one reading: no value.
        {QStringLiteral("older data: an empty text in a number column"),
         {[](Walk &w, Told *) {
              w.db().exec("UPDATE archers SET shift = '' WHERE id = ?", {w.archer});
          },
          nullptr, nullptr, true}},
    };
    return all;
}

// The export command of the "Соревнования" menu, saving to `path`.
ExchangeCommands::Outcome exportThroughMenu(int compId, const QString &path)
{
    DialogHooks::saveFileName() = [path](QWidget *, const QString &, const QString &,
                                         const QString &) { return path; };
    const ExchangeCommands::Outcome outcome = ExchangeCommands::exportCompetition(nullptr, compId);
    DialogHooks::reset();
    return outcome;
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

class TestWritersRoundTrip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void init();
    void cleanup();
    void fixturesGoThroughTheirFile_data();
    void fixturesGoThroughTheirFile();
    void typedValues_data();
    void typedValues();
    void pathsIntoACompetition_data();
    void pathsIntoACompetition();
};

void TestWritersRoundTrip::init()
{
    ++generation;
}

void TestWritersRoundTrip::cleanup()
{
    DialogHooks::reset();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            d->reject();
    }
}

void TestWritersRoundTrip::fixturesGoThroughTheirFile_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::newRow("competition") << Fixture::Competition;
    QTest::newRow("tie") << Fixture::Tie;
}

// Before any writer runs: each fixture alone goes through the file whole, and holds what the
// rows rely on.
void TestWritersRoundTrip::fixturesGoThroughTheirFile()
{
    QFETCH(Fixture, fixture);
    Walk w;
    build(w, fixture);
    if (QTest::currentTestFailed())
        return;
    if (fixture == Fixture::Competition) {
        TestDatabase &db = w.db();
        const QVariantList c{w.compId};
        QCOMPARE(db.value("SELECT COUNT(*) FROM finals WHERE comp_id = ? AND final = 0", c).toInt(),
                 4);
        QCOMPARE(
            db.value("SELECT COUNT(*) FROM final_shots WHERE comp_id = ? AND serie = 6", c).toInt(),
            2);
        QCOMPARE(
            db.value("SELECT COUNT(*) FROM archers WHERE comp_id = ? AND dropped = 1", c).toInt(),
            1);
        QCOMPARE(
            db.value("SELECT COUNT(DISTINCT ttype) FROM team_rounds WHERE comp_id = ?", c).toInt(),
            2);
        QCOMPARE(db.value("SELECT COUNT(*) FROM archers WHERE comp_id = ? AND category = ?",
                          {w.compId, w.userDivision})
                     .toInt(),
                 2);
        QCOMPARE(db.value("SELECT result_level FROM archers WHERE id = ?", {w.archer}).toInt(), 0);
    }
    roundTrip(w);
}

void TestWritersRoundTrip::typedValues_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("field"); // a widget's object name, a column's heading, an end
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Expect>("expect");
    const auto row = [](const char *writer, const char *field, const char *typed, Expect expect) {
        QTest::addRow("%s, %s: \"%s\"", writer, field, typed)
            << QString::fromUtf8(writer) << QString::fromUtf8(field) << QString::fromUtf8(typed)
            << expect;
    };
    // clang-format off
    row("level editor: pick",  "Норматив",   " ",       stored(-1));
    row("level editor: leave", "Норматив",   "",        storedOrUnchanged(-1));
    row("results table",       "1 круг",     "-5",      refused());
    row("results table",       "1 круг",     "abc",     refused());
    row("results table",       "1 круг",     "",        refused());
    // A round of 30 shots on the "1-10" face scores at most 300; the archer's two rounds
    // hold 60 shots.
    row("results table",       "1 круг",     "301",     refused());
    row("results table",       "1 круг",     "300",     stored(300));
    row("results table",       "10",         "-1",      refused());
    row("results table",       "10",         "abc",     refused());
    row("results table",       "10",         "61",      refused());
    row("results table",       "10",         "60",      stored(60));
    row("results table",       "9",          "-1",      refused());
    row("results table",       "X",          "-1",      refused());

    row("archers table",       "Смена",      "1а",      refused());
    row("archers table",       "Смена",      "0",       refused());
    row("archers table",       "Смена",      "100",     refused());
    row("archers table",       "Смена",      "",        refused());
    row("archers table",       "Смена",      "-1",      refused());
    row("archers table",       "Смена",      "99",      stored(99));

    row("archer form",         "firstname",  "",        stored(""));
    row("archer form",         "middlename", "",        stored(""));
    row("archer form",         "lastname",   "",        refused());
    row("archer form",         "lastname",   "  ",      refused());
    row("archer form",         "shift",      "две",     refused());
    row("archer form",         "shift",      "99",      stored(99));

    row("competition dialog",  "shifts",     "две",     refused());
    row("competition dialog",  "shifts",     "0",       refused());
    row("competition dialog",  "shifts",     "100",     refused());
    row("competition dialog",  "shifts",     "99",      stored(99));
    row("competition dialog",  "title",      "",        refused());
    // The judges' order is a whole number as well.
    row("competition dialog",  "Позиция",    "abc",     refused());

    row("round dialog",        "shots",      "0",       refused());
    row("round dialog",        "shots",      "99999",   stored(99999));

    row("divisions editor",    "Порядок",    "первый",  refused());
    row("divisions editor",    "Порядок",    "-3",      stored(-3));
    row("divisions editor",    "Название",   "",        refused());
    row("divisions editor",    "добавить",   "",        refused());

    row("people file into the competition", "gender",    "5",  refused());
    row("people file into the competition", "level",     "11", refused());
    row("people file into the competition", "firstname", "",   stored(""));
    // Refused, or the person keeps a division of that (blank) name: never division 0.
    row("people file from the register",    "division name", "", storedOrUnchanged(""));

    row("match grid",          "1",          "-5",      refused());
    row("match grid",          "1",          "abc",     refused());
    row("match grid",          "1",          "31",      refused());
    row("match grid",          "1",          "30",      stored(30));
    row("shoot-off editor",    "arrow 1",    "11",      refused());
    row("shoot-off editor",    "arrow 1",    "10",      stored(10));

    row("team grid",           "1",          "150",     refused());
    row("team grid",           "1",          "-5",      refused());
    row("team grid",           "1",          "1O",      refused());
    row("team grid",           "1",          "abc",     refused());
    row("team grid",           "1",          "61",      refused());
    row("team grid",           "1",          "60",      stored(60));
    // A match total is never negative, typed or summed.
    row("team grid",           "Сумма",      "-5",      refused());
    row("mixed-team grid",     "1",          "41",      refused());
    row("mixed-team grid",     "1",          "40",      stored(40));

    row("tie dialog",          "Итоговый порядок", "-1",  refused());
    row("tie dialog",          "Итоговый порядок", "abc", refused());
    row("tie dialog",          "Итоговый порядок", "5",   stored(5));
    // clang-format on
}

void TestWritersRoundTrip::typedValues()
{
    QFETCH(QString, writer);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(Expect, expect);
    QVERIFY2(writers().contains(writer), qPrintable(writer));
    const Writer &wr = writers().value(writer);

    Walk w;
    build(w, wr.fixture);
    if (QTest::currentTestFailed())
        return;
    Told told;
    if (wr.prepare) {
        wr.prepare(w, field, typed, &told);
        if (QTest::currentTestFailed())
            return;
    }
    const QString before = w.db().dump();
    wr.type(w, field, typed, &told);
    if (QTest::currentTestFailed())
        return;
    // What the windows do once the edit has been delivered (re-reads, the next cell's editor).
    QTest::qWait(10);
    const QString after = w.db().dump();

    if (expect.kind == Expect::Refused) {
        QVERIFY2(after == before, qPrintable(QStringLiteral("stored anyway (%1):\n%2")
                                                 .arg(told.summary(), changes(before, after))));
        return;
    }
    if (expect.kind == Expect::StoredOrUnchanged && after == before)
        return;
    QVERIFY2(w.db().value("SELECT COUNT(*) FROM team_rounds WHERE result < 0").toInt() == 0,
             "a team match total below 0");
    // Exactly what was typed: a text stored as 0, or NULL for a blank, is something else.
    const QVariant holds = wr.read(w, field);
    const bool held = holds.isValid() && !holds.isNull();
    QVERIFY2(held && holds.toString() == expect.value.toString(),
             qPrintable(QStringLiteral("the column holds %1 instead of \"%2\" (%3)")
                            .arg(held ? QLatin1Char('"') + holds.toString() + QLatin1Char('"')
                                      : QStringLiteral("nothing"),
                                 expect.value.toString(), told.summary())));
    if (w.compId > 0)
        roundTrip(w);
}

void TestWritersRoundTrip::pathsIntoACompetition_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QStringList>("named"); // ExportRefused: what the export's message names
    const auto row = [](const char *path, Outcome outcome, const QStringList &named = {}) {
        QTest::newRow(path) << QString::fromUtf8(path) << outcome << named;
    };
    const auto refused = Outcome::Refused;
    const auto comesBack = Outcome::ComesBack;
    const auto exportRefused = Outcome::ExportRefused;
    // clang-format off
    row("tablet: 4 shots in a series of 3",                refused);
    row("tablet: 60,000 shots in a series of 3",           refused);
    row("tablet: 3 shots",                                 comesBack);
    row("second desk: 4 shots in a series of 3",           refused);
    row("tablet: a series sum beyond the round's shots",   refused);
    row("tablet: a series sum of what its shots score",    comesBack);
    row("desk: a series sum above what 3 shots score",     refused);
    row("divisions editor: adds a built-in division's name",        refused);
    row("divisions editor: adds an added division's name",          refused);
    row("divisions editor: renames to a built-in division's name",  refused);
    row("divisions editor: renames to an added division's name",    refused);
    row("divisions editor: renames in capitals",                    comesBack);
    row("divisions editor: adds a renamed built-in division's first name",          refused);
    row("divisions editor: renames to a renamed built-in division's first name",    refused);
    row("divisions editor: a renamed built-in division, a person and an archer in it", comesBack);
    row("archer form: a note",                             comesBack);
    row("register form: a person with a note",             comesBack);
    row("competition dialog: logo \"logo.png\"",           refused);
    row("competition dialog: logo that is a text file",    refused);
    row("competition dialog: right logo that is a text file", refused);
    row("competition dialog: logo image",                  comesBack);
    row("register: a person without a last name",          refused);
    row("register: a person",                              comesBack);
    row("older data: an archer without a last name",       exportRefused, {"спортсмен «Иван Петрович»", "Фамилия"});
    row("older data: a shift of 100",                      exportRefused, {"спортсмен «Лучник1 Иван Петрович»", "Смена", "100"});
    row("older data: the competition's shifts as text",    exportRefused, {"Кубок области", "Колличество смен", "две"});
    row("older data: two divisions of one name",           exportRefused, {"дивизион «барэбоу»", "Название"});
    row("older data: a division named as a built-in one",  exportRefused, {"дивизион «Классический лук»", "Название"});
    row("older data: a round total beyond its round",      exportRefused, {"спортсмен «Лучник4 Иван Петрович»", "итог круга 1", "300", "400"});
    row("older data: tens beyond the archer's shots",      exportRefused, {"спортсмен «Лучник4 Иван Петрович»", "tens", "70"});
    row("older data: an 11 on the \"1-10\" face",           exportRefused, {"спортсмен «Лучник4 Иван Петрович»", "серия 1 круга 1", "11"});
    row("older data: a division named as a renamed built-in one's first name", exportRefused, {"дивизион «Традиционный лук»", "Название"});
    row("older data: a match end of 31",                   exportRefused, {"final_shots", "result", "нужно целое число от 0 до 30, а в файле 31"});
    row("older data: a shoot-off arrow of 11",             exportRefused, {"final_shots", "result", "нужно целое число от 0 до 10, а в файле 11"});
    row("older data: an empty text in a number column",    comesBack);
    // clang-format on
}

// Each path into the competition, through the program's own windows, functions and routes:
// either the writer refuses and the database is as it was, or the export refuses and names
// what to correct (and goes through once the windows have corrected it), or export, import
// and export again give the same competition, nothing dropped, the same divisions and every
// archer in his own.
void TestWritersRoundTrip::pathsIntoACompetition()
{
    QFETCH(QString, path);
    QFETCH(Outcome, outcome);
    QFETCH(QStringList, named);
    QVERIFY2(paths().contains(path), qPrintable(path));
    const Path &p = paths().value(path);
    if (p.textInNumber && TestDatabase::isMysql())
        QSKIP("a database server keeps no text in a number column");

    Walk w;
    build(w, Fixture::Competition);
    if (QTest::currentTestFailed())
        return;
    Told told;
    if (p.prepare) {
        p.prepare(w, &told);
        if (QTest::currentTestFailed())
            return;
    }
    const QString before = w.db().dump();
    if (p.act) {
        p.act(w, &told);
        if (QTest::currentTestFailed())
            return;
    }
    QTest::qWait(10);
    const QString after = w.db().dump();

    switch (outcome) {
    case Outcome::Refused:
        QVERIFY2(after == before, qPrintable(QStringLiteral("stored anyway (%1):\n%2")
                                                 .arg(told.summary(), changes(before, after))));
        QVERIFY2(told.summary() != QStringLiteral("the user was not told"),
                 "refused without a word");
        if (p.correct) {
            p.correct(w, &told);
            if (QTest::currentTestFailed())
                return;
        }
        break;
    case Outcome::ExportRefused: {
        const QString file = w.files.filePath(QStringLiteral("competition.json"));
        const ExchangeCommands::Outcome o = exportThroughMenu(w.compId, file);
        QVERIFY2(o.state == ExchangeCommands::Outcome::Failed,
                 qPrintable(QStringLiteral("the export reported: ") + o.message));
        QVERIFY2(!QFile::exists(file), "a file was written");
        for (const QString &text : named)
            QVERIFY2(o.message.contains(text),
                     qPrintable(QStringLiteral("«%1» is not named in «%2»").arg(text, o.message)));
        // The windows take the correction, and the file then goes through.
        p.correct(w, &told);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(10);
        QVERIFY2(
            w.db().dump() != after,
            qPrintable(QStringLiteral("the correction was not stored (%1)").arg(told.summary())));
        break;
    }
    case Outcome::ComesBack:
        break;
    }
    roundTrip(w);
}

QTEST_MAIN(TestWritersRoundTrip)
#include "tst_writersroundtrip.moc"
