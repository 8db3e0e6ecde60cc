#pragma once

#include "platform/medium.h"

#include <QTest>

#include <functional>
#include <memory>

// The damaged-image check the image readers' tests share. `open` opens the patched image at
// path; `failing` names the step that must throw: "open" (opening), "list FOLDER" or "read FILE"
// (after the root is listed). The MediumError's text must name the image and hold `message`, in
// which "%1" stands for the image's path.
inline void verifyDamage(const std::function<std::unique_ptr<Medium>()> &open, const QString &failing,
                         const QString &message, const QString &path)
{
    try {
        const std::unique_ptr<Medium> medium = open();
        QVERIFY2(failing != u"open", "the image opened");
        medium->volumeIdentity(); // never throws, whatever the damage
        const QString target = failing.section(u' ', 1);
        if (failing.startsWith(u"list")) {
            medium->list(target);
        } else {
            medium->list({});
            medium->open(target);
        }
        QFAIL("no error");
    } catch (const MediumError &error) {
        const QString expected = message.contains(u"%1") ? message.arg(path) : message;
        QVERIFY2(error.text().contains(expected) && error.text().contains(path), qPrintable(error.text()));
    }
}
