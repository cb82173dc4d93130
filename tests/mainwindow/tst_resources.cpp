// Every resource path that the program's code and forms name is compiled into the program.
// A missing icon or template raises no error anywhere: a button shows a blank square, a
// document prints empty. So the sources are read for the paths they name, and each one must
// open here, in a test linked with the whole program.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

namespace {

// Paths the code builds from a stem and a part it adds at run time, with every path the
// stem stands for. A stem is a named path without a file extension, or with a "%" place.
const QHash<QString, QStringList> &builtPaths()
{
    static const QHash<QString, QStringList> paths{
        // The normatives of a country; a country without a file of its own reads "RU".
        {QStringLiteral(":/normatives_"), {QStringLiteral(":/normatives_RU.xml")}},
        // The competition templates of the countries the template menu offers.
        {QStringLiteral(":/competitions_"),
         {QStringLiteral(":/competitions_RU.xml"), QStringLiteral(":/competitions_KZ.xml")}},
        // One bracket grid per largest stage.
        {QStringLiteral(":/reports/grids/final%1.xml"),
         {QStringLiteral(":/reports/grids/final1.xml"),
          QStringLiteral(":/reports/grids/final2.xml"),
          QStringLiteral(":/reports/grids/final4.xml"),
          QStringLiteral(":/reports/grids/final8.xml"),
          QStringLiteral(":/reports/grids/final16.xml"),
          QStringLiteral(":/reports/grids/final32.xml")}},
    };
    return paths;
}

bool isStem(const QString &path)
{
    return path.contains(QLatin1Char('%'))
           || !QRegularExpression(QStringLiteral("\\.\\w+$")).match(path).hasMatch();
}

// Path -> "file:line" of its first mention, for every ":/..." that src/ names: string
// literals of the code (comment lines left out) and the resource texts of the forms.
QMap<QString, QString> namedPaths(const QString &sourceDir)
{
    static const QRegularExpression literal(QStringLiteral("\"(:/[^\"]*)\""));
    static const QRegularExpression formText(QStringLiteral(">(:/[^<]+)<"));
    QMap<QString, QString> found;
    QDirIterator it(sourceDir + QStringLiteral("/src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const bool form = file.endsWith(QLatin1String(".ui"));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QString trimmed = lines.at(i).trimmed();
            if (!form
                && (trimmed.startsWith(QLatin1String("//")) || trimmed.startsWith(QLatin1Char('*'))
                    || trimmed.startsWith(QLatin1String("/*"))))
                continue;
            auto matches = (form ? formText : literal).globalMatch(lines.at(i));
            while (matches.hasNext()) {
                const QString path = matches.next().captured(1);
                if (!found.contains(path))
                    found.insert(
                        path,
                        QStringLiteral("%1:%2").arg(file.mid(sourceDir.size() + 1)).arg(i + 1));
            }
        }
    }
    return found;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void namedPathIsCompiledIn_data();
    void namedPathIsCompiledIn();

private:
    QMap<QString, QString> m_named;
};

void TestResources::initTestCase()
{
    const QString source = qEnvironmentVariable("VANTREL_SOURCE_DIR");
    QVERIFY2(!source.isEmpty(), "VANTREL_SOURCE_DIR is not set");
    m_named = namedPaths(source);
    // The scan itself works: it finds paths of the code and of a form.
    QVERIFY(m_named.contains(QStringLiteral(":/images/images/edit_user.png")));
    QVERIFY(m_named.contains(QStringLiteral(":/images/images/qrcode.png")));
    QVERIFY(m_named.contains(QStringLiteral(":/reports/grids/final%1.xml")));
}

void TestResources::namedPathIsCompiledIn_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("where");
    for (auto it = m_named.cbegin(); it != m_named.cend(); ++it) {
        if (!isStem(it.key())) {
            QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
            continue;
        }
        // A path built at run time must have its expansions listed above; an empty path
        // here fails the row and names the stem.
        const QStringList built = builtPaths().value(it.key(), {QString()});
        for (const QString &path : built)
            QTest::newRow(qPrintable(it.key() + QStringLiteral(" -> ") + path))
                << path
                << it.value() + QStringLiteral(" (built from ") + it.key() + QLatin1Char(')');
    }
}

void TestResources::namedPathIsCompiledIn()
{
    QFETCH(QString, path);
    QFETCH(QString, where);
    QVERIFY2(!path.isEmpty(),
             qPrintable(where + QStringLiteral(": list the paths this stem is built into")));
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(where + QStringLiteral(": not compiled in")));
    QVERIFY2(f.size() > 0, qPrintable(where + QStringLiteral(": empty")));
    if (path.endsWith(QLatin1String(".png"))) {
        QImageReader image(path);
        QVERIFY2(!image.read().isNull(), qPrintable(where + QStringLiteral(": not an image")));
    }
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
