/*
 * Checks that work done under a CatalogTransaction stays after commit() and is undone when the
 * guard leaves its scope without it. Guards may be nested: an inner one can be undone alone, but
 * its commit lasts only if the outer guard commits too. Each test starts with a fresh catalog.
 */
#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "catalog/catalogtransaction.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList diskNames(const Catalog &catalog)
{
    QStringList names;
    for (const DiskRecord &disk : catalog.disks(DiskOrder::DiskName)) {
        names.append(disk.DiskName);
    }
    return names;
}

void addDisk(Catalog &catalog, const char *name)
{
    catalog.addDisk({0, QLatin1String(name), {}, {}, 0, {}});
}

} // namespace

class TestCatalogTransaction final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Catalog> m_catalog;

private Q_SLOTS:
    // Runs before each test. The file is named after the test function because the folder is
    // shared and create() refuses an existing file.
    void init()
    {
        m_catalog = Catalog::create(m_dir.filePath(QStringLiteral("%1.mdb").arg(QTest::currentTestFunction())));
    }
    void cleanup() { m_catalog.reset(); }

    void committedWorkStays_uncommittedWorkIsUndone()
    {
        {
            CatalogTransaction kept(*m_catalog);
            addDisk(*m_catalog, "kept");
            kept.commit();
        }
        {
            CatalogTransaction dropped(*m_catalog);
            // No commit follows, so the end of the block undoes this row.
            addDisk(*m_catalog, "dropped");
        }
        QCOMPARE(diskNames(*m_catalog), QStringList{"kept"});
        // The file holds what the connection shows: a second connection sees the same.
        QCOMPARE(diskNames(*Catalog::open(m_catalog->path())), QStringList{"kept"});
    }

    void innerGuards_undoOnlyTheirOwnWork()
    {
        {
            CatalogTransaction outer(*m_catalog);
            addDisk(*m_catalog, "outer");
            {
                // Leaves its block uncommitted while the outer guard is still open; only "inner
                // undone" may disappear.
                CatalogTransaction failed(*m_catalog);
                addDisk(*m_catalog, "inner undone");
            }
            {
                CatalogTransaction inner(*m_catalog);
                addDisk(*m_catalog, "inner kept");
                inner.commit();
            }
            outer.commit();
        }
        QCOMPARE(diskNames(*m_catalog), QStringList({"inner kept", "outer"}));

        {
            CatalogTransaction outer(*m_catalog);
            {
                CatalogTransaction inner(*m_catalog);
                addDisk(*m_catalog, "committed inside, undone outside");
                // This commit only hands the work to the outer guard, which then ends without a
                // commit and takes the row with it.
                inner.commit();
            }
        }
        QCOMPARE(diskNames(*m_catalog), QStringList({"inner kept", "outer"}));
    }
};

QTEST_GUILESS_MAIN(TestCatalogTransaction)
#include "tst_catalogtransaction.moc"
