#include "catalog/catalog.h"
#include "listings/windows/diskgraph.h"
#include "platform/countformat.h"
#include "platform/privateprofile.h"
#include "shell/session.h"
#include "support/catalogfixtures.h"
#include "support/standins.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The value labels of the window that opens, read as soon as it is shown; then "&Ok" is pressed.
struct Shown
{
    bool looked = false;
    QString title;
    QMap<QString, QString> values;
};

void readStatistics(Shown &shown)
{
    QTimer::singleShot(0, qApp, [&shown] {
        shown.looked = true;
        QWidget *window = QApplication::activeModalWidget();
        if (!window) {
            return;
        }
        shown.title = window->windowTitle();
        for (const char *name :
             {"TotalDisks", "TotalFiles", "TotalZips", "SpaceUsed", "SpaceAvl", "MDBPath", "MDBSize"}) {
            shown.values.insert(QLatin1String(name), window->findChild<QLabel *>(QLatin1String(name))->text());
        }
        window->findChild<QPushButton *>(QStringLiteral("btnDone"))->click();
    });
}

} // namespace

class TestDiskGraph final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showStatistics_showsTheCatalogsFigures()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Catalogs/MINE"));
        QVERIFY(QDir().mkpath(folder));
        PrivateProfile::write(dir.filePath(QStringLiteral("voldex.ini")), QStringLiteral("Paths"),
                              QStringLiteral("DatabasePath"), folder);
        StandIns standIns;
        Session session(dir.path(), standIns.services);
        session.readSettings();
        session.openCatalog();
        Catalog &catalog = *session.catalog();
        const qint64 disk = catalog.addDisk({0, QStringLiteral("old"), {}, QStringLiteral("360 KB"), 0, {}});
        catalog.addDisk({0, QStringLiteral("new"), {}, QStringLiteral("1.2 MB"), 0, {}});
        const qint64 archive =
            catalog.addFile({0, disk, QStringLiteral("A.ZIP"), QStringLiteral("A:\\"), 1, {}, true, true, {}});
        for (const char *entry : {"ONE", "TWO", "THREE"}) {
            addZipEntry(catalog, {0, archive, QLatin1String(entry), {}, {}, 1, 1, {}, {}});
        }
        session.openViews();

        Shown shown;
        readStatistics(shown);
        ShowStatistics(session, nullptr);

        QCOMPARE(shown.title, QStringLiteral("Statistics"));
        QCOMPARE(shown.values.value(QStringLiteral("TotalDisks")), QStringLiteral("2"));
        QCOMPARE(shown.values.value(QStringLiteral("TotalFiles")), QStringLiteral("1"));
        QCOMPARE(shown.values.value(QStringLiteral("TotalZips")), QStringLiteral("3"));
        QCOMPARE(shown.values.value(QStringLiteral("SpaceUsed")), QStringLiteral("1,539"));
        QCOMPARE(shown.values.value(QStringLiteral("SpaceAvl")), QStringLiteral("0"));
        QCOMPARE(shown.values.value(QStringLiteral("MDBPath")), folder.toLower());
        QCOMPARE(shown.values.value(QStringLiteral("MDBSize")),
                 formatCount(QFileInfo(session.settings.CatalogPath).size()));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void emptyCatalog_opensNothing()
    {
        QTemporaryDir dir;
        StandIns standIns;
        Session session(dir.path(), standIns.services);
        session.readSettings();
        session.openCatalog();
        session.openViews();
        Shown shown;
        readStatistics(shown);
        ShowStatistics(session, nullptr);
        QTRY_VERIFY(shown.looked);
        QVERIFY(shown.title.isEmpty());
    }
};

QTEST_MAIN(TestDiskGraph)
#include "tst_diskgraph.moc"
