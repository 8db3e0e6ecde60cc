/*
 * Shows real message boxes and answers them from inside, to check the pointer during a box and the
 * button that Enter presses. show() does not return until the box is answered, so each test queues
 * a zero timer first; it fires in the box's own event loop, finds the box as the active modal
 * widget and clicks or types. What the timer saw, or what show() returned, is compared afterwards.
 */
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
        // An optional, so that the hourglass can be left out of one row and ended before the last
        // check in the other.
        std::optional<WaitCursor> hourglass;
        if (working) {
            hourglass.emplace();
        }
        std::optional<Qt::CursorShape> whileShown;
        QTimer::singleShot(0, this, [&whileShown] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            // Null when no override is set, which leaves whileShown empty: that is how the row
            // without work tells "left alone" from "set to an arrow".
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

    // Enter presses the first button, or the second with SecondDefault: the answer of a question
    // whose safe answer is No.
    void enter_pressesTheDefaultButton_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("answer");
        // One int carries icon, buttons and default button, combined with a bitwise or.
        const int yesNo = int(MessageBox::Question) | int(MessageBox::YesNo);
        const int okCancel = int(MessageBox::Exclamation) | int(MessageBox::OkCancel);
        QTest::newRow("Yes/No") << yesNo << int(MessageBox::Yes);
        QTest::newRow("Yes/No, No the default") << (yesNo | MessageBox::SecondDefault) << int(MessageBox::No);
        QTest::newRow("OK/Cancel") << okCancel << int(MessageBox::Ok);
        QTest::newRow("OK/Cancel, Cancel the default")
            << (okCancel | MessageBox::SecondDefault) << int(MessageBox::Cancel);
    }

    void enter_pressesTheDefaultButton()
    {
        QFETCH(int, code);
        QTimer::singleShot(0, this, [] {
            QWidget *box = QApplication::activeModalWidget();
            QVERIFY(box);
            // The key goes to the box, not to a button, so the dialog itself has to pick its
            // default.
            QTest::keyClick(box, Qt::Key_Return);
        });
        QtMessageBox messages;
        QTEST(int(messages.show(QStringLiteral("Update anyway?"), code, QStringLiteral("Confirm"))), "answer");
    }
};

QTEST_MAIN(TestQtMessageBox)
#include "tst_qtmessagebox.moc"
