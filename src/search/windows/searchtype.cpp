/*
 * Puts the three ways into a search on buttons and records which one was pressed. The caller runs
 * the dialog modally and then reads choice(), not the exec() result. Since m_choice starts as
 * Cancelled, closing the window without pressing a button also reads as a cancel.
 */
#include "search/windows/searchtype.h"

#include "platform/qt/controls.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

SearchType::SearchType(bool canContinue, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SearchType"));
    setWindowTitle(QStringLiteral("Search"));
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const auto choiceButton = [this, layout](const char *name, const QString &caption, Choice choice) {
        QFrame *frame = panel(QLatin1String(name) + QStringLiteral("Frame"), this);
        QPushButton *button = commandButton(QLatin1String(name), caption, frame);
        (new QVBoxLayout(frame))->addWidget(button);
        layout->addWidget(frame);
        connect(button, &QPushButton::clicked, this, [this, choice] {
            m_choice = choice;
            choice == Cancelled ? reject() : accept();
        });
        return button;
    };
    // The button is disabled, not left out, so the dialog keeps its three rows either way.
    choiceButton("ContSearch", QStringLiteral("&Continue search"), ContinueSearch)->setEnabled(canContinue);
    choiceButton("NewFind", QStringLiteral("&Start a new search"), NewFind);
    choiceButton("btnCancel", QStringLiteral("&Cancel"), Cancelled);
}
