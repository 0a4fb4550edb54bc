/*
 * Builds captions and buttons with one shared look, and answers drags over a pane.
 */
#include "shell/pane_parts.h"

#include <QDragMoveEvent>
#include <QLabel>
#include <QPushButton>

#include "platform/text/datetext.h"

namespace oravel {

QLabel* MakePaneCaption(const QString& objectName, QWidget* parent, const QString& text) {
    auto* caption = new QLabel(text, parent);
    caption->setObjectName(objectName);
    caption->setFrameShape(QFrame::Panel);
    caption->setFrameShadow(QFrame::Raised);
    caption->setAlignment(Qt::AlignCenter);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    return caption;
}

// Keeps the caption from changing width as its date changes, by fixing the minimum at the widest
// date text.
void HoldCaptionWidth(QLabel* caption, const QString& prefix, const QString& dateFormat) {
    // Every day and month name of a leap year; the year's digits are as wide as any other's.
    const QFontMetrics metrics(caption->font());
    QString widest;
    // Starting below zero lets the first day win even if its text has no width.
    int widestAdvance = -1;
    for (QDate day(2000, 1, 1); day.year() == 2000; day = day.addDays(1)) {
        const QString text = prefix + FormatDate(day, dateFormat);
        const int advance = metrics.horizontalAdvance(text);
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widest = text;
        }
    }
    // The label itself is measured with the widest text in it, so that frame and margins count;
    // then the shown text returns.
    const QString shown = caption->text();
    caption->setText(widest);
    caption->setMinimumWidth(caption->minimumSizeHint().width());
    caption->setText(shown);
}

QPushButton* MakePaneButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // An auto-default button in a dialog would be pressed by Enter.
    button->setAutoDefault(false);
    return button;
}

void AnswerDrag(QDragMoveEvent* event, bool accepted) {
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

}  // namespace oravel
