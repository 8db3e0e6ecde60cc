#include "platform/qt/qtmessagebox.h"
#include "platform/qt/waitcursor.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

class TestQtMessageBox final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A box shown while work holds the hourglass shows the normal pointer; the hourglass comes back
    // with the box gone. Without work, the box leaves the pointer alone.
    void box_showsTheNormalPointerOverTheHourglass_data()
    {
        QTest::addColumn<bool>("working");
        QTest::newRow("during work") << true;
        QTest::newRow("no work") << false;
    }

    void box_showsTheNormalPointerOverTheHourglass()
    {
        QFETCH(bool, working);
        std::optional<WaitCursor> hourglass;
        if (working) {
            hourglass.emplace();
        }
        std::optional<Qt::CursorShape> whileShown;
        QTimer::singleShot(0, this, [&whileShown] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            if (const QCursor *cursor = QApplication::overrideCursor()) {
                whileShown = cursor->shape();
            }
            box->button(QMessageBox::Ok)->click();
        });
        QtMessageBox messages;
        QCOMPARE(
            messages.show(QStringLiteral("Could not read the archive"), MessageBox::Stop, QStringLiteral("Error!")),
            MessageBox::Ok);
        if (working) {
            QCOMPARE(whileShown, std::optional(Qt::ArrowCursor));
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        } else {
            QVERIFY(!whileShown);
        }
        hourglass.reset();
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestQtMessageBox)
#include "tst_qtmessagebox.moc"
