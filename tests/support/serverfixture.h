#pragma once

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTest>
#include <QUrl>
#include <QVariantList>

// The tests' PostgreSQL server (started by support/pgserver.sh for the tests that use it), and
// databases of a test's own on it. Header-only.
namespace TestServer {

// The server's URL, empty when its programs are not installed (skipped) or it did not start
// (failed); problem says which.
inline QString url(QString &problem, bool &absent)
{
    const QString state = qEnvironmentVariable("VOLDEX_TEST_SERVER");
    absent = false;
    QFile absentMark(state + QStringLiteral("/absent"));
    if (absentMark.open(QIODevice::ReadOnly)) {
        absent = true;
        problem = QString::fromUtf8(absentMark.readAll()).trimmed();
        return {};
    }
    QFile file(state + QStringLiteral("/url"));
    if (state.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("The tests' server did not start (no URL in %1)").arg(state);
        return {};
    }
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Runs a statement as the server's superuser on the database named (the server's own "postgres"
// when none is), with values bound in order; false, with the server's words, when it is refused.
inline bool exec(const QString &statement, const QString &database = QStringLiteral("postgres"),
                 const QVariantList &values = {})
{
    QString problem;
    bool absent = false;
    QUrl address(url(problem, absent));
    const QString name = QStringLiteral("voldex-test-admin");
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(address.host());
        db.setPort(address.port());
        db.setUserName(address.userName());
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("options='-c client_min_messages=warning'"));
        if (!db.open()) {
            qWarning("%s", qPrintable(db.lastError().text()));
        } else {
            QSqlQuery query(db);
            if (values.isEmpty()) {
                done = query.exec(statement);
            } else {
                done = query.prepare(statement);
                for (const QVariant &value : values) {
                    query.addBindValue(value);
                }
                done = done && query.exec();
            }
            if (!done) {
                qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

// The URL of a new, empty database of this name on the server (one left by an earlier run is
// dropped first).
inline QString freshDatabase(const QString &name)
{
    QString problem;
    bool absent = false;
    QUrl address(url(problem, absent));
    if (address.isEmpty() || !exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)) ||
        !exec(QStringLiteral("CREATE DATABASE %1").arg(name))) {
        return {};
    }
    address.setPath(QLatin1Char('/') + name);
    return address.toString();
}

} // namespace TestServer

// Sets var to the URL of a new database of the test's own; skips the test when the server's
// programs are not installed, fails it when the server is there and did not start.
#define VOLDEX_SERVER_DATABASE(var, name)                                                                              \
    QString var;                                                                                                       \
    do {                                                                                                               \
        QString serverProblem;                                                                                         \
        bool serverAbsent = false;                                                                                     \
        if (TestServer::url(serverProblem, serverAbsent).isEmpty()) {                                                  \
            if (serverAbsent) {                                                                                        \
                QSKIP(qPrintable(QStringLiteral("No PostgreSQL server to test with: ") + serverProblem));              \
            }                                                                                                          \
            QFAIL(qPrintable(serverProblem));                                                                          \
        }                                                                                                              \
        var = TestServer::freshDatabase(name);                                                                         \
        QVERIFY2(!var.isEmpty(), "The tests' server refused to make a database");                                      \
    } while (false)
