#include "catalog/catalog.h"
#include "platform/privateprofile.h"
#include "shell/session.h"
#include "shell/windows/main.h"
#include "support/standins.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QByteArray hashOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestStartup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStart_makesHomeAndEmptyCatalog()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("new/home"));
        StandIns standIns;
        Session session(home, standIns.services);
        std::unique_ptr<Main> main = StartProgram(session);
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QVERIFY(QFile::exists(home + QStringLiteral("/voldex.mdb")));
        QVERIFY2(!QFile::exists(home + QStringLiteral("/voldex.ini")), "start-up wrote the settings file");
        QCOMPARE(Catalog::open(session.CatalogPath)->disks(DiskOrder::DiskName).size(), 0);
        QVERIFY(standIns.messages.shown().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(main->findChild<QLabel *>(QStringLiteral("StatBar"))->text(),
                 QStringLiteral("Tuesday, March 03, 1998"));
        QCOMPARE(main->statusDisplayMode(), 1);
        QCOMPARE(main->findChild<QTableView *>(QStringLiteral("grdDisks"))->model()->rowCount(), 0);
    }

    void startThenShutDown_playsBothSoundsAndSavesTheNote()
    {
        QTemporaryDir home;
        const QString ini = home.filePath(QStringLiteral("voldex.ini"));
        PrivateProfile::write(ini, QStringLiteral("Sounds"), QStringLiteral("PlaySounds"), QStringLiteral("1"));
        PrivateProfile::write(ini, QStringLiteral("Sounds"), QStringLiteral("StartProgram"), QStringLiteral("/hi.wav"));
        PrivateProfile::write(ini, QStringLiteral("Sounds"), QStringLiteral("EndProgram"), QStringLiteral("/bye.wav"));
        {
            auto catalog = Catalog::create(home.filePath(QStringLiteral("voldex.mdb")));
            catalog->addDisk({0, QStringLiteral("Games"), QStringLiteral("3½"), QStringLiteral("1.44 MB"), 12, {}});
        }
        const QByteArray iniBefore = hashOf(ini);

        StandIns standIns;
        Session session(home.path(), standIns.services);
        std::unique_ptr<Main> main = StartProgram(session);
        QVERIFY(main);
        QCOMPARE(standIns.sound.played, QStringList{QStringLiteral("/hi.wav")});
        auto *txtDisk = main->findChild<QPlainTextEdit *>(QStringLiteral("txtDisk"));
        txtDisk->setFocus();
        QTest::keyClicks(txtDisk, QStringLiteral("boxed"));
        // Closing the window ends the program's event loop.
        QTimer::singleShot(0, main.get(), &QWidget::close);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!main->isVisible());
        QCOMPARE(standIns.sound.played, QStringList({"/hi.wav", "/bye.wav"}));
        QCOMPARE(session.catalog()->disks(DiskOrder::DiskName).at(0).Description, QStringLiteral("boxed"));
        QCOMPARE(hashOf(ini), iniBefore);
    }

    void notACatalog_isReportedAndLeftAlone()
    {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("voldex.mdb"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("not a catalog at all\n").repeated(100));
        file.close();
        const QByteArray before = hashOf(path);

        StandIns standIns;
        standIns.messages.expect(MessageBox::Ok);
        Session session(home.path(), standIns.services);
        QVERIFY(!StartProgram(session));
        QCOMPARE(standIns.messages.shown().size(), 1);
        QCOMPARE(standIns.messages.shown()[0].text, QStringLiteral("file is not a database"));
        QCOMPARE(standIns.messages.shown()[0].code, 16);
        QCOMPARE(standIns.messages.shown()[0].title, QStringLiteral("Voldex"));
        QCOMPARE(hashOf(path), before);
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("voldex.mdb")});
        QVERIFY(standIns.sound.played.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    void missingCatalogFolder_isReportedAndNothingMade()
    {
        QTemporaryDir home;
        const QString missing = home.filePath(QStringLiteral("gone"));
        PrivateProfile::write(home.filePath(QStringLiteral("voldex.ini")), QStringLiteral("Paths"),
                              QStringLiteral("DatabasePath"), missing);
        StandIns standIns;
        standIns.messages.expect(MessageBox::Ok);
        Session session(home.path(), standIns.services);
        QVERIFY(!StartProgram(session));
        QCOMPARE(standIns.messages.shown().value(0).text, QStringLiteral("unable to open database file"));
        QVERIFY(!QFile::exists(missing));
    }

    void windowSize_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("640 pixels") << 640 << true;
        QTest::newRow("800 pixels") << 800 << false;
        QTest::newRow("1920 pixels") << 1920 << false;
    }

    void windowSize()
    {
        QFETCH(int, screenWidth);
        QFETCH(bool, maximized);
        QTemporaryDir home;
        StandIns standIns;
        standIns.screen.size = QSize(screenWidth, 480);
        Session session(home.path(), standIns.services);
        std::unique_ptr<Main> main = StartProgram(session);
        QVERIFY(main);
        QCOMPARE(main->isMaximized(), maximized);
        if (!maximized) {
            // 9780 x 7380 twips at 96 dpi, and back to it after a resize.
            QCOMPARE(main->frameGeometry().size(), QSize(652, 492));
            main->resize(300, 200);
            QCOMPARE(main->frameGeometry().size(), QSize(652, 492));
            main->showMaximized();
            QVERIFY(!main->isMaximized());
            QCOMPARE(main->frameGeometry().size(), QSize(652, 492));
        }
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
