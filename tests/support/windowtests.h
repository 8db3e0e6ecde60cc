#pragma once

#include "support/modalscript.h"
#include "support/scriptedmessagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <initializer_list>
#include <memory>

// Helpers for the tests of windows with drive, folder and file lists.

template <typename T>
T *child(const QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// Shows the window and waits until it is on the screen; nullptr when it never gets there.
template <typename Window>
std::unique_ptr<Window> shown(std::unique_ptr<Window> window)
{
    window->show();
    return QTest::qWaitForWindowExposed(window.get()) ? std::move(window) : nullptr;
}

// Makes empty files (and their folders) below root: "bell.wav", "MORE/zap.wav", "EMPTY/".
inline bool makeTree(const QString &root, std::initializer_list<const char *> paths)
{
    for (const char *path : paths) {
        const QString full = root + QLatin1Char('/') + QLatin1String(path);
        if (full.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(full)) {
                return false;
            }
            continue;
        }
        QFile file(full);
        if (!QDir().mkpath(QFileInfo(full).path()) || !file.open(QIODevice::WriteOnly)) {
            return false;
        }
    }
    return true;
}

// A double-click on a list item as the mouse makes it: QTest::mouseDClick on a widget sends the
// double-click event alone, without the press an item view needs to know which item it is on.
// The labels and buttons of the window shown whose text does not fit them: each named by its text
// and its size against the size it asks for. Empty when every text is shown whole.
inline QStringList clippedTexts(const QWidget &window)
{
    QStringList clipped;
    const auto check = [&clipped](const QWidget *control, const QString &text) {
        // A control told to be cut where its window ends (a long path's line) is left out.
        if (!control->isVisible() || text.isEmpty() ||
            control->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) {
            return;
        }
        const QSize hint = control->sizeHint();
        if (control->width() < hint.width() || control->height() < hint.height()) {
            clipped.append(QStringLiteral("\"%1\" %2x%3 < %4x%5")
                               .arg(text)
                               .arg(control->width())
                               .arg(control->height())
                               .arg(hint.width())
                               .arg(hint.height()));
        }
    };
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (label->pixmap().isNull() && !label->wordWrap()) {
            check(label, label->text());
        }
    }
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        check(button, button->text());
    }
    return clipped;
}

inline void doubleClickItem(QListWidget *list, const QListWidgetItem *item)
{
    const QPoint centre = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centre);
}

// The first item whose text ends with the given text (folder lines are indented).
inline QListWidgetItem *itemNamed(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchEndsWith);
    return found.isEmpty() ? nullptr : found.constFirst();
}

// Moves the drive list from the first drive, showing root, to the second, which cannot be read:
// the device message is shown, and the three lists stay on root.
inline void checkUnreadableDrive(QWidget *window, ScriptedMessageBox &messages, const char *drivesName,
                                 const char *foldersName, const char *filesName, const QString &root)
{
    auto *drives = child<QComboBox>(window, drivesName);
    auto *files = child<QListWidget>(window, filesName);
    const int fileCount = files->count();
    messages.expect(MessageBox::Ok);
    drives->setFocus();
    QTest::keyClick(drives, Qt::Key_Down);
    QCOMPARE(messages.shown().size(), 1);
    const ScriptedMessageBox::Shown box = messages.shown().constFirst();
    QCOMPARE(box.text, QStringLiteral("The device you are trying to access is not online or does not exist."));
    QCOMPARE(box.code, 16);
    QCOMPARE(box.title, QStringLiteral("Warning!"));
    QCOMPARE(files->count(), fileCount);
    QCOMPARE(child<QListWidget>(window, foldersName)->item(0)->text(), root);
    QCOMPARE(drives->currentIndex(), 0);
}
