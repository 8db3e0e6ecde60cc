#include "catalog/catalogerror.h"
#include "catalog/enginestatement.h"

#include <QTest>

#include <memory>

namespace {

struct Closer
{
    void operator()(sqlite3 *engine) const { sqlite3_close_v2(engine); }
};
using Engine = std::unique_ptr<sqlite3, Closer>;

Engine openEngine()
{
    sqlite3 *engine = nullptr;
    if (sqlite3_open(":memory:", &engine) != SQLITE_OK) {
        qFatal("no engine");
    }
    return Engine(engine);
}

} // namespace

class TestEngineStatement final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Text reaches the engine as the catalog holds it: empty text is text, never NULL, and text
    // beyond ASCII comes back as it went, by either width.
    void text_isBoundAndReadAsTheCatalogHoldsIt_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("asUtf8");
        QTest::newRow("null as UTF-8") << QString() << true;
        QTest::newRow("null as UTF-16") << QString() << false;
        QTest::newRow("ASCII") << QStringLiteral("GAME.EXE") << true;
        QTest::newRow("beyond ASCII as UTF-8") << QStringLiteral("M\u00dcLLER.TXT") << true;
        QTest::newRow("beyond ASCII as UTF-16") << QStringLiteral("M\u00dcLLER \U0001F4BE") << false;
    }
    void text_isBoundAndReadAsTheCatalogHoldsIt()
    {
        QFETCH(QString, value);
        QFETCH(bool, asUtf8);
        const Engine engine = openEngine();
        EngineStatement statement(engine.get(), "SELECT typeof(?1), ?1");
        const QByteArray utf8 = value.toUtf8();
        if (asUtf8) {
            statement.bind(1, QByteArrayView(utf8));
        } else {
            statement.bind(1, value);
        }
        QVERIFY(statement.step());
        QCOMPARE(statement.string(0), QStringLiteral("text"));
        QCOMPARE(statement.string(1), value);
        QCOMPARE(statement.utf8(1), QByteArrayView(utf8));
        // Read again into a buffer that held a longer text before.
        QString buffer = QStringLiteral("a longer text than any above");
        QCOMPARE(statement.string(1, buffer), QStringView(value));
        QVERIFY(!statement.step());
    }

    void null_isReadAsNoText()
    {
        const Engine engine = openEngine();
        EngineStatement statement(engine.get(), "SELECT ?1");
        statement.bindNull(1);
        QVERIFY(statement.step());
        QVERIFY(statement.isNull(0));
        QString buffer = QStringLiteral("left over");
        QVERIFY(statement.string(0, buffer).isNull());
        QVERIFY(statement.string(0).isNull());
    }

    // A statement run again reads its rows from the first, with the values bound last.
    void reset_runsAgainWithTheValuesBound()
    {
        const Engine engine = openEngine();
        EngineStatement statement(engine.get(), "WITH RECURSIVE n(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM "
                                                "n WHERE value < ?1) SELECT value FROM n");
        statement.bind(1, qint64(3));
        for (int run = 0; run < 2; ++run) {
            statement.reset();
            QList<qint64> values;
            while (statement.step()) {
                values.append(statement.integer(0));
            }
            QCOMPARE(values, (QList<qint64>{1, 2, 3}));
        }
    }

    void failures_throwTheEnginesText_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QString>("failure");
        QTest::newRow("prepare") << QByteArray("SELEC 1") << QStringLiteral("syntax error");
        QTest::newRow("step") << QByteArray("SELECT abs(-9223372036854775807 - 1)")
                              << QStringLiteral("integer overflow");
    }
    void failures_throwTheEnginesText()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QString, failure);
        const Engine engine = openEngine();
        try {
            EngineStatement failing(engine.get(), statement);
            failing.step();
            QFAIL("no failure");
        } catch (const CatalogError &error) {
            QVERIFY2(error.text().contains(failure), qPrintable(error.text()));
        }
    }

    // The read's own transaction ends with it, however it ended; one the connection was inside
    // already is left to its owner.
    void readTransaction_endsOnlyItsOwnRead()
    {
        const Engine engine = openEngine();
        runOnEngine(engine.get(), "CREATE TABLE t (v INTEGER)");
        {
            const ReadTransaction read(engine.get());
            QVERIFY(read.own());
            QVERIFY(insideTransaction(engine.get()));
        }
        QVERIFY(!insideTransaction(engine.get()));
        try {
            const ReadTransaction read(engine.get());
            EngineStatement failing(engine.get(), "SELECT abs(-9223372036854775807 - 1)");
            failing.step();
            QFAIL("no failure");
        } catch (const CatalogError &) {
        }
        QVERIFY(!insideTransaction(engine.get()));
        runOnEngine(engine.get(), "BEGIN");
        {
            const ReadTransaction read(engine.get());
            QVERIFY(!read.own());
        }
        QVERIFY(insideTransaction(engine.get()));
    }
};

QTEST_GUILESS_MAIN(TestEngineStatement)
#include "tst_enginestatement.moc"
