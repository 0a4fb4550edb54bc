#include "ui/main/pane_parts.h"

#include <QDragMoveEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include "platform/text/datetext.h"

namespace oravel {

ElidedLines::ElidedLines(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLines::SetFullText(const QString& text) {
    full_ = text;
    setToolTip(text);
    Elide();
}

QSize ElidedLines::minimumSizeHint() const {
    // The height of its lines, no width of its own.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedLines::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLines::Elide() {
    const int room = contentsRect().width();
    QStringList lines = full_.split(u'\n');
    for (QString& line : lines) line = fontMetrics().elidedText(line, Qt::ElideRight, room);
    setText(lines.join(u'\n'));
}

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

void HoldCaptionWidth(QLabel* caption, const QString& prefix, const QString& dateFormat) {
    // Every day and month name of a leap year; the year's digits are as wide as any other's.
    const QFontMetrics metrics(caption->font());
    QString widest;
    int widestAdvance = -1;
    for (QDate day(2000, 1, 1); day.year() == 2000; day = day.addDays(1)) {
        const QString text = prefix + FormatDate(day, dateFormat);
        const int advance = metrics.horizontalAdvance(text);
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widest = text;
        }
    }
    const QString shown = caption->text();
    caption->setText(widest);
    caption->setMinimumWidth(caption->minimumSizeHint().width());
    caption->setText(shown);
}

QPushButton* MakePaneButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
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
