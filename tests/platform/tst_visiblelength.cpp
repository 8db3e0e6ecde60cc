/*
 * Checks a length limit on a line edit that counts characters as the eye sees them, not UTF-16
 * units. Each row sets a text, places the cursor, inserts more and compares the result, with 25 as
 * the limit. A second test types key by key against a limit of 3.
 */
#include "platform/qt/controls.h"

#include <QLineEdit>
#include <QTest>

namespace {

QString times(const QString &text, int count)
{
    return text.repeated(count);
}

// Each of these four is seen as one character but is longer in a QString: 2 units for the emoji, 2
// for the accented e, 4 for the flag and 8 for the family, which is three emoji held together by
// two joiners.
const QString emoji = QStringLiteral("\U0001F600");
const QString accentedE = QStringLiteral("e\u0301");
const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");

} // namespace

class TestVisibleLength final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void box_countsCharactersAsSeen_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        const QString letters24 = times(QStringLiteral("a"), 24);
        const QString letters25 = times(QStringLiteral("a"), 25);
        QTest::newRow("24 letters and an emoji") << letters24 << 24 << emoji << letters24 + emoji;
        QTest::newRow("24 letters and an accented letter") << letters24 << 24 << accentedE << letters24 + accentedE;
        QTest::newRow("24 letters and a flag") << letters24 << 24 << flag << letters24 + flag;
        QTest::newRow("24 letters and a joined emoji") << letters24 << 24 << family << letters24 + family;
        QTest::newRow("25 emoji") << QString() << 0 << times(emoji, 25) << times(emoji, 25);
        QTest::newRow("a 26th letter") << letters25 << 25 << QStringLiteral("b") << letters25;
        QTest::newRow("a 26th emoji") << letters25 << 25 << emoji << letters25;
        // Cursor positions count UTF-16 units, so the end of 25 emoji is 50.
        QTest::newRow("a letter after 25 emoji") << times(emoji, 25) << 50 << QStringLiteral("b") << times(emoji, 25);
        // The accent joins the letter before it, so the count stays at 25 and the insertion is
        // accepted although the box is full.
        QTest::newRow("an accent on the 25th letter")
            << letters25 << 25 << QStringLiteral("\u0301") << letters25 + QStringLiteral("\u0301");
        QTest::newRow("a long paste") << QString() << 0 << QStringLiteral("abcdefghijklmnopqrstuvwxyz0123")
                                      << QStringLiteral("abcdefghijklmnopqrstuvwxy");
        // There is room for 25 - 20 = 5 more, so "FGH" is cut from the paste and the text behind
        // the cursor stays.
        QTest::newRow("a paste in the middle loses its own end")
            << times(QStringLiteral("x"), 20) << 10 << QStringLiteral("ABCDEFGH")
            << times(QStringLiteral("x"), 10) + QStringLiteral("ABCDE") + times(QStringLiteral("x"), 10);
        // Room for two: the paste is cut between emoji, never inside a pair.
        QTest::newRow("emoji pasted in the middle")
            << times(QStringLiteral("x"), 23) << 3 << times(emoji, 4)
            << QStringLiteral("xxx") + times(emoji, 2) + times(QStringLiteral("x"), 20);
    }

    void box_countsCharactersAsSeen()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QLineEdit box;
        limitVisibleLength(&box, 25);
        box.setText(before);
        QCOMPARE(box.text(), before);
        // setText() leaves the cursor at the end, so the rows that insert in the middle need this.
        box.setCursorPosition(cursor);
        box.insert(typed);
        QCOMPARE(box.text(), after);
        QVERIFY(box.hasAcceptableInput());
    }

    void typing_stopsAtTheLimit()
    {
        QLineEdit box;
        limitVisibleLength(&box, 3);
        QTest::keyClicks(&box, QStringLiteral("abcd"));
        QCOMPARE(box.text(), QStringLiteral("abc"));
        QTest::keyClick(&box, Qt::Key_Home);
        QTest::keyClicks(&box, QStringLiteral("z"));
        QCOMPARE(box.text(), QStringLiteral("abc"));
        // A refused key must not move the cursor either.
        QCOMPARE(box.cursorPosition(), 0);
    }
};

QTEST_MAIN(TestVisibleLength)
#include "tst_visiblelength.moc"
